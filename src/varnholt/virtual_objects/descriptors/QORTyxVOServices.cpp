/*
 * Finds the descriptor behind an object, turns descriptors into snapshots or universal links, and
 * checks that a path, an instance of a representation and a target fit together. The lookups meet
 * in `DescriptorOf`, which tries a snapshot, then a contextual link, then a path of objects, as
 * far as the caller's exclusions and the feature switches permit. The validity check walks the
 * path to its end and then compares the target with that end by component identifiers. The
 * switches are read anew at each use, so the same object can give a different answer once a switch
 * changes.
 */
#include "varnholt/virtual_objects/descriptors/QORTyxVOServices.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/universal/QORTyxTarvUniversalLink.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/links/universal/QORTyxUniversalLinkResult.h"
#include "varnholt/naming/functions/QORITyxProxy.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/platform/components/PLMIContextualLink.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/platform/object/RefusedCasts.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOSnapshot.h"
#include "varnholt/virtual_objects/descriptors/TargetFaces.h"
#include "varnholt/virtual_objects/paths/QORPrivateServicesForVO.h"

using varnholt::OwnerOf;

namespace {

using Descriptor = PLMTyxVirtualObjectDescriptorImpl;
using ObjectType = QORTyxLinkToolbox::ObjectType;

bool AbsorbsPaths()
{
    return QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLO_Absorption);
}

bool AbsorbsContextualLinks()
{
    return QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLO_Absorption_CtxLink);
}

// The result points into the snapshot and lives no longer than it does; `DescriptorOf` copies it
// for that reason. Each of the two snapshot classes has its own switch, and a snapshot whose
// switch is off counts as none, which leaves the later sources to be tried.
const Descriptor* DescriptorOfSnapshot(QORBaseUnknown& object, const varnholt::TargetFaces& faces)
{
    if (!faces.snapshot)
        return nullptr;
    if (const auto* snapshot = varnholt::DynamicCast<QORTyxVOSnapshot>(&object); snapshot && AbsorbsPaths())
        return &snapshot->GetDescriptor();
    if (const auto* snapshot = varnholt::DynamicCast<QORTyxCtxSnapshot>(&object); snapshot && AbsorbsContextualLinks())
        return &snapshot->GetDescriptor();
    return nullptr;
}

QORListPtrQORBaseUnknown PathOf(QORBaseUnknown& object, const varnholt::TargetFaces& faces,
                                QORTyxVOServices::Exclusions exclusions)
{
    QORListPtrQORBaseUnknown path;
    // Only the list counts, not the call's result: an empty list later ends as E_FAIL in
    // `DescriptorOf`. With `noVOPath` set, a virtual object drops to the next branch and may still
    // become a path of one element.
    if (!exclusions.noVOPath && faces.virtualObject && QORITyxVirtualObject_var(&object) && QORIVO_var(&object))
        QORPrivateServicesForVO::GetListForVO(&object, path);
    else if (!exclusions.voAndContextualLinkOnly && (Descriptor::GetPLMCell(&object) || QORITyxProxy_var(&object)))
        path.Append(&object);
    return path;
}

QORComponentId ReferenceOf(const QORComponentId& instance)
{
    QORComponentId reference;
    static_cast<void>(instance.IsInstanceOf(reference));  // null for none
    return reference;
}

/// Whether `later` lies in what `earlier` is an instance of; false when either is not known.
bool Instantiates(const QORComponentId& earlier, const QORComponentId& later)
{
    QORComponentId reference;
    QORComponentId owner;
    // The comparison is with S_OK itself, since S_FALSE is a success code too but brings no
    // identifier to rely on. For example, if A is an instance of R, then B may follow A only when
    // B's owner is R.
    return earlier && later && earlier.IsInstanceOf(reference) == S_OK && later.HasPLMOwner(owner) == S_OK
           && reference == owner;
}

// The key picks the message from the catalog. Refusals that have no key return a bare E_FAIL or
// E_UNEXPECTED instead.
[[nodiscard]] HRESULT Refuse(const char* key)
{
    return QORInputError(key, "QORTyxVOCheckErrorCatalog").GetReturn();
}

/// What is unknown, and so null, contradicts nothing.
[[nodiscard]] HRESULT RequireSame(const QORComponentId& first, const QORComponentId& second, const char* key)
{
    // R1 against R2 is refused, R1 against R1 passes, and R1 against null passes as well. Callers
    // that must have both identifiers need a test of their own.
    return first && second && first != second ? Refuse(key) : S_OK;
}

/// Where a path ends: the two are null when it has no such element.
struct PathEnd {
    // The last instance of the path; the ones before it no longer matter once the chain has been
    // checked.
    QORComponentId instance;
    QORComponentId repInstance;
};

/// For a target that is no component but lies in one.
[[nodiscard]] HRESULT CheckInnerTarget(const PathEnd& end, QORBaseUnknown& target)
{
    // The target has to be able to tell its component. One that can but lies in none is accepted,
    // as there is nothing to compare with the path.
    const QORITyxComponentObject_var inComponent(&target);
    QORIComponent_var around;
    if (!inComponent || FAILED(inComponent->GetComponent(around)))
        return E_FAIL;
    if (!around)
        return S_OK;

    const QORComponentId component = varnholt::ComponentIdOf(around.Get());
    switch (QORTyxLinkToolbox::GetObjectType(component)) {
    case ObjectType::Entity_RepReference:
        // Instances lead to the representation only through an instance of it, so a path that has
        // the former without the latter stops short. With neither, the target stands alone and the
        // comparison has nothing to object to.
        if (end.instance && !end.repInstance)
            return Refuse("QORVOCheckErr_3");
        return RequireSame(ReferenceOf(end.repInstance), component, "QORVOCheckErr_4");
    case ObjectType::Connection:
        // A connection belongs to a reference, not to a representation: its owner must be what the
        // last instance is an instance of, and an instance of a representation rules it out.
        return end.repInstance ? E_FAIL : RequireSame(ReferenceOf(end.instance), OwnerOf(component), "QORVOCheckErr_5");
    default:
        return E_UNEXPECTED;
    }
}

[[nodiscard]] HRESULT CheckTarget(const PathEnd& end, QORBaseUnknown& target)
{
    const QORComponentId id = varnholt::ComponentIdOf(&target);
    const ObjectType type = QORTyxLinkToolbox::GetObjectType(target);
    switch (type) {
    case ObjectType::UnknownType:
        return CheckInnerTarget(end, target);
    case ObjectType::Port:
    case ObjectType::Connection: {
        const QORComponentId owner = OwnerOf(id);
        // Without an instance of a representation, the port or connection must belong to what the
        // last instance is an instance of.
        if (!end.repInstance)
            return RequireSame(owner, ReferenceOf(end.instance), "QORVOCheckErr_7");
        // Behind an instance of a representation only a port can be valid, and only one owned by
        // that very representation. Equality is tested directly here, not with `RequireSame`, so
        // an unknown reference is refused rather than let through.
        const bool isPortOfRepresentation =
            type == ObjectType::Port && QORTyxLinkToolbox::GetObjectType(owner) == ObjectType::Entity_RepReference;
        return isPortOfRepresentation && owner == ReferenceOf(end.repInstance) ? S_OK : Refuse("QORVOCheckErr_6");
    }
    case ObjectType::Entity_RepReference:
        // A representation on its own is a valid target, but after instances it needs its own
        // instance in between.
        if (!end.repInstance)
            return end.instance ? E_FAIL : S_OK;
        return RequireSame(ReferenceOf(end.repInstance), id, "QORVOCheckErr_6");
    case ObjectType::Entity_Reference:
        // For example, a path that ends in an instance of R accepts R itself as its target and
        // refuses another reference S.
        return end.repInstance ? Refuse("QORVOCheckErr_6")
                               : RequireSame(ReferenceOf(end.instance), id, "QORVOCheckErr_7");
    default:
        return Refuse("QORVOCheckErr_8");
    }
}

[[nodiscard]] HRESULT CheckResultAsTarget(const PathEnd& end, QORTyxULRForPLO& result,
                                          QORTyxVOServices::ValidityKind kind)
{
    // The static target comes first for this kind. If asking for it fails, the link result itself
    // is checked; if asking succeeds but gives null, the result target below decides.
    if (kind == QORTyxVOServices::ValidityKind::StaticTarget) {
        QORILinkableObject_var staticTarget;
        if (FAILED(result.GetStaticTarget(staticTarget)))
            return CheckTarget(end, result);
        if (staticTarget)
            return CheckTarget(end, *staticTarget);
    }

    QORBaseUnknown_var resultTarget;
    static_cast<void>(result.GetResultTarget(resultTarget));  // no target is checked below
    // Having no static target is acceptable only when there is no result target either, or when
    // that is a proxy. For other kinds the result target is required and is checked against the
    // path.
    if (kind == QORTyxVOServices::ValidityKind::StaticTarget)
        return !resultTarget || QORITyxProxy_var(resultTarget) ? S_OK : E_FAIL;
    return resultTarget ? CheckTarget(end, *resultTarget) : E_FAIL;
}

/// The faces are those of the implementation, or of an object whose implementation it is.
[[nodiscard]] HRESULT DescriptorOf(QORBaseUnknown& implementation, const varnholt::TargetFaces& faces,
                                   QORTyxVOServices::Exclusions exclusions,
                                   PLMITyxVirtualObjectDescriptor_var& descriptor)
{
    // Left null when excluded or when the faces show no contextual link, so the choice below
    // passes on to the path.
    const PLMIContextualLink_var contextualLink(exclusions.noContextualLink || !faces.contextualLink ? nullptr
                                                                                                     : &implementation);
    // The order decides for objects with several faces. A contextual link that yields no
    // descriptor ends in E_FAIL; its path is not tried. The snapshot's descriptor is copied, so
    // that changes to the result do not reach the snapshot.
    if (const Descriptor* ofSnapshot = DescriptorOfSnapshot(implementation, faces))
        descriptor = QORMakeRef<Descriptor>(*ofSnapshot);
    else if (contextualLink)
        static_cast<void>(contextualLink->GetDescriptor(descriptor));  // empty for none
    else if (const QORListPtrQORBaseUnknown path = PathOf(implementation, faces, exclusions); !path.IsEmpty())
        descriptor = Descriptor::FromList(path);  // a modeler's path of features is linked by its own name
    return descriptor ? S_OK : E_FAIL;
}

/// The exclusions of the named forms: what the feature switches leave out.
QORTyxVOServices::Exclusions ExclusionsBySwitches(bool voAndContextualLinkOnly)
{
    // The values are positional and must stay in the order in which `Exclusions` takes them; a
    // switch that is off becomes an exclusion that is on.
    return {!AbsorbsPaths(), !AbsorbsContextualLinks(), voAndContextualLinkOnly};
}

}  // namespace

HRESULT QORTyxVOServices::GetVODescriptor(QORBaseUnknown* object, PLMITyxVirtualObjectDescriptor_var& descriptor,
                                          Exclusions exclusions)
{
    if (!object || descriptor)
        return E_INVALIDARG;
    // The faces are taken from the implementation because `DescriptorOf` casts that same object.
    QORBaseUnknown& implementation = *object->GetImpl();
    return DescriptorOf(implementation, varnholt::TargetFaces::Of(implementation), exclusions, descriptor);
}

HRESULT QORTyxVOServices::GetVODescriptor_FullIfActivated(QORBaseUnknown* object,
                                                          PLMITyxVirtualObjectDescriptor_var& descriptor)
{
    // With `false`, a plain component or a proxy also gets a descriptor, as a path of one element.
    return GetVODescriptor(object, descriptor, ExclusionsBySwitches(false));
}

HRESULT
QORTyxVOServices::GetVODescriptor_OnVOAndCtxLinkIfSnapshotActivated(QORBaseUnknown* object,
                                                                    PLMITyxVirtualObjectDescriptor_var& descriptor)
{
    // With `true`, a plain component or a proxy gives E_FAIL, unless it is also a snapshot,
    // contextual link or virtual object that the switches let in.
    return GetVODescriptor(object, descriptor, ExclusionsBySwitches(true));
}

HRESULT QORTyxVOServices::GetVOSnapshotFromVODesc(const PLMITyxVirtualObjectDescriptor_var& descriptor,
                                                  QORILinkableObject*& snapshot)
{
    QOR_ASSERT_TEXT(descriptor, "ispVOD != NULL_var");  // the caller's contract
    // `true` asks for a snapshot even where the descriptor has no path and the target could stand
    // for itself.
    return Descriptor::Of(descriptor)->GetLinkableSnapshot(snapshot, true);
}

QORTyxUniversalLinkImpl::Ref QORTyxVOServices::ConvertToUniversalLink(QORILinkableObject& object)
{
    return ConvertToUniversalLink(object, varnholt::TargetFaces::Of(object));
}

QORTyxUniversalLinkImpl::Ref QORTyxVOServices::ConvertToUniversalLink(QORILinkableObject& object,
                                                                      const varnholt::TargetFaces& faces)
{
    // A quick way out for objects whose faces already rule out a descriptor: the link is made from
    // the object directly and the lookup is spared.
    if (!faces.MayHaveDescriptor())
        return QORTyxUniversalLinkImpl::CreateFromLinkableObject(object, nullptr, faces.snapshot);
    PLMITyxVirtualObjectDescriptor_var descriptor;
    // Failure here is an ordinary outcome, such as for a plain component, and leads to a link on
    // the object itself.
    if (FAILED(DescriptorOf(*object.GetImpl(), faces, ExclusionsBySwitches(true), descriptor)))
        return QORTyxUniversalLinkImpl::CreateFromLinkableObject(object);
    QORITyxUniversalLink_var link;
    static_cast<void>(QORTyxTarvUniversalLink::CreateV2(descriptor, link.Out()));  // no link is answered below
    // Null when no link could be made from the descriptor; there is no second attempt from the
    // object, so callers must expect null.
    return link ? &QORTyxUniversalLinkImpl::Of(*link) : nullptr;
}

HRESULT QORTyxVOServices::SplitListForVODescOrVO(const QORListPtrQORBaseUnknown& objects, Descriptor::Path& path,
                                                 QORRef<QORIPLMComponent>& repInstance, QORBaseUnknown_var& target)
{
    if (!path.empty() || repInstance || target)
        return E_INVALIDARG;

    auto next = objects.begin();
    // Takes the next object only if it has the given type; otherwise `next` stays put, so the same
    // object can be offered to the following step.
    const auto takeIf = [&](ObjectType type) {
        if (next == objects.end())
            return QORIPLMComponent_var();
        QOR_ASSERT_TEXT(*next, "pCurrentUnk");
        return QORTyxLinkToolbox::GetObjectType(**next) == type ? QORIPLMComponent_var(*next++)
                                                                : QORIPLMComponent_var();
    };
    // Stops at the first object of another type or at the end of the list. For [I1, I2, R, T],
    // with two instances and an instance of a representation, the path becomes I1, I2, then
    // `repInstance` R and `target` T.
    while (const QORIPLMComponent_var instance = takeIf(ObjectType::Relation_Instance))
        path.emplace_back(instance.Get());
    repInstance = takeIf(ObjectType::Relation_RepInstance).Get();
    // Only a single remaining object is the target. With two or more left over, `target` stays
    // null, and the result depends on whether anything was taken before them.
    if (objects.end() - next == 1)
        target = *next;
    return !path.empty() || repInstance || target ? S_OK : E_FAIL;
}

HRESULT QORTyxVOServices::CheckValidity(const Descriptor::Path& path, QORIPLMComponent* repInstance,
                                        QORBaseUnknown* target, ValidityKind kind)
{
    if (path.empty() && !repInstance && !target)
        return Refuse("QORVOCheckErr_1");

    PathEnd end;
    for (const QORRef<QORIPLMComponent>& component : path) {
        const QORComponentId instance = varnholt::ComponentIdOf(component.Get());
        // The first element has no predecessor and is told apart by its address; `end.instance` is
        // still null then and would fail the test. For A, B, C the pairs tested are A with B and B
        // with C.
        if (&component != &path.front() && !Instantiates(end.instance, instance))
            return Refuse("QORVOCheckErr_2");
        end.instance = instance;
    }
    if (repInstance) {
        QOR_RETURN_IF_FAILED(QORComponentId::Get(repInstance, end.repInstance));
        // Without instances there is nothing that the representation's owner could contradict.
        if (!path.empty()) {
            QORComponentId owner;
            QORComponentId reference;
            // A representation that lies in nothing, or a path's end that instantiates nothing, cannot be checked.
            if (end.repInstance.HasPLMOwner(owner) != S_OK || end.instance.IsInstanceOf(reference) != S_OK)
                return E_FAIL;
            // The representation must lie in the reference that the last instance is an instance
            // of.
            if (owner != reference)
                return Refuse("QORVOCheckErr_3");
        }
    }

    // A path without a target is complete in itself, and has passed by now.
    if (!target)
        return S_OK;
    if (target->IsNull())
        return E_FAIL;
    // A link result is judged by what it leads to, and `kind` matters for it alone.
    auto* const result = QORSysDynamicCast<QORTyxULRForPLO>(target);
    return result ? CheckResultAsTarget(end, *result, kind) : CheckTarget(end, *target);
}

HRESULT QORTyxVOServices::GetOwner(QORBaseUnknown* object, void** owner, const IID& interfaceId)
{
    // The owner's object is looked up in session, by the identifier derived from `object`.
    return object ? OwnerOf(varnholt::ComponentIdOf(object)).QueryObjectInSession(interfaceId, owner) : E_INVALIDARG;
}

std::uint32_t QORTyxVOServices::ComputeHashKey(QORBaseUnknown* object)
{
    const auto* snapshot = QORSysDynamicCast<QORTyxVOSnapshot>(object);
    // Zero stands for "no key": objects that are not snapshots, dead snapshots and a switch that
    // is off all give it, so equal zeros say nothing about equal objects.
    return snapshot && AbsorbsPaths() && !snapshot->IsNull() ? snapshot->GetDescriptor().ComputeHashKey() : 0;
}
