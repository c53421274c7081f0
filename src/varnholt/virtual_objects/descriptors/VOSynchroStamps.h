#pragma once

// The stamp of a virtual object, which changes when its target does and when an instance on its path moves.

#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/system/QORMathTransformation.h"

#include <cstdint>
#include <functional>

class PLMTyxVirtualObjectDescriptorImpl;

enum class QORVOStampMode { Nothing = 0, Target = 1, Position = 2, Both = 3 };

/// Answers as `QORITyxLinkSynchroStamp::GetSynchroStamp`. When it is empty, the descriptor's own target is asked.
using QORVOTargetStamp = std::function<HRESULT(QORQuvAny& version, QORQuvAny& stamp)>;

/// The identity, unless the application has registered "ClovComputePosition" of "Harrowgate".
QORMathTransformation ComputeVODescriptorPosition(PLMTyxVirtualObjectDescriptorImpl& descriptor, std::uint16_t level);
std::int32_t ComputePositionStamp(const QORMathTransformation& position);

/// An empty list in the modes that leave the target out.
QORQuvAny GetTargetSynchroStamp(PLMTyxVirtualObjectDescriptorImpl& descriptor, const QORVOTargetStamp& target,
                                QORQuvAny& version, QORVOStampMode mode);
std::int32_t ComputeVOSynchroStamp(PLMTyxVirtualObjectDescriptorImpl& descriptor, const QORVOTargetStamp& target,
                                   bool includeTarget, QORVOStampMode mode, std::uint16_t level);

/// The request is a list of octets: [1] for one integer; [2, v] for the position's stamp, followed by the target's in
/// the version v; [0] becomes [2, 0]. E_FAIL for what is no such list, E_INVALIDARG for another form.
[[nodiscard]] HRESULT AnswerVOSynchroStampRequest(PLMTyxVirtualObjectDescriptorImpl& descriptor,
                                                  const QORVOTargetStamp& target, QORVOStampMode mode,
                                                  std::uint16_t level, QORQuvAny& request, QORQuvAny& result);
