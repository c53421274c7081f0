#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorQualifiers.h"

#include <vector>

/// The streams that a repository holds for one component.
struct QORTyxDBSDs : QORQuvSharable {
    QORPLMID identifier;
    QORQuvArray<QORTyxStreamDescriptorQualifiers> descriptors;
};

/// What the library asks a repository about streams.
class QORTyxPLMStreamDescriptorBridge {
public:
    enum class ComponentKind { Ordinary = 0, SnapshotOfIteration = 1 };

    /// A repository offers its bridge, which lives as long as the process, before the first switch:
    /// `QORSetFunction(kLibrary, kFunction, +[]() -> QORTyxPLMStreamDescriptorBridge* { ... })`.
    static constexpr const char* kLibrary = "QORPLMStreamDescriptor";
    static constexpr const char* kFunction = "QORTyxCreatePLMStreamDescriptorBridge";

    virtual ~QORTyxPLMStreamDescriptorBridge() = default;

    /// One record for each of the identifiers that the repository knows.
    virtual std::vector<QORRef<QORTyxDBSDs>> QuerySDs(const std::vector<QORPLMID>& identifiers, ComponentKind kind) = 0;
    /// The streams of one component, which need not be in session.
    [[nodiscard]] virtual HRESULT GetSDQualifiers(const QORPLMID& key,
                                                  QORQuvArray<QORTyxStreamDescriptorQualifiers>& descriptors) = 0;
};

/// Null when no repository has offered one by the time of the first call.
QORTyxPLMStreamDescriptorBridge* QORTyxGetPLMStreamDescriptorBridge();
