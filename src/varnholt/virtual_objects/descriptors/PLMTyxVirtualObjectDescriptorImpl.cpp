/*
 * Keeps a virtual object as two paths of component ids, one that leads to the target and one for
 * the context, together with the target object itself. The setters take a path apart, replace one
 * part and join it again. The getters look ids up in session and cache what they find, so a change
 * of path must drop the matching cache. Comparison and hashing use the ids and the target, not
 * those caches. For linking, a descriptor gives either its direct target or a snapshot, whose
 * factory is sought through the paths and then through the target.
 */
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/links/universal/QORTyxUniversalLinkResult.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/components/QORIxoRelationServices.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/virtual_objects/descriptors/QORITyxDelegateObject.h"
#include "varnholt/virtual_objects/descriptors/QORTyxObjectInContext.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOServices.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOSnapshot.h"

#include <algorithm>
#include <ranges>
#include <utility>

using Descriptor = PLMTyxVirtualObjectDescriptorImpl;

QOR_DEFINE_CLASS(PLMTyxVirtualObjectDescriptorImpl);
QOR_ANSWERS(PLMTyxVirtualObjectDescriptorImpl, PLMITyxVirtualObjectDescriptor);

namespace {

using ObjectType = QORTyxLinkToolbox::ObjectType;
using Ids = std::vector<QORComponentId>;
using Path = Descriptor::Path;

ObjectType TypeOf(const QORComponentId& id)
{
    return QORTyxLinkToolbox::GetObjectType(id);
}

// An empty path is returned as it is, because `front()` on an empty list is undefined.
QORComponentId FirstElement(const QORComponentId& path)
{
    return path ? path.GetElementaryPath().front() : path;
}

/// A relational target or a context, taken apart.
struct SplitPath {
    Ids instances;
    QORComponentId representation;  ///< The instance of a representation.
    Ids trailing;                   ///< What follows: the target's component.

    // Peels the path from its end. For instances A and B, an instance of a representation R and a
    // port P, the path A, B, R, P puts P in `trailing` and R in `representation`, and leaves A, B.
    // For the path A, B the first step already stops at B.
    explicit SplitPath(const QORComponentId& path)
        : instances(path.GetElementaryPath())
    {
        // Only two elements are peeled off. Whatever stands before them stays in `instances` with
        // its type untested, which is why `GetPathOfInstances` tests the types again.
        constexpr int kMostNonInstances = 2;
        for (int i = 0; i < kMostNonInstances && !instances.empty(); ++i) {
            const ObjectType type = TypeOf(instances.back());
            if (type == ObjectType::Relation_Instance)
                break;
            // The walk runs backwards, so trailing elements go in at the front to keep their order
            // among themselves.
            if (type == ObjectType::Relation_RepInstance && !representation)
                representation = instances.back();
            else
                trailing.insert(trailing.begin(), instances.back());
            instances.pop_back();
        }
    }

    // A path that holds nothing but the target's component has no instances in this sense, which
    // lets `GetFactory` prefer the context to it.
    bool HasInstances() const { return !instances.empty() || representation; }

    // Puts the parts back as instances, representation, trailing. A caller can thus replace one
    // part and keep the other two.
    QORComponentId Joined() const
    {
        Ids elements = instances;
        if (representation)
            elements.push_back(representation);
        elements.insert(elements.end(), trailing.begin(), trailing.end());
        return varnholt::JoinPath(elements);
    }
};

QORIPLMComponent_var FindInSession(const QORComponentId& id)
{
    return id.GetObjectInSession(QORPLMQueryFilter::All);
}

/// Looks a component up once; nothing, and `missing`, when it is not in session.
[[nodiscard]] HRESULT FindOnce(const QORComponentId& id, QORRef<QORIPLMComponent>& found, HRESULT missing)
{
    // The reference itself shows whether the lookup was done. A failed lookup leaves it empty, so
    // a later call tries again and succeeds once the component is in session. An empty id is no
    // failure: `found` stays empty, and `GiveComponent` turns that into S_FALSE.
    if (!found && id) {
        found = FindInSession(id).Get();
        if (!found)
            return missing;
    }
    return S_OK;
}

// The cache keeps its own reference and the caller gets another, which the caller must release.
[[nodiscard]] HRESULT GiveComponent(const QORRef<QORIPLMComponent>& found, QORIPLMComponent*& component)
{
    if (!found)
        return S_FALSE;
    component = found.Get();
    component->AddRef();
    return S_OK;
}

// Copies the cached path, so caller and cache hold separate references. The output must be empty
// on entry, because a null element clears all of it: the caller gets the whole path or nothing.
[[nodiscard]] HRESULT GivePath(const Path& found, Path& path)
{
    if (found.empty())
        return S_FALSE;
    for (const QORRef<QORIPLMComponent>& component : found) {
        if (!component) {
            path.clear();
            return E_FAIL;
        }
        path.push_back(component);
    }
    return S_OK;
}

// Works on a split copy and writes `whole` last, so a component of the wrong type leaves the old
// path as it was. An empty path removes the instances and keeps the representation and the
// target's component.
[[nodiscard]] HRESULT ReplaceInstances(QORComponentId& whole, const Path& path)
{
    SplitPath split(whole);
    split.instances.clear();
    for (const QORRef<QORIPLMComponent>& component : path) {
        split.instances.push_back(varnholt::ComponentIdOf(component.Get()));
        if (TypeOf(split.instances.back()) != ObjectType::Relation_Instance)
            return E_INVALIDARG;
    }
    whole = split.Joined();
    return S_OK;
}

bool IsRepresentationInstance(const QORComponentId& id)
{
    return TypeOf(id) == ObjectType::Relation_RepInstance;
}

// Null skips the type test, and so removes the instance of a representation. The id is written
// back only after the test, so a refused component changes nothing.
[[nodiscard]] HRESULT ReplaceRepresentation(QORComponentId& whole, QORIPLMComponent* instance)
{
    SplitPath split(whole);
    split.representation = varnholt::ComponentIdOf(instance);
    if (instance && !IsRepresentationInstance(split.representation))
        return E_FAIL;
    whole = split.Joined();
    return S_OK;
}

/// A context ends with its instance of a representation, when it has one.
[[nodiscard]] HRESULT ReplaceContextInstances(QORComponentId& context, const Path& path)
{
    Ids elements;
    for (const QORRef<QORIPLMComponent>& component : path) {
        elements.push_back(varnholt::ComponentIdOf(component.Get()));
        if (TypeOf(elements.back()) != ObjectType::Relation_Instance)
            return E_INVALIDARG;
    }
    // The old instance of a representation is carried over to the new path. For the context A, R
    // and the new instances B, C the result is B, C, R; for the context A it is B, C.
    if (const QORComponentId last = context.GetLastPathElement(); last && IsRepresentationInstance(last))
        elements.push_back(last);
    context = varnholt::JoinPath(elements);
    return S_OK;
}

[[nodiscard]] HRESULT ReplaceContextRepresentation(QORComponentId& context, QORIPLMComponent* instance)
{
    const QORComponentId representation = varnholt::ComponentIdOf(instance);
    if (instance && !IsRepresentationInstance(representation))
        return E_FAIL;
    // A former instance of a representation at the end gives way to the new one: A, R becomes A, S
    // for a new S, and A for null.
    Ids elements = context ? context.GetElementaryPath() : Ids();
    if (!elements.empty() && IsRepresentationInstance(elements.back()))
        elements.pop_back();
    if (representation)
        elements.push_back(representation);
    context = varnholt::JoinPath(elements);
    return S_OK;
}

QORIComponent_var ComponentAround(QORITyxComponentObject& inComponent)
{
    QORIComponent_var component;
    static_cast<void>(inComponent.GetComponent(component));  // an object outside any component has none
    return component;
}

/// The component that an object says it lies in.
QORIComponent_var ComponentAround(const QORBaseUnknown* object)
{
    const QORITyxComponentObject_var inComponent = object;
    return inComponent ? ComponentAround(*inComponent) : nullptr;
}

// A target must be linkable and must not be a relation, since relations belong in the path itself.
// An object of known type that meets both conditions is accepted at once.
bool MayBeTarget(QORBaseUnknown& target)
{
    const ObjectType type = QORTyxLinkToolbox::GetObjectType(target);
    if (!QORILinkableObject_var(&target) || QORTyxLinkToolbox::IsRelationType(type))
        return false;
    if (type != ObjectType::UnknownType)
        return true;
    // For an object of unknown type, the component it lies in decides. When there is such a
    // component of any other type, the answer is false and the setting below is not asked.
    if (const QORComponentId cell = Descriptor::GetPLMCell(&target))
        return TypeOf(cell) == ObjectType::Connection || TypeOf(cell) == ObjectType::Entity_RepReference;
    return QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLO_Absorption)
           && target.GetImpl()->IsAKindOf("ASMPRODUCT");
}

}  // namespace

// The list must be one that can be split, which an assertion checks. `FromList` answers null for a
// list that cannot. A link result among the objects is converted to its target.
Descriptor::PLMTyxVirtualObjectDescriptorImpl(const QORListPtrQORBaseUnknown& objects)
{
    Path path;
    QORRef<QORIPLMComponent> representation;
    QORBaseUnknown_var target;
    const HRESULT split = QORTyxVOServices::SplitListForVODescOrVO(objects, path, representation, target);
    QOR_ASSERT(SUCCEEDED(split));
    *this = Descriptor(path, representation.Get(), target.Get(), true);
}

// The path and the instance of a representation must be of the right types, since a refusal is met
// by an assertion only. The target is taken without the test that `SetTarget` makes.
Descriptor::PLMTyxVirtualObjectDescriptorImpl(const Path& iPathOfInstances, QORIPLMComponent* instanceOfRepresentation,
                                              QORBaseUnknown* target, bool convert)
{
    const HRESULT pathSet = SetPathOfInstances(iPathOfInstances);
    QOR_ASSERT(SUCCEEDED(pathSet));
    const HRESULT instanceSet = SetInstanceOfRepresentation(instanceOfRepresentation);
    QOR_ASSERT(SUCCEEDED(instanceSet));
    InternalSetTarget(target, {.convert = convert});
}

Descriptor::PLMTyxVirtualObjectDescriptorImpl() = default;

Descriptor::~PLMTyxVirtualObjectDescriptorImpl() = default;

// Sets ids alone. There is no target object then, so `GetTarget` answers S_FALSE, while
// `GetDirectTarget` can still look the component up by its id.
Descriptor::PLMTyxVirtualObjectDescriptorImpl(const QORComponentId& relationalTarget)
    : m_relationalTarget(relationalTarget)
{
}

// The cached components are left out: the copy looks them up again from the same ids when it is
// asked for them.
Descriptor::PLMTyxVirtualObjectDescriptorImpl(const Descriptor& other)
    : PLMITyxVirtualObjectDescriptor(other)
    , m_relationalTarget(other.m_relationalTarget)
    , m_context(other.m_context)
    , m_target(other.m_target)
{
}

Descriptor& Descriptor::operator=(const Descriptor& other)
{
    m_relationalTarget = other.m_relationalTarget;
    m_context = other.m_context;
    m_target = other.m_target;
    // The caches still hold components of the former paths. The getters trust a filled cache
    // without comparing it with the ids, so they would give the old objects if this were left out.
    ForgetObjects();
    return *this;
}

void Descriptor::ForgetObjects()
{
    m_pathOfInstances.clear();
    m_instanceOfRepresentation = nullptr;
    m_pathOfContextInstances.clear();
    m_contextInstanceOfRepresentation = nullptr;
}

// The result is a new descriptor, or null for a list that cannot be split, so callers must test
// it.
Descriptor::Ref Descriptor::FromList(const QORListPtrQORBaseUnknown& objects)
{
    Path path;
    QORRef<QORIPLMComponent> representation;
    QORBaseUnknown_var target;
    if (FAILED(QORTyxVOServices::SplitListForVODescOrVO(objects, path, representation, target)))
        return nullptr;
    return QORMakeRef<Descriptor>(path, representation.Get(), target.Get(), true);
}

// Gives access to the members of another descriptor, which the comparisons need. An empty handle
// gives null without an assertion; a descriptor of another class trips it. The comparisons here
// rule out the empty handle first, then use the result without a further test.
Descriptor* Descriptor::Of(const PLMITyxVirtualObjectDescriptor_var& descriptor)
{
    Descriptor* const vodImpl = QORSysDynamicCast<Descriptor>(descriptor.Get());
    QOR_ASSERT_TEXT(vodImpl || !descriptor, "vodImpl");
    return vodImpl;
}

QORComponentId Descriptor::GetPLMCell(QORBaseUnknown* object)
{
    // The temporary handle lives until the call returns, so the bare pointer stays valid
    // throughout it.
    return GetPLMCell(object, QORILinkableObject_var(object).Get());
}

QORComponentId Descriptor::GetPLMCell(QORILinkableObject& object)
{
    return GetPLMCell(&object, &object);
}

bool Descriptor::HasPLMCell(QORILinkableObject& object)
{
    // While no component has an object, only a stream descriptor of the object's document gives a component: a
    // document without one, as nearly every document of such a session is, answers at once.
    if (!QORComponentId::AnyObjectIsComponent() && !QORTyxWDoc::GetDocumentSD(object.GetDocument()))
        return false;
    return static_cast<bool>(GetPLMCell(&object, &object));
}

// Tries the nearest source first: the object's own id, then the stream descriptor of its document,
// then the component around it. The first source that applies decides.
QORComponentId Descriptor::GetPLMCell(QORBaseUnknown* object, QORILinkableObject* linkable)
{
    // Only the object of a component has an id, and a component face names a component through its object too:
    // while no component has an object, as in a session of plain documents, a stream descriptor alone gives a cell.
    const bool anyComponentObject = QORComponentId::AnyObjectIsComponent();
    if (QORComponentId own = anyComponentObject ? varnholt::ComponentIdOf(object) : QORComponentId())
        return own;

    QORDocument* const document = linkable ? linkable->GetDocument() : nullptr;
    if (const QORTyxDocumentSD* stream = QORTyxWDoc::GetDocumentSD(document))
        return stream->GetComponentId();
    if (!anyComponentObject)
        return {};
    const QORITyxComponentObject_var inComponent(object);
    // An object that can name its component is asked itself, and an empty answer is final. The
    // document is asked only for an object that cannot.
    const QORIComponent_var around = inComponent ? ComponentAround(*inComponent) : ComponentAround(document);
    return around ? varnholt::ComponentIdOf(around.Get()) : QORComponentId();
}

// A target that is a component is replaced by the component around it, if there is one. The change
// is made on a copy, whose paths of ids stay as they were.
Descriptor::Ref Descriptor::GetVirtualObjectReady(const Descriptor& descriptor)
{
    Ref ready = QORMakeRef<Descriptor>(descriptor);
    if (const QORIPLMComponent_var component = descriptor.m_target) {
        const QORIPLMComponent_var around = ComponentAround(component.Get());
        ready->m_target = around ? around : component;
    }
    return ready;
}

// Must run while `m_target` is still the former target, which tells whether the last element came
// from it. If the path is A, P and the former target lies in P, a new target in Q gives A, Q, and
// null gives A.
void Descriptor::AddTargetCIDToRelationalTarget(QORBaseUnknown* target)
{
    const QORComponentId cell = GetPLMCell(target);
    const QORComponentId last = m_relationalTarget.GetLastPathElement();
    // The path already ends in the right component, as when the new target lies in the same one as
    // the former. Going on could add that component twice.
    if (cell == last)
        return;

    Ids elements = m_relationalTarget.GetElementaryPath();
    // A former target that lay in no component had added nothing to the path.
    if (m_target && last && (GetPLMCell(m_target.Get()) || !QORTyxLinkToolbox::IsRelationType(TypeOf(last))))
        elements.pop_back();
    if (cell)
        elements.push_back(cell);
    m_relationalTarget = varnholt::JoinPath(elements);
}

void Descriptor::InternalSetTarget(QORBaseUnknown* target, TargetOptions options)
{
    // Without `convert`, a link result is kept as the target itself; with it, the object that the
    // result leads to takes its place. The conversion comes first because the path needs the
    // component of the object that is finally stored.
    QORBaseUnknown_var newTarget(target);
    if (const auto* result = QORSysDynamicCast<QORTyxULRForPLO>(target); result && options.convert) {
        QORBaseUnknown_var converted;
        static_cast<void>(result->GetResultTarget(converted));  // no target is converted to none
        newTarget = converted;
    }
    if (options.updatePath)
        AddTargetCIDToRelationalTarget(newTarget.Get());
    // Stored last, since the step above reads the former target.
    m_target = std::move(newTarget);
}

// Swaps the target object alone. The path keeps the component that it had, so the result must
// stand for an object that fits it.
void Descriptor::SetULRForPLO(QORTyxULRForPLO* result)
{
    m_target = result;
}

// The test comes before any change, so a refused object leaves both target and path as they were.
// Null passes it and removes the target.
HRESULT Descriptor::SetTarget(QORBaseUnknown* target)
{
    if (target && !MayBeTarget(*target))
        return E_FAIL;
    InternalSetTarget(target, {.convert = false});
    return S_OK;
}

// The cache is dropped only after the ids have changed. On failure both stay, and they still agree
// with each other.
HRESULT Descriptor::SetPathOfInstances(const Path& path)
{
    QOR_RETURN_IF_FAILED(ReplaceInstances(m_relationalTarget, path));
    m_pathOfInstances.clear();
    return S_OK;
}

HRESULT Descriptor::SetPathOfContextInstances(const Path& path)
{
    QOR_RETURN_IF_FAILED(ReplaceContextInstances(m_context, path));
    m_pathOfContextInstances.clear();
    return S_OK;
}

HRESULT Descriptor::SetInstanceOfRepresentation(QORIPLMComponent* instance)
{
    QOR_RETURN_IF_FAILED(ReplaceRepresentation(m_relationalTarget, instance));
    m_instanceOfRepresentation = nullptr;
    return S_OK;
}

HRESULT Descriptor::SetContextInstanceOfRepresentation(QORIPLMComponent* instance)
{
    QOR_RETURN_IF_FAILED(ReplaceContextRepresentation(m_context, instance));
    m_contextInstanceOfRepresentation = nullptr;
    return S_OK;
}

// Assigning an empty descriptor clears ids, target and caches together, as the assignment also
// forgets the cached components.
HRESULT Descriptor::Reset()
{
    *this = Descriptor();
    return S_OK;
}

HRESULT Descriptor::GetPathOfInstances(Path& path)
{
    if (!path.empty())
        return E_INVALIDARG;
    // Filled in a local path and cached only when complete. If the second of three instances is
    // not in session, the answer is S_FALSE and nothing is kept, so a later call starts again.
    if (m_pathOfInstances.empty() && m_relationalTarget) {
        Path found;
        for (const QORComponentId& instance : SplitPath(m_relationalTarget).instances) {
            QORIPLMComponent_var component;
            if (QORTyxLinkToolbox::IsRelationType(TypeOf(instance)))
                component = FindInSession(instance);
            if (!component)
                return S_FALSE;
            found.emplace_back(component.Get());
        }
        m_pathOfInstances = std::move(found);
    }
    // A path with no instances leaves the cache empty, and `GivePath` answers S_FALSE for it.
    return GivePath(m_pathOfInstances, path);
}

HRESULT Descriptor::GetPathOfContextInstances(Path& path)
{
    if (!path.empty())
        return E_INVALIDARG;
    if (m_pathOfContextInstances.empty() && m_context) {
        // The walk passes one instance of a representation, and stops at a second one or at an instance that is not
        // in session.
        bool passedRepresentation = false;
        for (const QORComponentId& element : m_context.GetElementaryPath()) {
            if (IsRepresentationInstance(element)) {
                if (std::exchange(passedRepresentation, true))
                    break;
                continue;
            }
            if (TypeOf(element) != ObjectType::Relation_Instance)
                continue;
            const QORIPLMComponent_var component = FindInSession(element);
            if (!component)
                break;
            // Unlike the path of instances, this one is cached as it grows. For A, B, C with C out
            // of session, A and B are given with S_OK, and later calls give the same two.
            m_pathOfContextInstances.emplace_back(component.Get());
        }
    }
    return GivePath(m_pathOfContextInstances, path);
}

// S_FALSE means that the path has no such instance, and E_FAIL that it has one which is not in
// session.
HRESULT Descriptor::GetInstanceOfRepresentation(QORIPLMComponent*& instance)
{
    if (instance)
        return E_INVALIDARG;
    QOR_RETURN_IF_FAILED(FindOnce(SplitPath(m_relationalTarget).representation, m_instanceOfRepresentation, E_FAIL));
    return GiveComponent(m_instanceOfRepresentation, instance);
}

HRESULT Descriptor::GetContextInstanceOfRepresentation(QORIPLMComponent*& instance)
{
    if (instance)
        return E_INVALIDARG;
    if (!m_contextInstanceOfRepresentation && m_context) {
        const QORComponentId last = m_context.GetLastPathElement();
        if (!last)
            return E_UNEXPECTED;
        // A context carries its instance of a representation as the last element. With any other
        // type there, the cache stays empty and the answer is S_FALSE.
        if (IsRepresentationInstance(last))
            QOR_RETURN_IF_FAILED(FindOnce(last, m_contextInstanceOfRepresentation, E_FAIL));
    }
    return GiveComponent(m_contextInstanceOfRepresentation, instance);
}

// A delegate is unwrapped first, so the caller gets the object behind it. `QueryInterface` adds
// the reference that the caller must release.
HRESULT Descriptor::GetTarget(void** target, const IID& interfaceId)
{
    if (!target || *target)
        return E_INVALIDARG;
    return m_target ? QORITyxDelegateObject::Unwrap(m_target)->QueryInterface(interfaceId, target) : S_FALSE;
}

HRESULT Descriptor::GetRootReference(QORIPLMComponent*& root)
{
    // Refuses a filled output before it looks anything up. An empty id gives S_FALSE, an id whose
    // object is not in session E_FAIL. `Detach` leaves the reference with the caller.
    const auto giveInSession = [&root](const QORComponentId& id) {
        if (root)
            return E_INVALIDARG;
        if (!id)
            return S_FALSE;
        root = FindInSession(id).Detach();
        return root ? S_OK : E_FAIL;
    };
    QORComponentId rootId;
    const QORComponentId first = FirstElement(m_relationalTarget);
    // For the path A, B, P the root is the owner of A. Without a target object this rule holds for
    // whatever element comes first.
    if (!m_target || QORTyxLinkToolbox::IsRelationType(TypeOf(first)))
        return giveInSession(varnholt::OwnerOf(first));

    // Here a target is seen directly, with no instance before it. A port or a connection is not a
    // root itself, so its owner is taken; an entity is its own root.
    const QORComponentId last = m_relationalTarget.GetLastPathElement();
    if (TypeOf(last) == ObjectType::Port || TypeOf(last) == ObjectType::Connection)
        static_cast<void>(last.HasPLMOwner(rootId));  // null for none
    else if (QORTyxLinkToolbox::IsEntityType(TypeOf(last)))
        rootId = last;
    else
        return E_UNEXPECTED;
    return giveInSession(rootId);
}

// Hands over a copy, so a later change to this descriptor does not reach the object made from it.
HRESULT Descriptor::GetObjectInContext(QORTyxObjectInContext*& object)
{
    return QORTyxObjectInContext::CreateObjectInContext(QORMakeRef<Descriptor>(*this), object);
}

Descriptor::Kind Descriptor::GetKind(const IID& interfaceId)
{
    void* answer = nullptr;
    static_cast<void>(GetTarget(&answer, interfaceId));  // no target reads as none
    // Takes over the reference that `GetTarget` gave and releases it on return. The target thus
    // counts only if it answered the interface asked for.
    const auto target = QORBaseUnknown_var::Adopt(static_cast<QORBaseUnknown*>(answer));
    const SplitPath path(m_relationalTarget);
    const SplitPath context(m_context);
    return {.hasPath = !path.instances.empty(),
            .hasInstanceOfRepresentation = !path.representation.IsNull(),
            .hasTarget = static_cast<bool>(target),
            .hasPathOfContextInstances = !context.instances.empty(),
            .hasContextInstanceOfRepresentation = !context.representation.IsNull()};
}

// Instances come first, then the context, then, if `orTarget` allows it, a path that holds the
// target's component alone. Without instances, without a context and without `orTarget` the answer
// is E_FAIL.
HRESULT Descriptor::GetFactory(QORComponentId& component, bool orTarget) const
{
    if (SplitPath(m_relationalTarget).HasInstances())
        component = FirstElement(m_relationalTarget);
    else
        component = FirstElement(m_context || !orTarget ? m_context : m_relationalTarget);
    return component ? S_OK : E_FAIL;
}

HRESULT Descriptor::GetFactory(const IID& interfaceId, void** factory, bool orTargetCell) const
{
    QORComponentId component;
    QORBaseUnknown* object =
        SUCCEEDED(GetFactory(component, orTargetCell)) ? component.GetObjectInSession(QORPLMQueryFilter::All) : nullptr;
    // With no component to ask, or none in session, the target object itself is asked.
    if (!object)
        object = m_target.Get();
    if (!object)
        return E_FAIL;
    const HRESULT result = object->QueryInterface(interfaceId, factory);
    // The object found may lack the interface while the component that the target lies in has it.
    // That component is the last resort, and only when the caller allows it.
    if (SUCCEEDED(result) || !orTargetCell || !m_target)
        return result;
    return GetPLMCell(m_target.Get()).QueryObjectInSession(interfaceId, factory, QORPLMQueryFilter::All);
}

// Finds a target that needs no path to designate it. S_FALSE with an empty handle means that the
// descriptor says more than its target does, or has nothing to give.
HRESULT Descriptor::GetDirectTarget(QORBaseUnknown_var& target)
{
    if (m_relationalTarget.IsComplex())
        return S_FALSE;
    if (!m_target)
        return m_relationalTarget ? m_relationalTarget.QueryObjectInSession(target) : S_FALSE;
    // The path may hold the target's own component and nothing else. Any other path would be lost
    // if the bare target were given.
    if (m_relationalTarget && m_relationalTarget != GetPLMCell(m_target.Get()))
        return S_FALSE;
    target = QORITyxDelegateObject::Unwrap(m_target);
    return S_OK;
}

// Tries three ways in turn: the context's factory, the direct target, then a snapshot of the
// virtual object. A context rules out the other two, since neither would carry it.
HRESULT Descriptor::GetLinkableSnapshot(QORILinkableObject*& snapshot, bool alwaysSnapshot)
{
    if (m_context) {
        QORITyxCtxSnapshotFactory_var factory;
        // No factory is answered below.
        static_cast<void>(GetFactory(QORITyxCtxSnapshotFactory::ClassId(), factory.Out(), true));
        return factory ? factory->GetCtxSnapshot(this, snapshot) : E_FAIL;
    }

    QORBaseUnknown_var target;
    // S_FALSE is no failure and goes on to the snapshot with an empty `target`. A real failure,
    // such as that of a lookup, ends here.
    if (!alwaysSnapshot)
        QOR_RETURN_IF_FAILED(GetDirectTarget(target));
    if (target) {
        // A symbolic link gives way to the object it points to. If nothing linkable comes of it,
        // E_FAIL tells of a link and E_NOINTERFACE of an object that is not linkable.
        const QORSymbolicLink* symbolicLink = QORSymbolicLink::Locate(target.Get());
        snapshot = QORILinkableObject_var(symbolicLink ? symbolicLink->GetPointedObject() : target).Detach();
        return snapshot ? S_OK : symbolicLink ? E_FAIL : E_NOINTERFACE;
    }

    QORITyxVOSnapshotFactory_var factory;
    // No factory is answered below.
    static_cast<void>(GetFactory(QORITyxVOSnapshotFactory::ClassId(), factory.Out(), true));
    if (factory)
        return factory->GetVOSnapshot2(this, snapshot);
    // Without a factory of its own, the descriptor gets a plain snapshot, but only where the
    // object found is of one of the two kinds tested.
    if (!HasPlainFactory())
        return E_FAIL;
    snapshot = QORILinkableObject_var(QORMakeRef<QORTyxVOSnapshot>(this)).Detach();
    return S_OK;
}

bool Descriptor::HasPlainFactory() const
{
    QORHandle<QORBaseUnknown> factory;
    static_cast<void>(GetFactory(QORBaseUnknown::ClassId(), factory.Out(), true));  // no factory reads as none
    return factory
           && (factory->GetImpl()->IsAKindOf("QORUlkReference") || factory->GetImpl()->IsAKindOf("QORUlkInstance"));
}

// Gives two descriptors without a context: the context becomes the path of one, and the other
// keeps the instances and the target. Without a context the answer is S_FALSE and neither handle
// is touched.
HRESULT Descriptor::GetSplittedVODescriptors(PLMITyxVirtualObjectDescriptor_var& path,
                                             PLMITyxVirtualObjectDescriptor_var& context)
{
    Path contextInstances;
    QORRef<QORIPLMComponent> contextRepresentation;
    // Each part that is absent reads as none.
    static_cast<void>(GetPathOfContextInstances(contextInstances));
    static_cast<void>(GetContextInstanceOfRepresentation(contextRepresentation.Out()));
    if (contextInstances.empty() && !contextRepresentation)
        return S_FALSE;

    Path instances;
    QORRef<QORIPLMComponent> representation;
    // Each part that is absent reads as none.
    static_cast<void>(GetPathOfInstances(instances));
    static_cast<void>(GetInstanceOfRepresentation(representation.Out()));
    // The context has no target. For the other descriptor, conversion is off so that a link result
    // stays its target as it is.
    context = QORMakeRef<Descriptor>(contextInstances, contextRepresentation.Get(), nullptr, false);
    path = QORMakeRef<Descriptor>(instances, representation.Get(), m_target.Get(), false);
    return S_OK;
}

HRESULT Descriptor::CheckContextValidity()
{
    // Read as a path of its own, the context can be checked by the same `CheckValidity`. This goes
    // no deeper, since that descriptor has no context.
    Descriptor context(m_context);
    if (const HRESULT result = context.CheckValidity(); result != S_OK)
        return result;
    QORRef<QORIPLMComponent> contextRoot;
    QORRef<QORIPLMComponent> root;
    static_cast<void>(context.GetRootReference(contextRoot.Out()));  // no root is answered below
    static_cast<void>(GetRootReference(root.Out()));                 // no root is answered below
    // The context and the path must begin in the same reference. A path without a root fails as
    // well.
    return root && QORComCmp(root.Get(), contextRoot.Get()) ? S_OK : E_FAIL;
}

HRESULT Descriptor::CheckValidity()
{
    if (m_context)
        QOR_RETURN_IF_FAILED(CheckContextValidity());

    Path path;
    QORRef<QORIPLMComponent> representation;
    static_cast<void>(GetPathOfInstances(path));  // the path's size is checked below
    // An instance out of session shows in the size: of three instances with one missing, `path`
    // stays empty, and 0 is not 3. A descriptor without instances passes with 0 on both sides.
    if (FAILED(GetInstanceOfRepresentation(representation.Out()))
        || path.size() != SplitPath(m_relationalTarget).instances.size())
        return E_FAIL;
    return QORTyxVOServices::CheckValidity(path, representation.Get(), m_target.Get(),
                                           QORTyxVOServices::ValidityKind::ResultTarget);
}

// Compares ids and targets, so two descriptors are equal whether or not their components have been
// looked up.
HRESULT Descriptor::Compare(const PLMITyxVirtualObjectDescriptor_var& other)
{
    if (!other)
        return E_INVALIDARG;
    return YesOrNo(m_relationalTarget == Of(other)->m_relationalTarget && m_context == Of(other)->m_context
                   && AreTargetsIdentical(other));
}

bool Descriptor::ArePathsOfInstancesIdentical(const PLMITyxVirtualObjectDescriptor_var& other)
{
    return other && SplitPath(m_relationalTarget).instances == SplitPath(Of(other)->m_relationalTarget).instances;
}

bool Descriptor::AreInstancesOfRepresentationIdentical(const PLMITyxVirtualObjectDescriptor_var& other)
{
    return other
           && SplitPath(m_relationalTarget).representation == SplitPath(Of(other)->m_relationalTarget).representation;
}

bool Descriptor::ArePathsOfContextInstancesIdentical(const PLMITyxVirtualObjectDescriptor_var& other)
{
    return other && SplitPath(m_context).instances == SplitPath(Of(other)->m_context).instances;
}

bool Descriptor::AreContextInstancesOfRepresentationIdentical(const PLMITyxVirtualObjectDescriptor_var& other)
{
    return other && SplitPath(m_context).representation == SplitPath(Of(other)->m_context).representation;
}

// Both sides are unwrapped, so a delegate equals the object it stands for. Two descriptors without
// a target are alike.
bool Descriptor::AreTargetsIdentical(const PLMITyxVirtualObjectDescriptor_var& other)
{
    return other && QORITyxDelegateObject::Unwrap(m_target) == QORITyxDelegateObject::Unwrap(Of(other)->m_target);
}

// Sums the keys of both paths and of the target; overflow simply wraps. A link result brings its
// own hash code, any other target its address shifted by two, so 0x1040 adds 0x410. The key
// changes with path, context or target, so a descriptor must not be altered while a hashed
// container holds it.
std::uint32_t Descriptor::ComputeHashKey() const
{
    const auto* result = QORSysDynamicCast<QORTyxULRForPLO>(m_target.Get());
    const auto address = reinterpret_cast<std::uintptr_t>(QORImplOf(m_target.Get()));
    return QORIxoSessionToolsForLinks::ComputeHashKey(m_relationalTarget)
           + QORIxoSessionToolsForLinks::ComputeHashKey(m_context)
           + (result ? result->GetULRHashCode() : static_cast<std::uint32_t>(address) >> 2);
}

bool Descriptor::ComputeIsNull()
{
    // An object can be dead while a reference still holds it, so its implementation is asked too.
    // Cached components are tested without a lookup: one that was never fetched does not count as
    // dead.
    const auto isDead = [](const QORBaseUnknown* object) { return object && object->GetImpl()->IsNull(); };
    return isDead(m_target.Get()) || isDead(m_instanceOfRepresentation.Get())
           || std::ranges::any_of(m_pathOfInstances | std::views::reverse,
                                  [&](const QORRef<QORIPLMComponent>& instance) { return isDead(instance.Get()); });
}

namespace {

class PLMTyxVirtualObjectDescriptorFactory : public PLMITyxVirtualObjectDescriptorFactory {
    QOR_CLASS(PLMTyxVirtualObjectDescriptorFactory, PLMITyxVirtualObjectDescriptorFactory);

public:
    [[nodiscard]] HRESULT Create(PLMITyxVirtualObjectDescriptor_var& descriptor) override
    {
        descriptor = QORMakeRef<Descriptor>();
        return S_OK;
    }

    // An object that yields no descriptor is reported through the result of the service, which is
    // passed on as it is.
    [[nodiscard]] HRESULT Create(QORBaseUnknown* object, PLMITyxVirtualObjectDescriptor_var& descriptor) override
    {
        return QORTyxVOServices::GetVODescriptor(object, descriptor, {});
    }
};

}  // namespace

QOR_CREATABLE(PLMTyxVirtualObjectDescriptorFactory);
QOR_ANSWERS(PLMTyxVirtualObjectDescriptorFactory, PLMITyxVirtualObjectDescriptorFactory);
