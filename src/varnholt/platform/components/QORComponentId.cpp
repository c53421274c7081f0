#include "varnholt/platform/components/QORComponentId.h"

#include "varnholt/platform/components/QORComponentIdVisitor.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/components/QORIxoRelation.h"
#include "varnholt/platform/components/SpaceData.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <algorithm>

using varnholt::ComponentData;
using varnholt::EntityPath;

constinit const QORComponentId QORComponentId_Null;

namespace {

const EntityPath& ElementsOf(const QORComponentId& id)
{
    static const EntityPath none;
    return id ? id.GetUsage()->Elements() : none;
}

struct PathHash {
    std::size_t operator()(const EntityPath& path) const
    {
        std::size_t hash = 0;
        for (const QORIxoEntity* element : path)
            hash = hash * 1000003 ^ reinterpret_cast<std::size_t>(element);
        return hash;
    }
};

/// The one cell of a path. It lives for as long as an id uses it.
class PathCell final : public QORIxoJanus {
public:
    static QORComponentId Intern(const EntityPath& elements)
    {
        PathCell*& cell = Table()[elements];
        if (!cell)
            cell = new PathCell(elements);
        return QORComponentId(cell);
    }

private:
    explicit PathCell(const EntityPath& elements)
        : QORIxoJanus(elements, LabelOf(elements))
        , m_held(elements.begin(), elements.end())
    {
    }
    ~PathCell() override { Table().erase(m_elements); }

    static std::unordered_map<EntityPath, PathCell*, PathHash>& Table()
    {
        static auto* const table = varnholt::NeverFreed<std::unordered_map<EntityPath, PathCell*, PathHash>>();
        return *table;
    }

    static std::uint32_t LabelOf(const EntityPath& elements)
    {
        std::uint32_t label = 0;
        for (QORIxoEntity* element : elements)
            label = label * 1000003 + QORComponentId(element).GetVolatileLabel();
        return label;
    }

    std::vector<QORComponentId> m_held;
};

[[nodiscard]] HRESULT HaveSameIdentities(const QORComponentId& first, const QORComponentId& second,
                                         const QORPLMID_Any& (QORPLMID_Simple::*identity)() const)
{
    if (!first || !second)
        return E_FAIL;
    return YesOrNo(std::ranges::equal(ElementsOf(first), ElementsOf(second), [&](QORIxoEntity* a, QORIxoEntity* b) {
        return a->Data().space == b->Data().space
               && (a->Data().identifier.*identity)() == (b->Data().identifier.*identity)();
    }));
}

/// The representation that the path ends at an instance of; else null.
QORIxoEntity* RepresentationBehind(const QORComponentId& path)
{
    const ComponentData* const last = ComponentData::Of(path);
    return last && last->Is(QORPLMCoreBehavior::RepInstance) ? last->reference : nullptr;
}

[[nodiscard]] HRESULT VisitEach(const std::vector<QORComponentId>& components, QORComponentIdVisitor& visitor)
{
    for (const QORComponentId& component : components) {
        if (!visitor.Visit(component))
            break;
    }
    return S_OK;
}

[[nodiscard]] HRESULT ReadName(const ComponentData* component,
                               QORUnicodeString varnholt::ComponentProperties::*property,
                               HRESULT (QORIComponent::*askObject)(QORUnicodeString&), QORUnicodeString& name)
{
    name.Clear();
    if (!component)
        return E_FAIL;

    name = component->properties.*property;
    if (const QORIComponent_var object = name.IsNull() ? component->object.Get() : nullptr) {
        if (FAILED((object.Get()->*askObject)(name)))
            name.Clear();
    }
    return YesOrNo(!name.IsNull());
}

bool Passes(const ComponentData& component, QORPLMAggregationFilter filter)
{
    return component.IsLoaded() || filter == QORPLMAggregationFilter::SearchDestroyedComponents;
}

bool IsOfKind(const ComponentData& component, QORPLMAggregationKind kinds)
{
    const QORPLMAggregationKind kind = component.Is(QORPLMCoreBehavior::AnyInstance) ? QORPLMAggregationKind::Instances
                                       : component.Is(QORPLMCoreBehavior::Port)      ? QORPLMAggregationKind::Ports
                                                                                     : QORPLMAggregationKind::Others;
    return static_cast<std::uint32_t>(kinds) & static_cast<std::uint32_t>(kind);
}

[[nodiscard]] HRESULT VisitRelationsOfKind(const QORComponentId& component, QORIxoRelationKind kind,
                                           QORRelationIdVisitor& visitor, const QORPLMRelationFilter* filter)
{
    if (!component)
        return E_FAIL;
    auto adapter =
        varnholt::MakeRelationVisitor([&](QORIxoRelation& relation) { return visitor.Visit(QORRelationId(relation)); });
    return ElementsOf(component).back()->VisitRelations(kind, adapter, filter);
}

}  // namespace

QORComponentId varnholt::JoinPath(const EntityPath& elements)
{
    if (elements.size() > 1)
        return PathCell::Intern(elements);
    return QORComponentId(elements.empty() ? nullptr : elements.front());
}

QORPLMTypeH::QORPLMTypeH(const QORComponentId& component)
    : QORPLMTypeH(component.GetPLMType())
{
}

void QORComponentId::SetUsage(QORIxoJanus* cell)
{
    if (cell)
        ++cell->m_usages;
    QORIxoJanus* const previous = std::exchange(m_cell, cell);
    if (previous && --previous->m_usages == 0)
        delete previous;
}

QORIxoEntity* QORComponentId::GetSimple() const
{
    return GetElementaryPathDepth() == 1 ? m_cell->Elements().front() : nullptr;
}

std::uint32_t QORComponentId::GetNumber() const
{
    return m_cell ? m_cell->m_number : 0;
}

std::uint32_t QORComponentId::GetVolatileLabel() const
{
    return m_cell ? m_cell->m_label : 0;
}

HRESULT QORComponentId::HasSameMinorFamily(const QORComponentId& other) const
{
    return HaveSameIdentities(*this, other, &QORPLMID_Simple::GetMajorId);
}

HRESULT QORComponentId::HasSameLogicalFamily(const QORComponentId& other) const
{
    return HaveSameIdentities(*this, other, &QORPLMID_Simple::GetLogicalId);
}

HRESULT QORComponentId::GetComplexId(const QORListValQORComponentId& elements, QORComponentId& path)
{
    return GetComplexId_(elements.Items(), path);
}

HRESULT QORComponentId::GetComplexId_(const std::vector<QORComponentId>& elements, QORComponentId& path)
{
    EntityPath joined;
    for (const QORComponentId& element : elements) {
        if (!element || ComponentData::Of(element)->space != ComponentData::Of(elements.front())->space) {
            path = {};
            return E_INVALIDARG;
        }
        joined.insert(joined.end(), ElementsOf(element).begin(), ElementsOf(element).end());
    }
    path = varnholt::JoinPath(joined);
    return S_OK;
}

bool QORComponentId::IsComplex() const
{
    return GetElementaryPathDepth() > 1;
}

std::vector<QORComponentId> QORComponentId::GetElementaryPath() const
{
    return std::vector<QORComponentId>(ElementsOf(*this).begin(), ElementsOf(*this).end());
}

HRESULT QORComponentId::GetElementaryPath(QORListValQORComponentId& path) const
{
    path = GetElementaryPath();
    return path.IsEmpty() ? E_FAIL : S_OK;
}

int QORComponentId::GetElementaryPathDepth() const
{
    return static_cast<int>(ElementsOf(*this).size());
}

QORComponentId QORComponentId::GetLastPathElement() const
{
    return QORComponentId(m_cell ? m_cell->Elements().back() : nullptr);
}

HRESULT QORComponentId::VisitElementaryPath(QORComponentIdVisitor& visitor) const
{
    if (!m_cell)
        return E_FAIL;
    // The copy keeps the path alive whatever the visitor does with this id.
    const QORComponentId path = *this;
    for (QORIxoEntity* const element : ElementsOf(path)) {
        if (!visitor.Visit(QORComponentId(element)))
            break;
    }
    return S_OK;
}

QORComponentId QORComponentId::GetLastPathElementOrOOD() const
{
    QORIxoEntity* const representation = RepresentationBehind(*this);
    return representation ? QORComponentId(representation) : GetLastPathElement();
}

HRESULT QORComponentId::VisitElementaryPathOrOOD(QORComponentIdVisitor& visitor) const
{
    std::vector<QORComponentId> path = GetElementaryPath();
    if (path.empty())
        return E_FAIL;
    path.back() = GetLastPathElementOrOOD();
    return VisitEach(path, visitor);
}

HRESULT QORComponentId::Get(const QORBaseUnknown* object, QORComponentId& id)
{
    return FindAlreadyAssociatedComponentObject(object, id) == S_OK ? S_OK : E_FAIL;
}

HRESULT QORComponentId::FindAlreadyAssociatedComponentObject(const QORBaseUnknown* object, QORComponentId& id)
{
    const ComponentData* const component = ComponentData::OfObject(object);
    id = component ? component->Id() : QORComponentId();
    return YesOrNo(component);
}

bool QORComponentId::AnyObjectIsComponent()
{
    return ComponentData::AnyObject();
}

HRESULT QORComponentId::FindFromObjects(const std::vector<QORBaseUnknown*>& objects, QORComponentId& id)
{
    id = {};
    std::vector<QORComponentId> elements;
    for (const QORBaseUnknown* object : objects)
        QOR_RETURN_IF_FAILED(Get(object, elements.emplace_back()));
    return elements.empty() ? E_INVALIDARG : GetComplexId_(elements, id);
}

HRESULT QORComponentId::AssociateEntity(QORBaseUnknown* object) const
{
    if (!IsValidForUsage())
        return E_FAIL;

    ComponentData& component = *ComponentData::Of(*this);
    const ComponentData* const holder = ComponentData::OfObject(object);
    const bool deleted = component.IsInSession() && !component.IsLoaded();
    if (!object || IsComplex() || deleted || (holder && holder != &component))
        return E_INVALIDARG;

    component.Enter(*object);
    return S_OK;
}

HRESULT QORComponentId::QueryObjectInSession(const IID& interfaceId, void** object, QORPLMQueryFilter filter) const
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    QORBaseUnknown* const found = GetObjectInSession(filter);
    return found ? found->QueryInterface(interfaceId, object) : E_FAIL;
}

QORBaseUnknown* QORComponentId::GetObjectInSession(QORPLMQueryFilter filter) const
{
    const ComponentData* const last = ComponentData::Of(*this);
    return last && (last->IsLoaded() || filter == QORPLMQueryFilter::All) ? last->object.Get() : nullptr;
}

std::vector<QORBaseUnknown*> QORComponentId::GetObjects() const
{
    std::vector<QORBaseUnknown*> objects;
    for (QORIxoEntity* element : ElementsOf(*this)) {
        if (element->Data().IsLoaded())
            objects.push_back(element->GetPtrInSession());
    }
    return objects;
}

QORPLMID QORComponentId::GetPLMID() const
{
    QORPLMID identifier;
    for (QORIxoEntity* element : ElementsOf(*this))
        static_cast<void>(identifier.Append(element->Data().identifier));  // a space holds no component without one
    return identifier;
}

HRESULT QORComponentId::GetPLMID(QORPLMID& identifier) const
{
    identifier = GetPLMID();
    return identifier ? S_OK : E_FAIL;
}

QORPLMTypeH QORComponentId::GetPLMType() const
{
    return m_cell ? ComponentData::Of(*this)->identifier.GetType() : QORPLMTypeH();
}

HRESULT QORComponentId::GetTypeOfRepository(QORUnicodeString& repository) const
{
    repository = m_cell ? ComponentData::Of(*this)->identifier.GetRepositoryName() : QORUnicodeString();
    return m_cell ? S_OK : E_FAIL;
}

QORProxySpace QORComponentId::GetProxySpace() const
{
    return IsValidForUsage() ? QORProxySpace(ComponentData::Of(*this)->space->shared_from_this()) : QORProxySpace();
}

HRESULT QORComponentId::GetProxySpace(QORProxySpace& space) const
{
    space = GetProxySpace();
    return space ? S_OK : E_FAIL;
}

HRESULT QORComponentId::IsSpaceCategoryMatching(QORPLMSpaceCategory category) const
{
    return IsValidForUsage() ? YesOrNo(ComponentData::Of(*this)->space->category == category) : E_FAIL;
}

HRESULT QORComponentId::IsMatchingCoreBehavior(QORPLMCoreBehavior::Mask mask) const
{
    return m_cell ? YesOrNo(ComponentData::Of(*this)->Is(mask)) : E_FAIL;
}

HRESULT QORComponentId::HasAlias(QORUnicodeString& alias) const
{
    return ReadName(ComponentData::Of(*this), &varnholt::ComponentProperties::alias, &QORIComponent::HasAlias, alias);
}

HRESULT QORComponentId::HasFunctionalName(QORUnicodeString& name) const
{
    return ReadName(ComponentData::Of(*this), &varnholt::ComponentProperties::functionalName,
                    &QORIComponent::HasFunctionalName, name);
}

bool QORComponentId::IsLoaded() const
{
    return GetCIDPartialStatus() == QORCIDPartialStatus::Loaded;
}

bool QORComponentId::IsClipCell() const
{
    return m_cell && ComponentData::Of(*this)->clipCell;
}

bool QORComponentId::IsFrozen() const
{
    return varnholt::ProductStructure::GetProperties(*this).frozen;
}

bool QORComponentId::IsUIDisplayable() const
{
    return m_cell && std::ranges::none_of(m_cell->Elements(), [](QORIxoEntity* element) {
               return element->Data().properties.hidden;
           });
}

bool QORComponentId::IsValidForUsage() const
{
    return m_cell && ComponentData::Of(*this)->space;
}

QORCIDEditability QORComponentId::GetEditability() const
{
    const bool editable = IsLoaded() && IsSpaceCategoryMatching(QORPLMSpaceCategory::Session) == S_OK
                          && !ComponentData::Of(*this)->properties.readOnly;
    return editable ? QORCIDEditability::Editable : QORCIDEditability::ReadOnly;
}

QORPLMCompletionLevel QORComponentId::GetCompletionLevel() const
{
    return m_cell ? ComponentData::Of(*this)->completion : QORPLMCompletionLevel_Null;
}

QORCIDStatus QORComponentId::GetCIDStatus() const
{
    return m_cell ? ComponentData::Of(*this)->status : QORCIDStatus::AsStored;
}

QORCIDTodoStatus QORComponentId::GetTodoStatus() const
{
    const bool waits = m_cell && m_cell->GetStatusInSession() == QORIxoSessionStatus::Deleted;
    return waits ? QORCIDTodoStatus::WaitingForDeletion : QORCIDTodoStatus::None;
}

QORCIDPartialStatus QORComponentId::GetCIDPartialStatus() const
{
    using enum QORCIDPartialStatus;
    constexpr QORCIDPartialStatus kBestFirst[] = {Loaded, NotOpened, BrokenRemote, Lost, Deleted, Unusable};

    if (!m_cell)
        return Unusable;
    const QORCIDPartialStatus* worst = kBestFirst;
    for (QORIxoEntity* element : m_cell->Elements())
        worst = std::max(worst, std::ranges::find(kBestFirst, element->Data().PartialStatus()));
    return *worst;
}

HRESULT QORComponentId::ToModify(QORCIDModification) const
{
    if (!m_cell)
        return E_FAIL;
    ComponentData& component = *ComponentData::Of(*this);
    if (!component.IsLoaded())
        return S_FALSE;
    component.MarkChanged();
    component.masterStamp = ComponentData::NewMasterStamp();
    return S_OK;
}

HRESULT QORComponentId::HasPLMOwner(QORComponentId& owner) const
{
    if (m_cell)
        return m_cell->Elements().front()->GetOwner(owner);
    owner = {};
    return E_FAIL;
}

HRESULT QORComponentId::IsInstanceOf(QORComponentId& reference) const
{
    const ComponentData* const last = ComponentData::Of(*this);
    reference.SetUsage(last ? last->reference : nullptr);
    return last ? YesOrNo(!reference.IsNull()) : E_FAIL;
}

HRESULT QORComponentId::WhereInstanciated(QORListValQORComponentId& instances, QORPLMAggregationFilter filter) const
{
    if (!m_cell)
        return E_FAIL;
    for (const auto& [number, instance] : ComponentData::Of(*this)->instances) {
        if (Passes(instance->Data(), filter))
            instances.Append(QORComponentId(instance));
    }
    return S_OK;
}

HRESULT QORComponentId::VisitWhereInstanciated(QORComponentIdVisitor& visitor, QORPLMAggregationFilter filter) const
{
    QORListValQORComponentId instances;
    QOR_RETURN_IF_FAILED(WhereInstanciated(instances, filter));
    return VisitEach(instances.Items(), visitor);
}

HRESULT QORComponentId::ListInstances(QORListValQORComponentId& instances) const
{
    return WhereInstanciated(instances, QORPLMAggregationFilter::SearchDestroyedComponents);
}

HRESULT QORComponentId::HasAggregatedComponents(QORListValQORComponentId& components, QORPLMAggregationKind kind,
                                                QORPLMAggregationFilter filter) const
{
    if (!m_cell)
        return E_FAIL;
    const int before = components.Size();
    for (const auto& [number, inside] : ComponentData::Of(*this)->aggregated) {
        if (Passes(inside->Data(), filter) && IsOfKind(inside->Data(), kind))
            components.Append(QORComponentId(inside));
    }
    return YesOrNo(components.Size() > before);
}

HRESULT QORComponentId::VisitAggregatedComponents(QORComponentIdVisitor& visitor, QORPLMAggregationKind kind,
                                                  QORPLMAggregationFilter filter) const
{
    QORListValQORComponentId components;
    QOR_RETURN_IF_FAILED(HasAggregatedComponents(components, kind, filter));
    return VisitEach(components.Items(), visitor);
}

HRESULT QORComponentId::VisitRelations(QORRelationIdVisitor& visitor, const QORPLMRelationFilter* filter) const
{
    return VisitRelationsOfKind(*this, QORIxoRelationKind::Own, visitor, filter);
}

HRESULT QORComponentId::VisitInverseRelations(QORRelationIdVisitor& visitor, const QORPLMRelationFilter* filter) const
{
    return VisitRelationsOfKind(*this, QORIxoRelationKind::Inverse, visitor, filter);
}

HRESULT QORComponentId::VisitPointingComponents(QORComponentIdVisitor& visitor,
                                                const QORPLMRelationFilter* filter) const
{
    std::unordered_set<QORComponentId> visited;
    auto relations = varnholt::MakeRelationIdVisitor([&](const QORRelationId& relation) {
        const QORComponentId pointing = relation.GetPointingComponent();
        return !visited.insert(pointing).second || visitor.Visit(pointing);
    });
    return VisitInverseRelations(relations, filter);
}

QORITyxVOSnapshotAbstract* QORComponentId::LocateVOSnapshot(QORITyxVOSnapshotAbstract& snapshot) const
{
    if (!m_cell || !m_cell->m_snapshots)
        return nullptr;
    for (auto [kept, end] = m_cell->m_snapshots->byHash.equal_range(snapshot.GetHashKey()); kept != end; ++kept) {
        if (kept->second->GetImpl()->IsEqual(snapshot.GetImpl()))
            return kept->second.Get();
    }
    return nullptr;
}

HRESULT QORComponentId::InsertVOSnapshot(QORITyxVOSnapshotAbstract& snapshot) const
{
    if (!IsValidForUsage())
        return E_FAIL;
    if (LocateVOSnapshot(snapshot))
        return S_FALSE;

    if (!m_cell->m_snapshots) {
        m_cell->m_snapshots = std::make_unique<varnholt::KeptSnapshots>();
        for (QORIxoEntity* element : m_cell->Elements())
            element->Data().snapshotKeepers.insert(*this);
    }
    m_cell->m_snapshots->byHash.emplace(snapshot.GetHashKey(), &snapshot);
    return S_OK;
}
