#pragma once

#include "varnholt/links/universal/QORTyxLinkAttributes.h"
#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/dictionary/QORPLMRelationshipSemantics.h"
#include "varnholt/relations/model/QORTyxRelationStatus.h"

#include <cstdint>
#include <optional>
#include <vector>

enum class QORPLMSynchroStatus : std::uint16_t;
class PLMTyxVirtualObjectDescriptorImpl;
class QORLinkSolver;
class QORTyxLinkInterface;
class QORTyxRelationInterface;

/// The late types of the modelers' snapshot factories, which decide how a relation computes the stamp of a link.
/// An application fills the lists before it makes links. Through any other factory, or none, the stamp is a constant.
struct QORTyxSnapshotFactoryTypes {
    /// The stamp follows the components of the path.
    std::vector<QORUnicodeString> specializedEntity;
    /// Product, logical and decoration factories: the stamp follows the position of the target.
    std::vector<QORUnicodeString> positioned;

    static QORTyxSnapshotFactoryTypes& Get();
};

/// The part of a relation that is saved with it. Elements of the pointed path count from 1.
///
/// While one new link is all that keeps the relation out of date, the stamps that it had are kept behind the ones in
/// force, so that the relation is up to date again as soon as that link is.
class QORTyxRelationProperties {
public:
    using Sensitivity = QORPLMRelationshipSemantics::SynchroSensitivity;

    /// What the repository said of an element or, merged, of the path. The last two are never kept.
    enum class OccurrenceCode : std::uint32_t {
        Unknown = 0,
        Broken = 1,
        Substituted = 2,
        Inconsistent = 3,
        Synchronized = 4,
        Unsynchronized = 5,
        Unreachable = 6,
        OutOfDate = 7,
    };

    /// Between the statuses of stored relations and the codes. An unknown status is `Unknown`.
    static OccurrenceCode FromStoredStatus(QORPLMSynchroStatus status);
    static QORPLMSynchroStatus ToStoredStatus(OccurrenceCode code);
    /// Whether a change of an element puts a relation out of date.
    static bool IsCompared(Sensitivity sensitivity, bool isLast);

    /// Every stamp starts out of date.
    explicit QORTyxRelationProperties(int depth);

    std::uint32_t id = 0;
    /// For a context relation, the id of its input relation.
    std::uint32_t linkedId = 0;
    std::int32_t position = 0;
    bool synchroEnabled = true;

    int GetDepth() const { return static_cast<int>(m_stamps.size()); }
    bool HasSameCardinality(const QORComponentId& pointed) const;
    /// Takes the stamps in force and the occurrence code, and nothing else. The depths must be equal.
    void CopyFrom(const QORTyxRelationProperties& other);

    /// The stamps in force.
    const std::vector<QORQuvAny>& GetSynchroStamps() const;
    const QORQuvAny& GetSynchroStamp(int index) const;
    void SetSynchroStamps(std::vector<QORQuvAny> stamps);
    void SetSynchroStamp(int index, const QORQuvAny& stamp);
    /// Takes the element's master stamp. E_PENDING when it is not loaded.
    [[nodiscard]] HRESULT SetStampFromElement(int index, const QORComponentId& element);
    /// Gives up the stamps that were kept behind.
    void CommitLastUnsynchronized();

    /// Compares the stamps in force with those of the elements. `Undefined` when one is not loaded.
    [[nodiscard]] HRESULT CompareStamps(const std::vector<QORComponentId>& elements, Sensitivity sensitivity,
                                        QORTyxRelationSynchroStatus& status) const;
    /// For a link that has become synchronised: whether it alone had put the relation out of date.
    bool IsForcedAtRegistration(const QORTyxRelationInterface& relation, const QORTyxLinkInterface& link);
    /// For a link that is not synchronised: puts the stamps out of date, and tells whether that is a change.
    bool MarkUnsynchronizedAtRegistration(const QORTyxRelationInterface& relation, const QORTyxLinkInterface& link);

    OccurrenceCode GetOccurrenceCode() const { return m_occurrence; }
    /// The worst code of the path wins.
    void MergeOccurrenceCode(OccurrenceCode code);

    bool HasContextualRole() const { return m_contextualRole.has_value(); }
    /// Only the first call has an effect.
    void SetContextualRole(const QORUnicodeString& role);
    /// The role must be set. With `resolved`, as the user is shown it in that category.
    const QORUnicodeString& GetContextualRole(const QORUnicodeString& category = {}, bool resolved = false) const;

    /// Null for the null path.
    static QORRef<PLMTyxVirtualObjectDescriptorImpl> BuildVirtualObjectDescriptor(const QORComponentId& pointed);
    /// See the relation's operation of this name. `input` is null but for a context relation.
    [[nodiscard]] HRESULT ComputeSnapshotStamp(QORQuvAny& version, QORQuvAny& stamp, Sensitivity sensitivity,
                                               const QORComponentId& pointed, const QORComponentId& input,
                                               QORLinkSolver* source, QORTyxVOLegacy legacy);

    void Dump(QORListValQORUnicodeString& lines) const;

private:
    enum class SnapshotKind { NotComputed, SpecializedEntity, Positioned, None };

    struct LastUnsynchronized {
        /// Only compared.
        const QORTyxLinkInterface* link;
        std::vector<QORQuvAny> stamps;
    };

    void ComputeSnapshotKind(const std::vector<QORComponentId>& pointed, const std::vector<QORComponentId>& input);

    std::vector<QORQuvAny> m_stamps;
    std::optional<LastUnsynchronized> m_lastUnsynchronized;
    std::optional<QORUnicodeString> m_contextualRole;
    OccurrenceCode m_occurrence = OccurrenceCode::Unknown;
    SnapshotKind m_snapshotKind = SnapshotKind::NotComputed;
    /// How many elements the pointed path shares with the input's.
    int m_commonRank = 0;
};
