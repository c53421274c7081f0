#pragma once

#include "varnholt/platform/components/QORComponentId.h"

#include <memory>

class QORIxoRelationVisitor;

namespace varnholt {
struct ComponentData;
struct KeptSnapshots;
}  // namespace varnholt

enum class QORIxoSessionStatus {
    Gone = 0,
    Loaded = 1,
    Deleted = 2,          ///< Deleted, and kept until the deletion is saved.
    DeletedAndSaved = 3,  ///< Kept until it is removed from the session.
};

/// Which relations of a component are meant.
enum class QORIxoRelationKind : std::uint32_t { Own = 1, Inverse = 2, Both = 3 };

/// The cell behind a component id: one component (`QORIxoEntity`) or one path. The ids count their cell.
class QORIxoJanus {
public:
    QORIxoJanus(const QORIxoJanus&) = delete;
    QORIxoJanus& operator=(const QORIxoJanus&) = delete;

    /// The object of the last element, also of a deleted one; lent.
    QORBaseUnknown* GetPtrInSession() const;
    /// Whether there is such an object.
    bool IsBound() const { return GetPtrInSession(); }
    QORIxoSessionStatus GetStatusInSession() const;

    /// After a change of identity: what names the component (its instances and what lies in it) is changed too, and
    /// what is known of the relations around it is out of date.
    [[nodiscard]] HRESULT DispatchCollateralImpacts();

    /// The simple components of the path; an entity is its own only element.
    const std::vector<QORIxoEntity*>& Elements() const { return m_elements; }

protected:
    QORIxoJanus(std::vector<QORIxoEntity*> elements, std::uint32_t label);
    virtual ~QORIxoJanus();

    std::vector<QORIxoEntity*> m_elements;

private:
    friend class QORComponentId;
    friend struct varnholt::ComponentData;

    std::uint32_t m_usages = 0;
    std::uint32_t m_number;
    std::uint32_t m_label;
    std::unique_ptr<varnholt::KeptSnapshots> m_snapshots;
};

/// One component.
class QORIxoEntity final : public QORIxoJanus {
public:
    enum class UntieMode { Unload = 2 };

    explicit QORIxoEntity(std::uint32_t label);

    /// A life guard keeps it loaded.
    bool IsHeldByStore() const;
    /// It is not loaded, and its id is kept only because relations point at it.
    bool IsKeptWithoutObject() const;
    /// It is known by its identifier alone, and has never been loaded.
    bool IsReserved() const;
    /// The owner; S_FALSE and null when there is none. It still answers after the component has gone.
    [[nodiscard]] HRESULT GetOwner(QORComponentId& owner) const;

    /// Announces that the component is about to be unloaded: its changes no longer count as unsaved.
    [[nodiscard]] HRESULT Untie(UntieMode mode);
    /// Takes a component that is no longer loaded out of its owner and out of the instances of its reference, and
    /// drops its object if it still has one.
    [[nodiscard]] HRESULT BeforePersistentUnitDesaggregation();
    /// After a change of identity: this instance is a new one for its owner.
    [[nodiscard]] HRESULT ReplaceInstance();

    /// The repository asks that the relations be read again from the component's stream.
    bool IsRecoveryForced() const;
    void SetRecoveryForced(bool forced);

    [[nodiscard]] HRESULT VisitRelations(QORIxoRelationKind kind, QORIxoRelationVisitor& visitor,
                                         const QORPLMRelationFilter* filter);

    varnholt::ComponentData& Data() const { return *m_data; }

private:
    ~QORIxoEntity() override;

    std::unique_ptr<varnholt::ComponentData> m_data;
};
