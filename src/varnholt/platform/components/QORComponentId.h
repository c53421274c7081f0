#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/identifiers/QORPLMCompletionLevel.h"
#include "varnholt/platform/identifiers/QORPLMCoreBehavior.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QORComponentIdVisitor;
class QORITyxVOSnapshotAbstract;
class QORIxoEntity;
class QORIxoJanus;
class QORPLMID;
class QORPLMRelationFilter;
class QORPLMTypeH;
class QORProxySpace;
class QORRelationIdVisitor;
class QORUnicodeString;

/// Which components a search or a query may find.
enum class QORPLMQueryFilter {
    Loaded = 0,
    All = 2,  ///< Also those that are not loaded, or deleted.
};

enum class QORPLMSpaceCategory { Session = 0, Remote = 3 };

/// A component against what its repository holds. The values are bits, for the masks of `QORComponentIdFilter`.
enum class QORCIDStatus : std::uint32_t { Deleted = 1, Changed = 2, New = 4, AsStored = 8 };

enum class QORCIDTodoStatus { None = 0, WaitingForDeletion = 3 };

/// Whether a component can be reached. A path has the worst status of its elements.
enum class QORCIDPartialStatus : std::uint32_t {
    Unusable = 1,  ///< Null, or its session is over.
    Loaded = 2,
    Deleted = 4,  ///< Broken in session.
    NotOpened = 16,
    BrokenRemote = 32,  ///< The repository does not have it.
    Lost = 64,          ///< Broken in session: it was removed without ever having been saved.
};

enum class QORCIDEditability { ReadOnly = 1, Editable = 2 };

/// Why a component is changed. Every reason has the same effect.
enum class QORCIDModification { Attributes = 1, Streams = 2, Structure = 4, Relations = 16 };

/// Which of the components inside an owner are meant.
enum class QORPLMAggregationKind : std::uint32_t { Instances = 1, Ports = 2, Others = 4, All = 7 };

enum class QORPLMAggregationFilter { LivingComponents = 0, SearchDestroyedComponents = 1 };

class QORComponentId;
using QORListValQORComponentId = QORListVal<QORComponentId>;

/// A component of the session, or a path from a first instance down to a component; or null.
///
/// Ids are equal when they are the same: equal paths share one id. An id stays good when its component is unloaded,
/// and is the same id when it is loaded again. What describes one component (type, alias, object) is read from the last
/// element of a path. An operation that returns a result code fails with E_FAIL on the null id, and a predicate among
/// those answers S_OK for yes and S_FALSE for no.
class QORComponentId {
public:
    constexpr QORComponentId() = default;
    explicit QORComponentId(QORIxoJanus* cell) { SetUsage(cell); }
    QORComponentId(const QORComponentId& other) { SetUsage(other.m_cell); }
    QORComponentId(QORComponentId&& other) noexcept
        : m_cell(std::exchange(other.m_cell, nullptr))
    {
    }
    QORComponentId& operator=(QORComponentId other) noexcept
    {
        std::swap(m_cell, other.m_cell);
        return *this;
    }
    ~QORComponentId() { SetUsage(nullptr); }

    /// Becomes the id of that cell.
    void SetUsage(QORIxoJanus* cell);
    QORIxoJanus* GetUsage() const { return m_cell; }
    /// The entity of a simple id; null for a path.
    QORIxoEntity* GetSimple() const;

    bool IsNull() const { return !m_cell; }
    explicit operator bool() const { return m_cell; }
    bool operator==(const QORComponentId&) const = default;

    /// Counts ids from 1 as they are made; 0 for the null id.
    std::uint32_t GetNumber() const;
    /// A hash that the minor versions of a component share, and so do paths through them.
    std::uint32_t GetVolatileLabel() const;
    [[nodiscard]] HRESULT HasSameMinorFamily(const QORComponentId& other) const;
    [[nodiscard]] HRESULT HasSameLogicalFamily(const QORComponentId& other) const;

    /// Joins ids into a path. One element gives that id, none gives null. E_INVALIDARG for a null element, or elements
    /// of several spaces.
    [[nodiscard]] static HRESULT GetComplexId(const QORListValQORComponentId& elements, QORComponentId& path);
    [[nodiscard]] static HRESULT GetComplexId_(const std::vector<QORComponentId>& elements, QORComponentId& path);
    bool IsComplex() const;
    /// The simple ids of the path. A simple id gives itself, the null id nothing.
    std::vector<QORComponentId> GetElementaryPath() const;
    /// The same, in place of the content of `path`.
    [[nodiscard]] HRESULT GetElementaryPath(QORListValQORComponentId& path) const;
    int GetElementaryPathDepth() const;
    QORComponentId GetLastPathElement() const;
    [[nodiscard]] HRESULT VisitElementaryPath(QORComponentIdVisitor& visitor) const;
    /// The same, but with the representation in place of an instance of it that ends the path.
    QORComponentId GetLastPathElementOrOOD() const;
    [[nodiscard]] HRESULT VisitElementaryPathOrOOD(QORComponentIdVisitor& visitor) const;

    /// The id of the component that `object` is (any of its interfaces); E_FAIL and null when it is none.
    [[nodiscard]] static HRESULT Get(const QORBaseUnknown* object, QORComponentId& id);
    /// The same, but answers S_FALSE when there is none.
    [[nodiscard]] static HRESULT FindAlreadyAssociatedComponentObject(const QORBaseUnknown* object, QORComponentId& id);
    /// Whether some object of the session is the object of a component: while none is, Get finds no id for any
    /// object, and what would be turned into a component id by Get need not be asked for.
    static bool AnyObjectIsComponent();
    /// The id of the path of these components.
    [[nodiscard]] static HRESULT FindFromObjects(const std::vector<QORBaseUnknown*>& objects, QORComponentId& id);
    /// Gives a simple component its object in session, and so makes it loaded. The component keeps a reference.
    /// E_INVALIDARG for a path, or for the object of another component.
    [[nodiscard]] HRESULT AssociateEntity(QORBaseUnknown* object) const;
    /// The object in session, with a reference. E_FAIL when there is none, E_NOINTERFACE when it lacks the interface.
    [[nodiscard]] HRESULT QueryObjectInSession(const IID& interfaceId, void** object,
                                               QORPLMQueryFilter filter = QORPLMQueryFilter::Loaded) const;
    /// The same into a handle, which is emptied first.
    template <std::derived_from<QORBaseUnknown_var> Handle>
    [[nodiscard]] HRESULT QueryObjectInSession(Handle& object,
                                               QORPLMQueryFilter filter = QORPLMQueryFilter::Loaded) const
    {
        QORBaseUnknown* const found = GetObjectInSession(filter);
        object = Handle(found);
        return object ? S_OK : found ? E_NOINTERFACE : E_FAIL;
    }
    /// The object in session, lent; null when there is none.
    QORBaseUnknown* GetObjectInSession(QORPLMQueryFilter filter = QORPLMQueryFilter::Loaded) const;
    /// The objects of the elements that are loaded, lent.
    std::vector<QORBaseUnknown*> GetObjects() const;

    /// Empty for the null id.
    QORPLMID GetPLMID() const;
    [[nodiscard]] HRESULT GetPLMID(QORPLMID& identifier) const;
    /// Null for the null id.
    QORPLMTypeH GetPLMType() const;
    [[nodiscard]] HRESULT GetTypeOfRepository(QORUnicodeString& repository) const;
    /// Null for the null id, and once the session is over.
    QORProxySpace GetProxySpace() const;
    [[nodiscard]] HRESULT GetProxySpace(QORProxySpace& space) const;
    [[nodiscard]] HRESULT IsSpaceCategoryMatching(QORPLMSpaceCategory category) const;
    [[nodiscard]] HRESULT IsMatchingCoreBehavior(QORPLMCoreBehavior::Mask mask) const;
    /// S_FALSE and an empty text when there is none.
    [[nodiscard]] HRESULT HasAlias(QORUnicodeString& alias) const;
    [[nodiscard]] HRESULT HasFunctionalName(QORUnicodeString& name) const;

    /// Every element is loaded.
    bool IsLoaded() const;
    bool IsClipCell() const;
    bool IsFrozen() const;
    bool IsUIDisplayable() const;
    /// Not null, and its session is not over.
    bool IsValidForUsage() const;
    QORCIDEditability GetEditability() const;
    QORPLMCompletionLevel GetCompletionLevel() const;
    QORCIDStatus GetCIDStatus() const;
    QORCIDTodoStatus GetTodoStatus() const;
    QORCIDPartialStatus GetCIDPartialStatus() const;
    /// Marks the component changed and gives it a new master stamp.
    [[nodiscard]] HRESULT ToModify(QORCIDModification reason = QORCIDModification::Attributes) const;

    /// The owner (for a path, that of its first element); S_FALSE and null when there is none.
    [[nodiscard]] HRESULT HasPLMOwner(QORComponentId& owner) const;
    /// What this instantiates; S_FALSE and null when it is no instance.
    [[nodiscard]] HRESULT IsInstanceOf(QORComponentId& reference) const;
    /// Appends the instances of this component.
    [[nodiscard]] HRESULT
    WhereInstanciated(QORListValQORComponentId& instances,
                      QORPLMAggregationFilter filter = QORPLMAggregationFilter::LivingComponents) const;
    [[nodiscard]] HRESULT
    VisitWhereInstanciated(QORComponentIdVisitor& visitor,
                           QORPLMAggregationFilter filter = QORPLMAggregationFilter::LivingComponents) const;
    /// Appends all the instances of this component, the deleted ones too.
    [[nodiscard]] HRESULT ListInstances(QORListValQORComponentId& instances) const;
    /// Appends the components inside this one; S_FALSE when there is none.
    [[nodiscard]] HRESULT
    HasAggregatedComponents(QORListValQORComponentId& components,
                            QORPLMAggregationKind kind = QORPLMAggregationKind::All,
                            QORPLMAggregationFilter filter = QORPLMAggregationFilter::LivingComponents) const;
    [[nodiscard]] HRESULT
    VisitAggregatedComponents(QORComponentIdVisitor& visitor, QORPLMAggregationKind kind = QORPLMAggregationKind::All,
                              QORPLMAggregationFilter filter = QORPLMAggregationFilter::LivingComponents) const;

    /// The relations that this component holds. Without a filter, the valid ones.
    [[nodiscard]] HRESULT VisitRelations(QORRelationIdVisitor& visitor,
                                         const QORPLMRelationFilter* filter = nullptr) const;
    /// The relations whose pointed path goes through this component, or ends at it.
    [[nodiscard]] HRESULT VisitInverseRelations(QORRelationIdVisitor& visitor,
                                                const QORPLMRelationFilter* filter = nullptr) const;
    /// The components that hold those, each once.
    [[nodiscard]] HRESULT VisitPointingComponents(QORComponentIdVisitor& visitor,
                                                  const QORPLMRelationFilter* filter = nullptr) const;

    /// The kept snapshot that equals `snapshot`, lent; null when there is none.
    QORITyxVOSnapshotAbstract* LocateVOSnapshot(QORITyxVOSnapshotAbstract& snapshot) const;
    /// Keeps a reference on the snapshot until an element of the path leaves the session. S_FALSE when an equal one is
    /// kept already.
    [[nodiscard]] HRESULT InsertVOSnapshot(QORITyxVOSnapshotAbstract& snapshot) const;

private:
    QORIxoJanus* m_cell = nullptr;
};

extern const QORComponentId QORComponentId_Null;

namespace varnholt {

/// The id of the component that `object` is; null when it is none.
inline QORComponentId ComponentIdOf(const QORBaseUnknown* object)
{
    QORComponentId id;
    static_cast<void>(QORComponentId::Get(object, id));  // the id is left null for none
    return id;
}

/// The owner of a component (for a path, that of its first element); null when there is none.
inline QORComponentId OwnerOf(const QORComponentId& component)
{
    QORComponentId owner;
    static_cast<void>(component.HasPLMOwner(owner));  // the owner is left null for none
    return owner;
}

/// The owner of a component, or the component itself when it has none.
inline QORComponentId OwnerOrSelf(const QORComponentId& component)
{
    QORComponentId owner = OwnerOf(component);
    return owner ? owner : component;
}

/// The path made of `elements`, from the outermost; null when they make no path.
inline QORComponentId JoinPath(const std::vector<QORComponentId>& elements)
{
    QORComponentId path;
    static_cast<void>(QORComponentId::GetComplexId_(elements, path));  // the path is left null for none
    return path;
}

}  // namespace varnholt

template <>
struct std::hash<QORComponentId> {
    std::size_t operator()(const QORComponentId& id) const noexcept { return std::hash<void*>()(id.GetUsage()); }
};
