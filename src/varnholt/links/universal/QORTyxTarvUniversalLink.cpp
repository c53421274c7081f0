/*
 * Turns the various ways of naming a target (object, descriptor, component path, identifier,
 * stream) into a universal link handed to the caller. The overloads narrow down to two routes: a
 * descriptor goes to `CreateFromDescriptor`, and a plain object goes to `CreateFromLinkableObject`
 * or, with a function, straight to a link over a descriptor of that object. Paths are first made
 * into a descriptor by `Describe`. The link is built in a local reference and given out at the end
 * through a detached pointer.
 */
#include "varnholt/links/universal/QORTyxTarvUniversalLink.h"

#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/links/universal/UniversalLinks.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/components/QORPLMAttributeAccess.h"
#include "varnholt/relations/complementary_data/CData_LinkName.h"
#include "varnholt/virtual_objects/descriptors/QORTyxObjectInContext.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOServices.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOSnapshot.h"

#include <algorithm>

using Creator = QORTyxTarvUniversalLink;

namespace {

using Descriptor = PLMTyxVirtualObjectDescriptorImpl;
using Link = QORTyxUniversalLinkImpl;

// The last step of the creators: the caller becomes owner of the reference. A null `made` leaves
// `link` null and gives E_FAIL, so makers that answer null need no test of their own.
[[nodiscard]] HRESULT HandOver(Link::Ref made, QORITyxUniversalLink*& link)
{
    link = made.Detach();
    return link ? S_OK : E_FAIL;
}

// No contract is a success with an empty function, which sends the callers down their route
// without function.
[[nodiscard]] HRESULT GetFunctionOf(QORITyxUpdateContract* contract, QORITyxFunction_var& function)
{
    return contract ? contract->GetFunction(function) : S_OK;
}

/// Empty when the objects make no path.
PLMITyxVirtualObjectDescriptor_var Describe(const QORListPtrQORIPLMComponent& instances,
                                            std::initializer_list<QORBaseUnknown*> rest)
{
    QORListPtrQORBaseUnknown objects;
    for (QORIPLMComponent* instance : instances) {
        QOR_ASSERT_TEXT(instance, "CI");
        objects.Append(instance->GetImpl());
    }
    // Absent objects are skipped, so callers can pass optional ones as they are. Instances A and B
    // with the rest {null, T} give the list A, B, T. The order matters, as the list is split by
    // position and kind into path, representation instance and target.
    for (QORBaseUnknown* object : rest) {
        if (object)
            objects.Append(object->GetImpl());
    }

    Descriptor::Path path;
    QORRef<QORIPLMComponent> repInstance;
    QORBaseUnknown_var target;
    if (FAILED(QORTyxVOServices::SplitListForVODescOrVO(objects, path, repInstance, target)))
        return nullptr;
    return QORMakeRef<Descriptor>(path, repInstance.Get(), target.Get(), true);
}

// The value read is dropped; what counts is that it can be read. Extension types are turned down
// before the read is tried.
bool CanFollow(const QORComponentId& target, const QORTyxTarvUniversalLink_Attribute& attribute)
{
    QORQuvAny value;
    return !attribute.type.IsExtension()
           && SUCCEEDED(QORPLMAttributeAccess::GetAttributeValue(target, attribute.type, attribute.name, value));
}

}  // namespace

HRESULT Creator::Create(QORBaseUnknown* object, QORITyxUniversalLink*& link, QORITyxUpdateContract* contract)
{
    QORITyxFunction_var function;
    QOR_RETURN_IF_FAILED(GetFunctionOf(contract, function));
    return Create(object, function.Get(), nullptr, link);
}

HRESULT Creator::Create(QORBaseUnknown* object, QORITyxFunction* function, QORITyxProxySpecifications* specifications,
                        QORITyxUniversalLink*& link)
{
    // A null object is a bad argument when there is a function, because the descriptor below is
    // made from that object.
    if (link || (function && !object))
        return E_INVALIDARG;
    if (function)
        return HandOver(QORMakeRef<QORTyxUniversalLinkPLMV2>(QORMakeRef<Descriptor>(QORListPtrQORBaseUnknown{object}),
                                                             function, specifications),
                        link);
    const QORILinkableObject_var linkable(object);
    return linkable ? HandOver(Link::CreateFromLinkableObject(*linkable, specifications), link) : E_FAIL;
}

HRESULT Creator::Create(const PLMITyxVirtualObjectDescriptor_var& descriptor, QORITyxUniversalLink*& link,
                        QORITyxFunction* function, QORITyxProxySpecifications* specifications,
                        const QORTyxVOUpdateFlavour* flavour)
{
    if (link)
        return E_INVALIDARG;
    // A local reference keeps `link` untouched when the descriptor is refused.
    Link::Ref made;
    QOR_RETURN_IF_FAILED(Link::CreateFromDescriptor(descriptor, function, specifications, flavour, made));
    return HandOver(made, link);
}

HRESULT Creator::Create(const QORTyxObjectInContext* object, QORITyxUniversalLink*& link, QORITyxFunction* function,
                        QORITyxProxySpecifications* specifications, const QORTyxVOUpdateFlavour* flavour)
{
    return object ? Create(object->GetDescriptor(), link, function, specifications, flavour) : E_INVALIDARG;
}

HRESULT Creator::Create(const QORListPtrQORIPLMComponent& path, QORBaseUnknown* object,
                        const QORTyxVOUpdateFlavour& flavour, QORITyxUniversalLink*& link,
                        QORITyxUpdateContract* contract)
{
    QORITyxFunction_var function;
    QOR_RETURN_IF_FAILED(GetFunctionOf(contract, function));
    // The flavour comes in by reference, so the link made here always has one and must be
    // resolvable, unlike a link made with a null flavour.
    return Create(path, object, function.Get(), nullptr, &flavour, link);
}

HRESULT Creator::Create(const QORListPtrQORIPLMComponent& path, QORBaseUnknown* object, QORITyxFunction* function,
                        QORITyxProxySpecifications* specifications, const QORTyxVOUpdateFlavour* flavour,
                        QORITyxUniversalLink*& link)
{
    return Create(Describe(path, {object}), link, function, specifications, flavour);
}

HRESULT Creator::CreateV2(const PLMITyxVirtualObjectDescriptor_var& descriptor, QORITyxUniversalLink*& link,
                          QORITyxFunction* function, QORITyxProxySpecifications* specifications)
{
    if (link || !descriptor)
        return E_INVALIDARG;
    const Descriptor::Kind kind = descriptor->GetKind();
    // Chooses the route for a lone target. A descriptor with just an object T that is no component
    // goes to the object overload, as if T had been given directly. With an instance in front of
    // T, or with T itself a component, the descriptor is kept and the link is made without a
    // flavour.
    if (kind.hasTarget && !kind.HasInstances() && !kind.HasContext()
        && !descriptor->GetKind(QORIPLMComponent::ClassId()).hasTarget) {
        QORBaseUnknown_var target;
        static_cast<void>(descriptor->GetTarget(target.Out()));  // the kind says there is one
        return Create(target.Get(), function, specifications, link);
    }
    return Create(descriptor, link, function, specifications, nullptr);
}

HRESULT Creator::CreateV2(const QORTyxObjectInContext* object, QORITyxUniversalLink*& link, QORITyxFunction* function,
                          QORITyxProxySpecifications* specifications)
{
    return object ? CreateV2(object->GetDescriptor(), link, function, specifications) : E_INVALIDARG;
}

HRESULT Creator::CreateFromPLMID(const QORPLMID& id, QORITyxUniversalLink*& link)
{
    return link || !id.IsValidForRemoteUsage() ? E_INVALIDARG
                                               : HandOver(QORTyxUniversalLinkImpl_CreatePublicPartIntent(id), link);
}

HRESULT Creator::CreateSynchroBasedOnAttributesLink(const PLMITyxVirtualObjectDescriptor_var& descriptor,
                                                    const QORTyxSynchroAttributes& attributes,
                                                    QORITyxUniversalLink*& link)
{
    if (link)
        return E_INVALIDARG;
    QORRef<QORITyxUniversalLink> made;
    QOR_RETURN_IF_FAILED(Create(descriptor, made.Out(), nullptr, nullptr, nullptr));

    // The attributes are looked up on the last element of the component path, so the components
    // above it play no part in the comparison.
    const QORComponentId target = Link::Of(*made).GetTargetComponentId().GetLastPathElement();
    QOR_CHECK(!target.IsNull());
    // One attribute that cannot be followed refuses the whole link, and the local reference drops
    // what was made. An empty list passes and gives a link without attributes to compare.
    if (!std::ranges::all_of(attributes, [&](const auto& attribute) { return CanFollow(target, attribute); }))
        return E_INVALIDARG;
    Link::Of(*made).SetAttributes(attributes);
    link = made.Detach();
    return S_OK;
}

HRESULT Creator::GetUniversalLinkFromCompleteStream(QORStreamDefinition& stream, QORITyxUniversalLink*& link)
{
    if (link)
        return E_INVALIDARG;
    // The first attempt may consume part of the stream before it gives up, so the position is kept
    // and restored before the other form is tried from the same place.
    const std::uint64_t start = stream.GetCurrentPosition();
    if (Link::Ref read = Link::ReadUniversalLinkFromCompleteStream(stream))
        return HandOver(read, link);
    stream.AbsoluteSeek(start);

    QORRef<CData_LinkName> olderForm;
    if (FAILED(CData_LinkName::Unstream(stream, olderForm)) || !olderForm)
        return E_INVALIDARG;
    Link::Ref read;
    QOR_RETURN_IF_FAILED(olderForm->ForwardToCData(read));
    return HandOver(read, link);
}

HRESULT QORTyxUniversalLinkFactory::Create(QORBaseUnknown* object, QORITyxUniversalLink*& link)
{
    PLMITyxVirtualObjectDescriptor_var descriptor;
    if (QORSysDynamicCast<QORTyxVOSnapshot>(object)) {
        // No descriptor makes the link from the object.
        static_cast<void>(QORTyxVOServices::GetVODescriptor_OnVOAndCtxLinkIfSnapshotActivated(object, descriptor));
    }
    // A snapshot is first linked through its descriptor. If that gives no link, `link` is still
    // null and the object overload can take over with the same variable. A `link` that was filled
    // on entry is refused by both, so the answer is E_INVALIDARG.
    return descriptor && SUCCEEDED(Creator::CreateV2(descriptor, link))
               ? S_OK
               : Creator::Create(object, nullptr, nullptr, link);
}

HRESULT QORTyxUniversalLinkFactory::Create(const QORListPtrQORIPLMComponent& path, QORIPLMComponent* instance,
                                           QORBaseUnknown* object, QORITyxUniversalLink*& link)
{
    // The instance goes before the object, which keeps the order from the outermost component down
    // to the target.
    return Creator::Create(Describe(path, {instance, object}), link, nullptr, nullptr, nullptr);
}
