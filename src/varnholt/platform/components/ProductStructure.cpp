/*
 * Builds and edits the components of one space. New ones go through CreateIn, which makes all its
 * checks before it reserves an identifier and calls Place; Load shares CheckPlace and Place but
 * keeps the stored state. Move, Replace and Substitute first create a new instance modelled on the
 * old one, so a refusal leaves the structure as it was. Those three and Insert also write to the
 * space's log of user actions, which the plainer operations here do not. Deleting only marks
 * components; Unload is what takes them out of the session.
 */
#include "varnholt/platform/components/ProductStructure.h"

#include "varnholt/platform/components/QORIxoRelationalMediator.h"
#include "varnholt/platform/components/QORPLMAttributeAccess.h"
#include "varnholt/platform/components/RepositoryServices.h"
#include "varnholt/platform/components/SpaceData.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/platform/object/QORObject.h"

#include <algorithm>

namespace varnholt {
namespace {

using Behavior = QORPLMCoreBehavior::Mask;

/// The data of a simple component of that space; else null.
ComponentData* FindIn(const QORProxySpace& space, const QORComponentId& component)
{
    ComponentData* const data = component.GetSimple() ? ComponentData::Of(component) : nullptr;
    // Testing the space itself keeps a null one from matching an entity whose own space pointer is
    // null because its space has ended.
    return data && space && data->space == space.Data() ? data : nullptr;
}

ComponentData* FindLoadedIn(const QORProxySpace& space, const QORComponentId& component)
{
    return component.IsLoaded() ? FindIn(space, component) : nullptr;
}

/// What an instance of that behaviour may instantiate; 0 for what is no instance.
Behavior Instantiable(Behavior behavior)
{
    // The whole value is compared, not single bits. CheckPlace relies on the 0 from the default
    // case to tell that a type takes no reference.
    switch (behavior) {
    case QORPLMCoreBehavior::Instance:
        return QORPLMCoreBehavior::Reference;
    case QORPLMCoreBehavior::RepInstance:
        return QORPLMCoreBehavior::RepReference;
    case QORPLMCoreBehavior::Relationship:
        return QORPLMCoreBehavior::Entity;
    default:
        return 0;
    }
}

/// Whether `wanted` is `start`, or holds it at any depth.
bool IsAtOrAbove(const QORIxoEntity* wanted, const QORIxoEntity* start)
{
    if (!wanted || !start)
        return false;

    // A reference used in several places is reached by several ways; remembering what was met
    // climbs from it once and makes the walk end.
    std::unordered_set<const QORIxoEntity*> met;
    for (std::vector<const QORIxoEntity*> pending{start}; !pending.empty();) {
        const QORIxoEntity* const entity = pending.back();
        pending.pop_back();
        if (entity == wanted)
            return true;
        if (!entity || !met.insert(entity).second)
            continue;
        // There are two ways up: a part lies in its owner, and a reference lies wherever it is
        // instantiated. A missing owner is pushed as null and skipped by the test above.
        pending.push_back(entity->Data().owner);
        for (const auto& [number, instance] : entity->Data().instances)
            pending.push_back(instance);
    }
    return false;
}

bool MakesCycle(const QORIxoEntity* component, const QORIxoEntity* owner, const QORIxoEntity* reference)
{
    // What holds nothing can only be its own owner: this spares the climb while a product is built from the top.
    const auto encloses = [&](const QORIxoEntity* inner) {
        return inner && (inner == owner || (inner->Data().hasHeldAnything && IsAtOrAbove(inner, owner)));
    };
    // Say A holds an instance of B, and B holds an instance of C. Putting an instance of A into C
    // climbs from C to its instance, to B, to the instance of B and to A, and so is a cycle. The
    // component itself is checked too, as a reserved or unloaded one may already hold something;
    // it is null for an identifier the space does not know.
    return encloses(reference) || encloses(component);
}

[[nodiscard]] HRESULT CheckPlace(const QORProxySpace& space, const QORIxoEntity* component, const QORPLMTypeH& type,
                                 const ComponentDescription& description)
{
    Behavior behavior = 0;
    if (FAILED(QORPLMTypeProtectedDescriptor::GetCoreBehavior(type, behavior)))
        return E_INVALIDARG;
    // Null here means either that none was given or that the one given is not of this space. The
    // tests below look at the description as well to tell these apart.
    const ComponentData* const owner = FindIn(space, description.owner);
    const ComponentData* const reference = FindIn(space, description.reference);

    const bool needsOwner = behavior & QORPLMCoreBehavior::Aggregated;
    const bool mayHaveOwner = needsOwner || QORPLMTypeProtectedSpecificModelers::IsPrivateRepresentation(type) == S_OK;
    // Without an owner, only a type that does not need one passes. With an owner, that owner must
    // be of this space, the type must be allowed to have one, and the owner must not be an
    // instance, since parts belong to the reference and not to its uses.
    const bool ownerFits =
        description.owner ? owner && mayHaveOwner && !owner->Is(QORPLMCoreBehavior::AnyInstance) : !needsOwner;
    // For a type that is no instance the mask is 0, which no reference matches, so giving one is
    // refused. For an instance the mask is not 0, so leaving the reference out is refused.
    const bool referenceFits =
        description.reference ? reference && reference->Is(Instantiable(behavior)) : !Instantiable(behavior);
    // An object that already stands for a component is refused, because the map from objects to
    // components has room for one component each and Enter would overwrite the entry.
    if (behavior == 0 || !ownerFits || !referenceFits || ComponentData::OfObject(description.object))
        return E_INVALIDARG;

    return MakesCycle(component, description.owner.GetSimple(), description.reference.GetSimple())
               ? ProductStructure::kCycle
               : S_OK;
}

void Place(ComponentData& component, const ComponentDescription& description)
{
    // Nothing is checked here, so CheckPlace must have passed for the same description.
    component.owner = description.owner.GetSimple();
    component.reference = description.reference.GetSimple();
    component.properties = description.properties;
    // The type was checked with the place.
    static_cast<void>(
        QORPLMTypeProtectedDescriptor::GetCoreBehavior(component.identifier.GetType(), component.behavior));
    // This opens the climb in MakesCycle for the owner, which is skipped for a component that has
    // held nothing.
    if (component.owner)
        component.owner->Data().hasHeldAnything = true;

    // The caller's object comes first, then one made by the repository services, and last a plain
    // object, so that Enter always gets one.
    QORBaseUnknown_var object = description.object;
    if (RepositoryServices* const repository = RepositoryServices::Get(); repository && !object)
        object = repository->CreateComponentObject(component.identifier.GetType());
    if (!object)
        object = QORMakeRef<QORObject>(ProductStructure::kComponentLateType);
    // Enter comes last because it uses the owner and reference set above to list the component in
    // their maps.
    component.Enter(*object);
}

/// `leaving` is an instance that is about to be deleted, and so does not count.
bool IsInstantiatedEnough(const QORComponentId& reference, const QORComponentId& leaving)
{
    // Any answer but S_OK, a failure included, counts as no limit.
    if (QORPLMAttributeAccess::IsOnceInstantiable(reference) != S_OK)
        return false;
    QORListValQORComponentId instances;
    static_cast<void>(reference.WhereInstanciated(instances));  // the list is left empty for none
    // When the only instance of such a reference is being replaced, the list holds just that one,
    // becomes empty and the new instance is allowed. A second instance elsewhere stays in the list
    // and forbids it.
    instances.RemoveValue(leaving);
    return !instances.IsEmpty();
}

[[nodiscard]] HRESULT CreateIn(const ProductStructure& structure, const ComponentDescription& description,
                               const QORPLMID_Simple& identifier, const QORComponentId& leaving,
                               QORComponentId& created)
{
    SpaceData* const space = structure.GetSpace().Data();
    // An identifier that could not be generated is empty and is turned away here.
    if (!space || space->ended || !QORPLMID(identifier).IsValidForSpaceRegistration())
        return E_INVALIDARG;

    QORIxoEntity* entity = space->Find(identifier);
    // A known identifier may be used only while it is merely reserved; otherwise it would be a
    // duplicate. CheckPlace asks only that owner and reference belong to the space, so whether
    // they are loaded is tested here.
    if ((entity && !entity->IsReserved()) || (description.owner && !description.owner.IsLoaded())
        || (description.reference && !description.reference.IsLoaded()))
        return E_INVALIDARG;
    QOR_RETURN_IF_FAILED(CheckPlace(structure.GetSpace(), entity, identifier.GetType(), description));
    if (IsInstantiatedEnough(description.reference, leaving))
        return E_ACCESSDENIED;

    // From here on nothing is refused, so a failed creation leaves no reserved entity behind.
    ComponentData& component = (entity ? *entity : space->Reserve(identifier)).Data();
    Place(component, description);
    // Set after Place, which leaves the status alone. With stored false, unloading the component
    // before a save makes it Lost rather than NotOpened.
    component.status = QORCIDStatus::New;
    component.stored = false;
    // The owner has a new part and must be saved with it; the reference is not marked, as being
    // used does not change it.
    if (component.owner)
        component.owner->Data().MarkChanged();
    created = component.Id();
    return S_OK;
}

QORComponentId CreateOrNull(const ProductStructure& structure, const ComponentDescription& description)
{
    QORComponentId created;
    static_cast<void>(structure.Create(description, created));  // the id is left null for a refusal
    return created;
}

const char* InstanceTypeFor(const QORComponentId& reference)
{
    if (reference.IsMatchingCoreBehavior(QORPLMCoreBehavior::RepReference) == S_OK)
        return PLMType_CoreRepInstance;
    // Whatever is neither a representation nor an entity gets the plain instance type, and
    // CheckPlace then refuses a reference that this type cannot instantiate.
    return reference.IsMatchingCoreBehavior(QORPLMCoreBehavior::Entity) == S_OK ? PLMType_CoreRelationship
                                                                                : PLMType_CoreInstance;
}

/// Makes an instance like `model`, in another owner or of another reference.
[[nodiscard]] HRESULT CreateLike(const ProductStructure& structure, const ComponentData& model,
                                 const QORComponentId& owner, const QORComponentId& reference,
                                 const QORComponentId& leaving, QORComponentId& created)
{
    const QORPLMTypeH& type = model.identifier.GetType();
    // The new instance has the model's type and properties but an identifier of its own. As the
    // type is kept, CheckPlace refuses a reference of another kind, such as a representation for
    // an instance of a product.
    return CreateIn(structure, {type, owner, reference, model.properties}, structure.NewIdentifier(type), leaving,
                    created);
}

ComponentData* FindInstanceIn(const QORProxySpace& space, const QORComponentId& instance)
{
    ComponentData* const data = FindLoadedIn(space, instance);
    // Ports and connections are created without a reference, so they are not found here and cannot
    // be moved or replaced.
    return data && data->reference ? data : nullptr;
}

/// Whether each element lies in the reference of the one before.
bool IsPathOfInstances(const EntityPath& path)
{
    const auto isBroken = [](const QORIxoEntity* outer, const QORIxoEntity* inner) {
        return inner->Data().owner != outer->Data().reference;
    };
    // For a path a, b, the owner of b must be the reference of a. The pairs say nothing about the
    // reference of the last element, so that is tested apart. The path must not be empty, which
    // the callers see to.
    return path.back()->Data().reference && std::ranges::adjacent_find(path, isBroken) == path.end();
}

void LogAction(SpaceData& space, QORUFOUserActionCategories category, const ComponentData& impacted,
               QORUFOUserActionInformation::SubKind subKind = QORUFOUserActionInformation::SubKind::None)
{
    space.log.Add(QORMakeRef<QORUFOUserActionInformation>(category, impacted.identifier, subKind));
}

/// The relations that an insertion may have broken are held by the reference or by its representations.
void LogInsertion(SpaceData& space, const ComponentData& instance, QORUFOUserActionCategories category,
                  QORUFOUserActionInformation::SubKind subKind)
{
    // One entry is kept for each reference, so a later insertion of the same reference replaces
    // the earlier one.
    space.log.lastInserted[instance.reference] = &instance.self;
    LogAction(space, category, instance.reference->Data(), subKind);
    for (const auto& [number, inside] : instance.reference->Data().aggregated) {
        // Deleted parts stay in the map until they are unloaded, hence the test for loaded ones.
        // Only representations directly inside the reference are logged, not those further down.
        if (inside->Data().IsLoaded() && inside->Data().Is(QORPLMCoreBehavior::RepInstance))
            LogAction(space, category, inside->Data().reference->Data(), subKind);
    }
}

}  // namespace

ProductStructure ProductStructure::Authoring(const QORUnicodeString& repository)
{
    const QORProxySpace space = QORProxySpace::GetAuthoringProxySpace();
    // The repository matters only when the authoring space has yet to be made; an existing space
    // is used with the repository it has.
    return space ? ProductStructure(space) : InNewSpace(kAuthoringSpaceName, repository, QORPLMSpaceCategory::Session);
}

ProductStructure ProductStructure::InNewSpace(const QORUnicodeString& name, const QORUnicodeString& repository,
                                              QORPLMSpaceCategory category)
{
    return ProductStructure(SpaceData::Create(name, repository, category));
}

ProductStructure::ProductStructure(QORProxySpace space)
    : m_space(std::move(space))
{
}

QORPLMID_Simple ProductStructure::NewIdentifier(const QORPLMTypeH& type) const
{
    QORPLMID_Simple identifier;
    // One identity serves as physical, logical and major id alike, which makes the component the
    // first of its own family.
    const QORPLMID_Any identity = QORPLMID_Any::Generate();
    // A failure leaves the identifier empty, which no space takes.
    if (type.IsValid())
        static_cast<void>(QORPLMID_Simple_Builder::GeneratePLMID(m_space.GetRepositoryName(), {}, type, identity,
                                                                 identity, identity, identifier));
    return identifier;
}

QORPLMID_Simple ProductStructure::NewIdentifier(const QORPLMID_Simple& original, Kinship kinship)
{
    QORPLMID_Simple identifier;
    // Both kinds of kin get a new physical id and keep the logical one. A minor version also keeps
    // the major id, by which MinorVersionInSession finds its family; any other kin takes the new
    // physical id as major id and so starts a family.
    const QORPLMID_Any physical = QORPLMID_Any::Generate();
    if (original) {
        // A failure leaves the identifier empty, which no space takes.
        static_cast<void>(QORPLMID_Simple_Builder::GeneratePLMID(
            original.GetRepositoryName(), original.GetRepositoryLocation(), original.GetType(), physical,
            original.GetLogicalId(), kinship == Kinship::MinorVersion ? original.GetMajorId() : physical, identifier));
    }
    return identifier;
}

HRESULT ProductStructure::Create(const ComponentDescription& description, QORComponentId& created,
                                 const QORPLMID_Simple& identifier) const
{
    created = {};
    // A type and an identifier may both be given if they agree. With an identifier alone the type
    // is read from it, and CreateIn uses the identifier's type in either case.
    if (identifier && !description.type.IsNull() && identifier.GetType() != description.type)
        return E_INVALIDARG;
    return CreateIn(*this, description, identifier ? identifier : NewIdentifier(description.type), {}, created);
}

QORComponentId ProductStructure::CreateReference(const QORUnicodeString& alias) const
{
    return CreateOrNull(*this, {.type = PLMType_CoreReference, .properties = {.alias = alias}});
}

QORComponentId ProductStructure::CreateRepresentation(const QORUnicodeString& alias) const
{
    return CreateOrNull(*this, {.type = PLMType_CoreRepReference, .properties = {.alias = alias}});
}

QORComponentId ProductStructure::CreateInstance(const QORComponentId& owner, const QORComponentId& reference,
                                                const QORUnicodeString& alias) const
{
    return CreateOrNull(*this, {InstanceTypeFor(reference), owner, reference, {.alias = alias}});
}

QORComponentId ProductStructure::CreatePort(const QORComponentId& owner, const QORUnicodeString& functionalName) const
{
    // The functional name serves as the alias too.
    return CreateOrNull(*this,
                        {PLMType_CorePort, owner, {}, {.alias = functionalName, .functionalName = functionalName}});
}

QORComponentId ProductStructure::CreateConnection(const QORComponentId& owner, const QORUnicodeString& alias) const
{
    return CreateOrNull(*this, {PLMType_CoreConnection, owner, {}, {.alias = alias}});
}

HRESULT ProductStructure::Load(const QORComponentId& component, const ComponentDescription& description,
                               std::uint32_t masterStamp, QORPLMCompletionLevel level) const
{
    ComponentData* const data = FindIn(m_space, component);
    if (!data)
        return E_INVALIDARG;
    // A component that is deleted but not yet unloaded also ends here, unchanged; it has to be
    // unloaded before it can be loaded again.
    if (data->IsInSession())
        return S_FALSE;
    // Owner and reference need only be known in the space, not loaded as for a new component, so a
    // structure can be loaded in any order.
    QOR_RETURN_IF_FAILED(CheckPlace(m_space, &data->self, data->identifier.GetType(), description));

    // These come before Place, since Enter would otherwise fill an empty stamp with a new one and
    // an empty level with the full one.
    data->masterStamp = masterStamp;
    data->completion = level;
    data->stored = true;
    Place(*data, description);
    return S_OK;
}

HRESULT ProductStructure::MarkMissing(const QORComponentId& component) const
{
    ComponentData* const data = FindIn(m_space, component);
    // A component in session is refused, as its state is known; a later Enter clears the mark.
    if (!data || data->IsInSession())
        return E_INVALIDARG;
    data->missing = true;
    return S_OK;
}

HRESULT ProductStructure::MarkSaved(const QORComponentId& component) const
{
    ComponentData* const data = FindIn(m_space, component);
    if (!data || !data->IsInSession())
        return E_INVALIDARG;

    // Saving a deletion means that the repository no longer has the component. It stays in the
    // session as DeletedAndSaved until Unload, after which its partial status is Lost.
    data->stored = data->IsLoaded();
    if (!data->stored)
        data->sessionStatus = QORIxoSessionStatus::DeletedAndSaved;
    data->status = QORCIDStatus::AsStored;
    data->savesAllRelations = false;
    // The flush comes last, so if it fails the component is already marked as saved and only the
    // result tells of it.
    return data->relations ? data->relations->DoFlush() : S_OK;
}

const ComponentProperties& ProductStructure::GetProperties(const QORComponentId& component)
{
    // A null id gets a reference to this lasting empty set. For a real component the reference is
    // to its own data, so a later SetProperties shows through it.
    static const ComponentProperties none;
    return component ? ComponentData::Of(component)->properties : none;
}

HRESULT ProductStructure::SetProperties(const QORComponentId& component, ComponentProperties properties) const
{
    ComponentData* const data = FindLoadedIn(m_space, component);
    if (!data)
        return E_INVALIDARG;
    // The whole set is replaced, attributes included; SetAttribute changes one and keeps the rest.
    data->properties = std::move(properties);
    return component.ToModify();
}

HRESULT ProductStructure::SetAttribute(const QORComponentId& component, QORQuvKeyString name,
                                       const QORQuvAny& value) const
{
    ComponentData* const data = FindLoadedIn(m_space, component);
    if (!data || name.IsEmpty())
        return E_INVALIDARG;
    data->properties.attributes.Set(name, value);
    return component.ToModify();
}

HRESULT ProductStructure::Couple(const QORComponentId& first, const QORComponentId& second) const
{
    ComponentData* const one = FindLoadedIn(m_space, first);
    ComponentData* const other = FindLoadedIn(m_space, second);
    if (!one || !other || one == other)
        return E_INVALIDARG;
    // Both sides are entered, keyed by the other's number, so coupling the same two again changes
    // nothing.
    one->coupled[second.GetNumber()] = &other->self;
    other->coupled[first.GetNumber()] = &one->self;
    return S_OK;
}

HRESULT ProductStructure::Delete(const QORComponentId& component) const
{
    if (!FindLoadedIn(m_space, component))
        return E_INVALIDARG;

    for (EntityPath pending{component.GetSimple()}; !pending.empty();) {
        ComponentData& deleted = pending.back()->Data();
        pending.pop_back();
        // A component can be reached both from its owner and from its reference. Skipping what is
        // already marked handles it once and ends the loop.
        if (!deleted.IsLoaded())
            continue;

        deleted.sessionStatus = QORIxoSessionStatus::Deleted;
        deleted.status = QORCIDStatus::Deleted;
        // MarkChanged acts only on a loaded owner that is as stored, so an owner deleted in this
        // same pass keeps its Deleted status.
        if (deleted.owner)
            deleted.owner->Data().MarkChanged();
        // Deleting a reference takes its parts and all its instances: if A holds part p and is
        // used as a in P, then p and a go too and P is marked changed. The reference of p stays,
        // and so do coupled components. The maps are only read here; entries leave them on
        // unloading.
        for (const ComponentData::Entities* dependents : {&deleted.aggregated, &deleted.instances}) {
            for (const auto& [number, dependent] : *dependents)
                pending.push_back(dependent);
        }
    }
    return S_OK;
}

HRESULT ProductStructure::Unload(const QORComponentId& component) const
{
    ComponentData* const data = FindIn(m_space, component);
    if (!data)
        return E_INVALIDARG;
    if (!data->IsInSession())
        return S_FALSE;
    // The entity stays known to its space, so its id remains valid and Load can bring it back.
    data->Leave();
    return S_OK;
}

HRESULT ProductStructure::Move(const QORComponentId& occurrence, const QORComponentId& destination,
                               QORComponentId& moved) const
{
    const QORComponentId instance = occurrence.GetLastPathElement();
    const ComponentData* const data = FindInstanceIn(m_space, instance);
    if (!data || !occurrence.IsLoaded() || !destination.IsLoaded() || destination.GetProxySpace() != m_space)
        return E_INVALIDARG;

    UserActionLog::Relocation relocation{occurrence.GetUsage()->Elements(), destination.GetUsage()->Elements()};
    auto& [from, to] = relocation;
    QORIxoEntity* const root = from.front()->Data().owner;
    // The destination may be the root itself, which is a component and not a place in it; it is
    // then written as an empty path below the root.
    if (destination.GetSimple() == root)
        to.clear();
    // Both paths must start in the same root, or no common place could be found for them below.
    if (!IsPathOfInstances(from) || (!to.empty() && (!IsPathOfInstances(to) || to.front()->Data().owner != root)))
        return E_INVALIDARG;

    // An instance belongs to a reference, so the new owner is what the last destination instance
    // refers to, or the root for an empty path.
    const QORComponentId owner(to.empty() ? root : to.back()->Data().reference);
    QOR_RETURN_IF_FAILED(CreateLike(*this, *data, owner, QORComponentId(data->reference), instance, moved));
    static_cast<void>(Delete(instance));  // cannot fail: the instance was found loaded in this space

    // Kept from the lowest place that both lie under, since that may itself be used in several places.
    to.push_back(moved.GetSimple());
    // From a, b, x to a, c, y, where y is the new instance, the shared a is dropped, leaving b, x
    // and c, y. As the new instance is in no older path, the second list keeps at least that one
    // element.
    const auto [fromFork, toFork] = std::ranges::mismatch(from, to);
    from.erase(from.begin(), fromFork);
    to.erase(to.begin(), toFork);
    m_space.Data()->log.relocations.push_back(std::move(relocation));
    // Deleting only marked the old instance, so its data can still be read for the log.
    LogAction(*m_space.Data(), QORUFOUserActionCategories::Move, *data);
    return S_OK;
}

HRESULT ProductStructure::Insert(const QORComponentId& owner, const QORComponentId& reference,
                                 QORComponentId& inserted) const
{
    QOR_RETURN_IF_FAILED(Create({InstanceTypeFor(reference), owner, reference}, inserted));
    // InstanceTypeFor gives only instance types, and CheckPlace demands a reference for these, so
    // LogInsertion can rely on there being one.
    LogInsertion(*m_space.Data(), *ComponentData::Of(inserted), QORUFOUserActionCategories::Insert,
                 QORUFOUserActionInformation::SubKind::None);
    return S_OK;
}

HRESULT ProductStructure::Replace(const QORComponentId& instance, const QORComponentId& reference,
                                  QORComponentId& replacement) const
{
    const ComponentData* const data = FindInstanceIn(m_space, instance);
    if (!data)
        return E_INVALIDARG;
    // The old instance is passed as the leaving one, so a reference that may be used only once can
    // take its own place again.
    QOR_RETURN_IF_FAILED(CreateLike(*this, *data, QORComponentId(data->owner), reference, data->Id(), replacement));
    static_cast<void>(Delete(data->Id()));  // cannot fail: the instance was found loaded in this space

    SpaceData& space = *m_space.Data();
    // Both instances have the same owner, so one element on each side describes the change without
    // any path.
    space.log.relocations.push_back({{&data->self}, {replacement.GetSimple()}});
    space.log.replacedReferences[data->reference] = ComponentData::Of(replacement)->reference;
    // A replacement is logged in two halves: Removed against the old instance, then Inserted
    // against the new reference and the representations in it.
    LogAction(space, QORUFOUserActionCategories::Replace, *data, QORUFOUserActionInformation::SubKind::Removed);
    LogInsertion(space, *ComponentData::Of(replacement), QORUFOUserActionCategories::Replace,
                 QORUFOUserActionInformation::SubKind::Inserted);
    return S_OK;
}

HRESULT ProductStructure::Substitute(const QORComponentId& usageContext, const QORComponentId& instance,
                                     const QORComponentId& reference, QORComponentId& substitute) const
{
    const ComponentData* const user = FindLoadedIn(m_space, usageContext);
    const ComponentData* const data = FindInstanceIn(m_space, instance);
    if (!user || !data)
        return E_INVALIDARG;
    // The original stays in the structure, so no instance is passed as leaving, and it still
    // counts when its reference may be used only once.
    QOR_RETURN_IF_FAILED(CreateLike(*this, *data, QORComponentId(data->owner), reference, {}, substitute));

    m_space.Data()->log.Add(QORMakeRef<QORUFOUserActionInformation>(
        QORUFOUserActionCategories::SubstituteInContext, user->identifier, QORUFOUserActionInformation::SubKind::None,
        QORUFOUserActionInformation::Substitution{user->Id(), data->owner->Data().identifier, substitute.GetPLMID()}));
    // The substitute leads back to the instance it stands in for; the original itself is not
    // marked.
    m_space.Data()->log.substituted[substitute.GetSimple()] = &data->self;
    return S_OK;
}

const QORUFOUserActions& ProductStructure::GetUserActions() const
{
    // Without a space there is no log, so the reference returned is to this lasting empty list.
    static const QORUFOUserActions none;
    return m_space ? m_space.Data()->log.actions : none;
}

}  // namespace varnholt
