#pragma once

#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/identifiers/QORIAdpPLMIdentificator.h"
#include "varnholt/relations/access/QORTyxOutputRelation.h"

#include <cstdint>
#include <memory>
#include <optional>

class QORSemanticRelationMetaData;
class QORTyxRelationMetaData;

namespace varnholt {

/// What a path of components was at one moment. The lists that it fills are emptied first; their entries carry a
/// reference each.
class FrozenPath {
public:
    FrozenPath() = default;
    explicit FrozenPath(const QORComponentId& path);

    const QORComponentId& GetId() const { return m_id; }
    /// The elements that were loaded; S_FALSE when some were not.
    [[nodiscard]] HRESULT GetComponents(QORListPtrQORIPLMComponent& components) const;
    /// E_FAIL unless every element has one.
    [[nodiscard]] HRESULT GetIdentificators(QORListPtrQORIAdpPLMIdentificator& identificators) const;
    [[nodiscard]] HRESULT GetAlias(QORUnicodeString& alias) const;
    /// The path through the minor versions that are loaded now.
    [[nodiscard]] HRESULT GetMinorInSession(const QORProxySpace& space, QORComponentId& path) const;

private:
    QORComponentId m_id;
    std::vector<QORBaseUnknown_var> m_objects;
    QORUnicodeString m_alias;
    HRESULT m_aliasResult = E_FAIL;
    QORPLMID m_identifier;
    bool m_allLoaded = true;
};

}  // namespace varnholt

/// The instance that a context relation pointed at.
class QORTyxRelationContextSnapshot final : public QORTyxUnknown {
public:
    explicit QORTyxRelationContextSnapshot(const QORTyxRelationInterface& contextRelation);

    /// See `varnholt::FrozenPath`.
    [[nodiscard]] HRESULT GetInstance(QORListPtrQORIPLMComponent& path) const { return m_path.GetComponents(path); }
    [[nodiscard]] HRESULT GetInstanceAdpPLMId(QORListPtrQORIAdpPLMIdentificator& path) const
    {
        return m_path.GetIdentificators(path);
    }
    [[nodiscard]] HRESULT GetInstanceAlias(QORUnicodeString& alias) const { return m_path.GetAlias(alias); }
    [[nodiscard]] HRESULT GetRelationContextStatus(QORTyxRelationStatus& status,
                                                   QORTyxRelationSynchroStatus& synchro) const;

    const varnholt::FrozenPath& GetPath() const { return m_path; }
    const char* GetNameClass() const override { return "QORTyxRelationContextSnapshotImpl"; }

private:
    varnholt::FrozenPath m_path;
    QORTyxRelationStatus m_status = QORTyxRelationStatus::Undefined;
    QORTyxRelationSynchroStatus m_synchro = QORTyxRelationSynchroStatus::Undefined;
};

/// What a relation looked like at one moment. It goes on answering whatever becomes of the relation.
class QORTyxRelationSnapshot final : public QORTyxUnknown {
public:
    enum class AliasType { Target = 0, Pointed = 1 };

    /// With a context, the relation is an input relation.
    explicit QORTyxRelationSnapshot(QORTyxRelationInterface& relation,
                                    QORRef<QORTyxRelationContextSnapshot> context = nullptr);
    /// Its relation must still exist.
    explicit QORTyxRelationSnapshot(const QORTyxOutputRelation& relation);
    /// A light snapshot, which knows its relation and the meta data, and nothing else.
    static QORRef<QORTyxRelationSnapshot> CreateDummyForLocate(QORTyxRelationInterface& relation);
    /// Makes a light snapshot the key of another relation, so that one serves many lookups. Its meta data and
    /// contextual byte stay those of the relation that it was made for.
    QORTyxRelationSnapshot& RelationI(QORTyxRelationInterface& relation);

    /// With a reference.
    [[nodiscard]] HRESULT GetPointingComponent(QORIPLMComponent*& component) const;
    /// See `varnholt::FrozenPath`.
    [[nodiscard]] HRESULT GetPointedComponent(QORListPtrQORIPLMComponent& path) const
    {
        return m_pointed.GetComponents(path);
    }
    [[nodiscard]] HRESULT GetPointedAdpPLMId(QORListPtrQORIAdpPLMIdentificator& path) const
    {
        return m_pointed.GetIdentificators(path);
    }
    /// A path that ends at an instance has no `Target` alias: E_FAIL.
    [[nodiscard]] HRESULT GetPointedAlias(QORUnicodeString& alias, AliasType type) const;
    /// With a reference. S_FALSE for a relation that is not contextual.
    [[nodiscard]] HRESULT GetContext(QORTyxRelationContextSnapshot*& context) const;

    // The role of an input relation is its contextual role.
    [[nodiscard]] HRESULT GetRole(QORUnicodeString& role, bool nls) const;
    const QORUnicodeString& GetNLSRole() const;
    [[nodiscard]] HRESULT GetRoleAndCategory(QORUnicodeString& role, QORUnicodeString& category) const;
    [[nodiscard]] HRESULT GetCategory(QORUnicodeString& category) const;
    [[nodiscard]] HRESULT GetType(QORUnicodeString& type) const;
    /// As the dictionary numbers it.
    [[nodiscard]] HRESULT GetOrientation(QORTyxRelationOrientation& orientation) const;
    const QORSemanticRelationMetaData& GetSemanticRelationMetaData() const;

    [[nodiscard]] HRESULT GetRelationStatus(QORTyxRelationStatus& status, QORTyxRelationSynchroStatus& synchro,
                                            bool withContext) const;
    bool IsInconsistentOccurrence() const { return m_inconsistentOccurrence; }
    bool IsSynchroDisablingAllowed() const { return m_synchroDisablingAllowed; }
    bool IsSynchroEnabled() const { return m_synchroEnabled; }

    /// Adds, lent, the objects whose links make the relation now. E_FAIL when one is not loaded, E_ACCESSDENIED once
    /// the relation is deleted.
    [[nodiscard]] HRESULT GetPointingObjects(QORQuvSet<QORBaseUnknown*>& objects) const;

    /// Whether both are of one relation.
    bool operator==(const QORTyxRelationSnapshot& other) const { return m_key == other.m_key; }
    /// Of the relation's address, as for every snapshot of that relation, a light one among them: the low 32 bits,
    /// shifted right by 2.
    unsigned Hash() const { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(m_key)) >> 2; }

    // For the library.
    const char* GetNameClass() const override { return "QORTyxRelationSnapshotImpl"; }
    /// Null once it is deleted.
    QORTyxRelationInterface* GetRelationI() const { return m_relation.lock().get(); }
    /// The address that the relation has, or had.
    const void* GetKey() const { return m_key; }
    const QORComponentId& GetPointingComponentId() const { return m_pointingId; }
    const varnholt::FrozenPath& GetPointedPath() const { return m_pointed; }
    /// Lent; null when there is none.
    QORTyxRelationContextSnapshot* GetContextSnapshot() const { return m_context.Get(); }

private:
    struct Light {};
    struct ContextualRole {
        QORUnicodeString plain;
        QORUnicodeString nls;
    };

    QORTyxRelationSnapshot(QORTyxRelationInterface& relation, Light);
    void Shoot(const QORTyxRelationInterface& relation);

    std::weak_ptr<QORTyxRelationInterface> m_relation;
    const void* m_key;
    const QORTyxRelationMetaData& m_metaData;
    QORComponentId m_pointingId;
    QORBaseUnknown_var m_pointing;
    varnholt::FrozenPath m_pointed;
    std::optional<QORUnicodeString> m_targetAlias;
    HRESULT m_targetAliasResult = E_FAIL;
    QORRef<QORTyxRelationContextSnapshot> m_context;
    /// Apart, since only the snapshot of an input relation has one.
    std::unique_ptr<const ContextualRole> m_contextualRole;
    QORTyxRelationStatus m_status = QORTyxRelationStatus::Undefined;
    QORTyxRelationSynchroStatus m_synchro = QORTyxRelationSynchroStatus::Undefined;
    bool m_contextual = false;
    bool m_inconsistentOccurrence = false;
    bool m_synchroDisablingAllowed = false;
    bool m_synchroEnabled = false;
};

using QORTyxRelationSnapshotImpl = QORTyxRelationSnapshot;
using QORTyxRelationContextSnapshotImpl = QORTyxRelationContextSnapshot;

/// Walks the snapshots of some relations, all taken when it is made.
class QORTyxRelationSnapshotIterator {
public:
    explicit QORTyxRelationSnapshotIterator(const QORListPtrQORTyxOutputRelation& relations = {}, bool light = false);

    /// Null after the last.
    QORRef<QORTyxRelationSnapshot> Next() { return m_next < m_snapshots.size() ? m_snapshots[m_next++] : nullptr; }

private:
    std::vector<QORRef<QORTyxRelationSnapshot>> m_snapshots;
    std::size_t m_next = 0;
};
