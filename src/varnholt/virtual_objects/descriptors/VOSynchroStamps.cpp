#include "varnholt/virtual_objects/descriptors/VOSynchroStamps.h"

#include "varnholt/naming/services/QORITyxLinkSynchroStamp.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"

#include <array>
#include <cmath>
#include <numeric>

using Descriptor = PLMTyxVirtualObjectDescriptorImpl;

namespace {

enum Request : std::uint8_t { Default = 0, OneInteger = 1, PositionThenTarget = 2 };

// Exact binary fractions, so that one position always gives one stamp.
constexpr std::array kWeights = {-0.2030029296875,  0.38421630859375,  -0.35931396484375,
                                 -0.5533447265625,  -0.45849609375,    0.7269287109375,
                                 -0.94549560546875, -0.82257080078125, 0.0};

/// The low 32 bits of the weighted sum, scaled and moved to the middle of their range.
template <class Values>
std::uint32_t Digest(const Values& values, double scale)
{
    constexpr double kHalfRange = 2147483648.0;
    const double sum = std::inner_product(std::begin(values), std::end(values), kWeights.begin(), 0.0);
    const double reduced = std::fmod(std::floor(sum * scale + kHalfRange), 2 * kHalfRange);
    return std::isfinite(reduced) ? static_cast<std::uint32_t>(static_cast<std::int64_t>(reduced)) : 0;
}

bool Includes(QORVOStampMode mode, QORVOStampMode part)
{
    return mode == part || mode == QORVOStampMode::Both;
}

QORRef<QORBaseUnknown> TargetOf(Descriptor& descriptor)
{
    QORRef<QORBaseUnknown> target;
    static_cast<void>(descriptor.GetTarget(target.Out()));  // no target reads as none
    return target;
}

}  // namespace

QORMathTransformation ComputeVODescriptorPosition(Descriptor& descriptor, std::uint16_t level)
{
    using Compute = void(const Descriptor::Path&, QORBaseUnknown*, QORMathTransformation&, std::uint16_t);
    QORMathTransformation position;
    if (Compute* const compute = QORGetFunction<Compute>("Harrowgate", "ClovComputePosition")) {
        Descriptor::Path path;
        static_cast<void>(descriptor.GetPathOfInstances(path));  // an absent path reads as none
        compute(path, TargetOf(descriptor).Get(), position, level);
    }
    return position;
}

std::int32_t ComputePositionStamp(const QORMathTransformation& position)
{
    return static_cast<std::int32_t>(Digest(position.matrix, 214748364.8) + Digest(position.translation, 21474.83648));
}

QORQuvAny GetTargetSynchroStamp(Descriptor& descriptor, const QORVOTargetStamp& target, QORQuvAny& version,
                                QORVOStampMode mode)
{
    QORQuvAny stamp = QORQuvAny::EmptyList();
    if (!Includes(mode, QORVOStampMode::Target))
        return stamp;
    if (target)
        target(version, stamp);
    else if (const QORITyxLinkSynchroStamp_var stamped = TargetOf(descriptor).Get())
        static_cast<void>(stamped->GetSynchroStamp(version, stamp));  // no stamp leaves it unset
    return stamp;
}

std::int32_t ComputeVOSynchroStamp(Descriptor& descriptor, const QORVOTargetStamp& target, bool includeTarget,
                                   QORVOStampMode mode, std::uint16_t level)
{
    std::uint32_t sum = 0;
    if (Includes(mode, QORVOStampMode::Position) && descriptor.GetKind().hasPath)
        sum = static_cast<std::uint32_t>(ComputePositionStamp(ComputeVODescriptorPosition(descriptor, level)));
    if (includeTarget) {
        QORQuvAny version = QORQuvAny::FromOctet(QORITyxLinkSynchroStamp::SynchroStampVersion_Compatibility);
        if (const QORQuvAny stamp = GetTargetSynchroStamp(descriptor, target, version, mode); !stamp.IsList())
            sum += static_cast<std::uint32_t>(stamp.GetInteger().value_or(0));
    }
    return static_cast<std::int32_t>(sum);
}

[[nodiscard]] HRESULT AnswerVOSynchroStampRequest(Descriptor& descriptor, const QORVOTargetStamp& target,
                                                  QORVOStampMode mode, std::uint16_t level, QORQuvAny& request,
                                                  QORQuvAny& result)
{
    // A lone octet stands for the list of it: that is how links ask for the latest version.
    if ((!request.IsList() && !request.GetOctet()) || request.Size() > 2)
        return E_FAIL;
    if (request.Size() == 1 && request.GetOctet() == Default) {
        request = QORQuvAny::FromOctet(PositionThenTarget);
        request.Append(QORQuvAny::FromOctet(QORITyxLinkSynchroStamp::SynchroStampVersion_lastest));
    }

    const bool isOneInteger = request.Size() == 1 && request.GetOctet() == OneInteger;
    if (!isOneInteger && (request.Size() != 2 || request.GetOctet() != PositionThenTarget))
        return E_INVALIDARG;
    result = ComputeVOSynchroStamp(descriptor, target, isOneInteger, mode, level);
    if (isOneInteger)
        return S_OK;

    QORQuvAny version = request.At(2);
    if (const QORQuvAny stamp = GetTargetSynchroStamp(descriptor, target, version, mode); stamp.Size() > 0) {
        result.Append(stamp.At(1));
        static_cast<void>(request.SetAt(2, version));  // a version that cannot be given leaves the one asked
    }
    return S_OK;
}
