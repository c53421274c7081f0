/*
 * Computes the snapshot stamp of a pointed path in one of three ways, settled once from the
 * factory of the first element: a constant, a stamp put together here from the elements, or a
 * request passed on with a virtual object descriptor. For a stamp made here, the first octet of
 * `version` chooses the format, and `PathStamp` gathers the contributions in path order, the
 * source's last. `version` is input and output: a request for `Latest` comes back listing the
 * versions that were used.
 */
#include "varnholt/relations/model/QORTyxRelationProperties.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/platform/components/QORPLMAttributeAccess.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOSnapshot.h"
#include "varnholt/virtual_objects/descriptors/VOSynchroStamps.h"

#include <algorithm>

using Sensitivity = QORTyxRelationProperties::Sensitivity;

namespace {

/// The first octet of a version.
enum StampFormat : std::uint8_t {
    // Puts the stamp together like `Listed`, but also appends the versions, and the octet is
    // changed to `Listed` at the end.
    Latest = 0,
    Sum = 1,     ///< One integer for the whole path.
    Listed = 2,  ///< A stamp for each element that counts; the version lists the version of each.
};

/// Puts the stamp of a path together, and its version with it.
class PathStamp {
public:
    PathStamp(StampFormat format, QORQuvAny& version, QORQuvAny& stamp)
        : m_format(format)
        , m_version(version)
        , m_stamp(stamp)
    {
    }

    void AddMasterStamp(const QORComponentId& element)
    {
        QORQuvAny stamp;
        static_cast<void>(QORIxoRestrictedServices::GetMasterStamp(element, stamp));  // unset for one not loaded
        Add(QORQuvAny::FromOctet(Listed), stamp);
    }

    [[nodiscard]] HRESULT AddStampOf(QORLinkSolver& source)
    {
        const bool isRecorded = m_format == Listed && m_version.Size() > 1;
        // Position 1 holds the format, so element n stands at n + 1. With two elements already
        // added the source is the third, and its version is at 2 + 2 = 4. Without a list the
        // source gets the format of the path.
        QORQuvAny version = isRecorded ? m_version.At(m_count + 2) : QORQuvAny::FromOctet(m_format);
        QORQuvAny stamp;
        QOR_RETURN_IF_FAILED(source.GetSynchroStamp(version, stamp));
        Add(version, stamp);
        return S_OK;
    }

private:
    void Add(const QORQuvAny& version, const QORQuvAny& stamp)
    {
        ++m_count;
        if (m_format == Sum) {
            // A stamp that yields no integer, such as that of an element not loaded, counts as 0.
            m_stamp = static_cast<std::int32_t>(m_stamp.GetInteger().value_or(0) + stamp.GetInteger().value_or(0));
            return;
        }
        if (m_format == Latest)
            m_version.Append(version);
        m_stamp.Append(stamp);
    }

    StampFormat m_format;
    QORQuvAny& m_version;
    QORQuvAny& m_stamp;
    int m_count = 0;
};

[[nodiscard]] HRESULT AddElements(PathStamp& stamp, const std::vector<QORComponentId>& path, Sensitivity sensitivity,
                                  QORLinkSolver* source)
{
    const bool endsAtInstance = QORTyxLinkToolbox::IsRelationType(QORTyxLinkToolbox::GetObjectType(path.back()));
    // Of a path of 3, this adds 3 stamps if it ends at an instance and otherwise 2, leaving the
    // last for below. `None` would be taken for `All` here, so `ComputePathStamp` answers it
    // without calling this function.
    if (sensitivity != Sensitivity::LastElement)
        std::for_each(path.begin(), path.end() - !endsAtInstance,
                      [&](const auto& element) { stamp.AddMasterStamp(element); });
    if (sensitivity == Sensitivity::AllButLast)
        return S_OK;

    if (source)
        return stamp.AddStampOf(*source);
    // Without a source the last element stands in, unless the loop above has already added it.
    if (sensitivity == Sensitivity::LastElement || !endsAtInstance)
        stamp.AddMasterStamp(path.back());
    return S_OK;
}

[[nodiscard]] HRESULT ComputePathStamp(QORQuvAny& version, QORQuvAny& stamp, const std::vector<QORComponentId>& path,
                                       Sensitivity sensitivity, QORLinkSolver* source)
{
    // Stamps are appended or summed into `stamp`, so a value left in it would become part of the
    // result.
    stamp.Unset();
    const std::optional<std::uint8_t> format = version.GetOctet();
    if (!format || *format > Listed)
        return E_FAIL;

    if (sensitivity != Sensitivity::None) {
        PathStamp pathStamp(StampFormat{*format}, version, stamp);
        QOR_RETURN_IF_FAILED(AddElements(pathStamp, path, sensitivity, source));
    } else {
        stamp = *format == Sum ? QORQuvAny(1) : QORQuvAny(QORUuid("00000000000000000000000000000001"));
    }

    if (*format == Latest)
        static_cast<void>(version.SetAt(1, QORQuvAny::FromOctet(Listed)));  // cannot fail: the format was read there
    return S_OK;
}

Sensitivity SensitivityFor(QORTyxVOLegacy legacy, Sensitivity ofRelation)
{
    // A legacy named here overrides the relation's own sensitivity. Any other, `VO_None` included,
    // leaves it.
    switch (legacy) {
    case QORTyxVOLegacy::Neutral:
        return Sensitivity::None;
    case QORTyxVOLegacy::TargetOnly:
        return Sensitivity::LastElement;
    case QORTyxVOLegacy::ContextOnly:
        return Sensitivity::AllButLast;
    case QORTyxVOLegacy::TargetInContext:
        return Sensitivity::All;
    default:
        return ofRelation;
    }
}

}  // namespace

QORTyxSnapshotFactoryTypes& QORTyxSnapshotFactoryTypes::Get()
{
    static QORTyxSnapshotFactoryTypes types;
    return types;
}

QORRef<PLMTyxVirtualObjectDescriptorImpl>
QORTyxRelationProperties::BuildVirtualObjectDescriptor(const QORComponentId& pointed)
{
    if (!pointed)
        return nullptr;

    auto descriptor = QORMakeRef<PLMTyxVirtualObjectDescriptorImpl>(pointed);
    const QORComponentId last = pointed.GetLastPathElement();
    if (last.IsLoaded() && !QORTyxLinkToolbox::IsRelationType(last))
        descriptor->InternalSetTarget(last.GetObjectInSession(), {.convert = false, .updatePath = false});
    return descriptor;
}

void QORTyxRelationProperties::ComputeSnapshotKind(const std::vector<QORComponentId>& pointed,
                                                   const std::vector<QORComponentId>& input)
{
    const QORHandle<QORITyxVOSnapshotFactory> factory = pointed.front().GetObjectInSession();
    const auto isAmong = [&](const std::vector<QORUnicodeString>& lateTypes) {
        return std::ranges::any_of(lateTypes, [&](const QORUnicodeString& lateType) {
            return factory->GetImpl(QORImplLevel::Answering)->IsAKindOf(lateType)
                   || factory->GetImpl()->IsAKindOf(lateType);
        });
    };

    const QORTyxSnapshotFactoryTypes& types = QORTyxSnapshotFactoryTypes::Get();
    // The kind is kept, so types added to the lists later have no effect on this object. A factory
    // found in both lists counts as a specialised entity.
    m_snapshotKind = SnapshotKind::None;
    if (factory && isAmong(types.specializedEntity))
        m_snapshotKind = SnapshotKind::SpecializedEntity;
    else if (factory && isAmong(types.positioned))
        m_snapshotKind = SnapshotKind::Positioned;
    // Counts the equal elements at the front: {A, B, C} against {A, B, D, E} gives 2, and an empty
    // input gives 0.
    m_commonRank = static_cast<int>(std::ranges::mismatch(pointed, input).in1 - pointed.begin());
}

HRESULT QORTyxRelationProperties::ComputeSnapshotStamp(QORQuvAny& version, QORQuvAny& stamp, Sensitivity sensitivity,
                                                       const QORComponentId& pointed, const QORComponentId& input,
                                                       QORLinkSolver* source, QORTyxVOLegacy legacy)
{
    const std::vector<QORComponentId> path = pointed.GetElementaryPath();
    // An empty path has to stop here, since the kind is read from the first element.
    if (path.empty())
        return E_UNEXPECTED;
    if (m_snapshotKind == SnapshotKind::NotComputed)
        ComputeSnapshotKind(path, input.GetElementaryPath());

    if (m_snapshotKind == SnapshotKind::None) {
        stamp = 0;
        return S_OK;
    }
    sensitivity = SensitivityFor(legacy, sensitivity);
    if (m_snapshotKind == SnapshotKind::SpecializedEntity || legacy == QORTyxVOLegacy::VO_None)
        return ComputePathStamp(version, stamp, path, sensitivity, source);

    QORVOTargetStamp target;
    if (source)
        target = std::bind_front(&QORLinkSolver::GetSynchroStamp, source);
    // The cast keeps the number, so `QORVOStampMode` has to number its modes as `Sensitivity`
    // does.
    return AnswerVOSynchroStampRequest(*BuildVirtualObjectDescriptor(pointed), target,
                                       static_cast<QORVOStampMode>(sensitivity),
                                       static_cast<std::uint16_t>(m_commonRank), version, stamp);
}
