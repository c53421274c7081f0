/*
 * Implements two kinds of universal link and the introspectors that answer for such links. One
 * kind starts from a descriptor: `BindTarget` builds the virtual object and keeps it behind a
 * symbolic link in `m_bound`, which `Resolve` and `CreateTargetSolver` then read. The other kind
 * forwards its calls to a result it was given. The introspectors are extensions attached to the
 * link classes by name; they give back the descriptor that the link holds, a refusal, or a
 * descriptor worked out from the resolved target.
 */
#include "varnholt/links/universal/OlderUniversalLinks.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/universal/QORTyxUniversalLinkResult.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOServices.h"
#include "varnholt/virtual_objects/paths/QORPrivateServicesForVO.h"
#include "varnholt/virtual_objects/paths/VirtualObjectInterfaces.h"

using Descriptor = PLMTyxVirtualObjectDescriptorImpl;

QORTyxUniversalLinkDelayedInit::QORTyxUniversalLinkDelayedInit(PLMITyxVirtualObjectDescriptor_var descriptor,
                                                               const QORTyxVOUpdateFlavour& flavour)
    : m_descriptor(std::move(descriptor))
    , m_flavour(flavour)
{
    // The other methods use the descriptor without testing it, so a link must not be made with an
    // empty one.
    QOR_ASSERT_TEXT(m_descriptor, "!!m_vod");
}

// The path is the instances, then the representation instance, then the stored target, with absent
// parts left out. Instances A and B, a representation R and no target give A, B, R. The codes tell
// the failures apart: E_INVALIDARG for an empty path, E_NOTIMPL when no linkable object came out,
// E_FAIL when the object made reports itself null.
HRESULT QORTyxUniversalLinkDelayedInit::BuildVirtualObject(QORILinkableObject_var& object) const
{
    Descriptor::Path instances;
    QORRef<QORIPLMComponent> repInstance;
    // A failure leaves the path empty, which finds no object.
    static_cast<void>(m_descriptor->GetPathOfInstances(instances));
    if (m_descriptor->GetInstanceOfRepresentation(repInstance.Out()) == S_OK)
        instances.push_back(repInstance);
    QORListPtrQORBaseUnknown path;
    for (const QORRef<QORIPLMComponent>& instance : instances)
        path.Append(instance->GetImpl());
    if (QORBaseUnknown* target = Descriptor::Of(m_descriptor)->GetStoredTarget())
        path.Append(target);
    // This test must stay ahead of the builder lookup, which reads an element of the path.
    if (path.IsEmpty())
        return E_INVALIDARG;

    const QORITyxVOBuilder_var builder(path[1]);
    const QORIVOFactory_var factory = builder ? builder->GetVOFactory() : nullptr;
    QORBaseUnknown_var built;
    if (factory)
        // A failure leaves no object, answered below.
        static_cast<void>(factory->CreateVO(path, m_flavour, built.Out()));
    object = built;
    // In the E_FAIL case `object` is already filled, so the caller must go by the code and not by
    // the handle.
    return !object ? E_NOTIMPL : QORITyxVOLifeCycle_var(built) && built->IsNull() ? E_FAIL : S_OK;
}

HRESULT QORTyxUniversalLinkDelayedInit::BindTarget(QORILinkableObject*& target)
{
    // A failed build returns before anything is stored, so the next call tries again. After a
    // success, later calls reuse the same symbolic link.
    if (!m_bound.GetSymbolicLink()) {
        QORILinkableObject_var built;
        QOR_RETURN_IF_FAILED(BuildVirtualObject(built));
        QORSymbolicLink* const symbolicLink = QORSymbolicLink::create(*built);
        QOR_ASSERT_TEXT(symbolicLink, "CSL");
        static_cast<void>(m_bound.SetSymbolicLink(symbolicLink));  // always S_OK
    }
    // `Detach` passes a reference to the caller, who has to release it. E_FAIL means that the
    // symbolic link gives no linkable object at this moment.
    target = QORILinkableObject_var(m_bound.GetSymbolicLink()->GetPointedObject()).Detach();
    return target ? S_OK : E_FAIL;
}

HRESULT QORTyxUniversalLinkDelayedInit::Resolve(void** answer, const IID& interfaceId)
{
    if (!m_bound.GetSymbolicLink())
        return E_ACCESSDENIED;
    QORBaseUnknown_var object = m_bound.GetSymbolicLink()->GetPointedObject();
    // With absorption activated, a virtual object is answered by its snapshot, so the caller may
    // get another object than the one `BindTarget` gave.
    if (QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLO_Absorption) && QORIVO_var(object)) {
        QORListPtrQORBaseUnknown path;
        QORPrivateServicesForVO::GetListForVO(object.Get(), path);
        // A path that is no chain of instances keeps its virtual object.
        QORRef<QORILinkableObject> snapshot;
        if (const auto descriptor = Descriptor::FromList(path);
            descriptor && SUCCEEDED(descriptor->GetLinkableSnapshot(snapshot.Out(), true)))
            object = snapshot;
    }
    return object ? object->QueryInterface(interfaceId, answer) : E_FAIL;
}

HRESULT QORTyxUniversalLinkDelayedInit::CreateTargetSolver(QORLinkSolver_var& solver)
{
    // The target itself is not used: the call is there to fill `m_bound`, which the next step
    // dereferences. The local handle then lets the reference go.
    QORRef<QORILinkableObject> target;
    QOR_RETURN_IF_FAILED(BindTarget(target.Out()));
    solver = QORLinkSolver::CreateBinder(*m_bound.GetSymbolicLink(), true, false);
    return S_OK;
}

HRESULT QORTyxUniversalLinkDelayedInit::GetSplittedVODescriptors(PLMITyxVirtualObjectDescriptor_var& path,
                                                                 PLMITyxVirtualObjectDescriptor_var& context)
{
    return Descriptor::Of(m_descriptor)->GetSplittedVODescriptors(path, context);
}

HRESULT QORTyxUniversalLinkDelayedInit::GetAttributeTarget(QORBaseUnknown_var& target, QORISpecAttrAccess* attrAccess,
                                                           QORISpecAttrKey* attrKey)
{
    QOR_ASSERT(attrAccess && attrKey);  // the caller's contract
    // Works from the target stored in the descriptor, so no earlier bind is needed.
    const auto* const result = QORSysDynamicCast<QORTyxULRForPLO>(Descriptor::Of(m_descriptor)->GetStoredTarget());
    return result ? result->GetUnfoldResultTarget(QORBindParameters::GetInSessionBindParameters(), target) : E_FAIL;
}

HRESULT QORTyxUniversalLinkWithULR::Resolve(void** answer, const IID& interfaceId)
{
    // E_FAIL stands for a missing result, E_INVALIDARG for an `answer` that is null or already
    // points at something.
    if (!m_result || !answer || *answer)
        return m_result ? E_INVALIDARG : E_FAIL;
    QORBaseUnknown_var target;
    // Exactly S_OK is required, so another success code such as S_FALSE counts as not bound.
    const bool bound = m_result->Bind(QORBindParameters::GetInSessionBindParameters(), target) == S_OK && target;
    return bound && SUCCEEDED(target->QueryInterface(interfaceId, answer)) ? S_OK : E_FAIL;
}

HRESULT QORTyxUniversalLinkWithULR::GetAttributeTarget(QORBaseUnknown_var& target, QORISpecAttrAccess* access,
                                                       QORISpecAttrKey* key)
{
    QOR_ASSERT_TEXT(access && key, "AttrAccess && AttrKey");  // the caller's contract
    QORLinkSolver::ULRTargetType type = QORLinkSolver::ULRTargetType::None;
    return m_result ? m_result->GetResultTarget(target, nullptr, nullptr, type) : E_FAIL;
}

HRESULT QORTyxUniversalLinkWithULR::BindTarget(QORILinkableObject*& target)
{
    return m_result ? m_result->BindLinkable(QORBindParameters::GetInSessionBindParameters(), &target) : E_FAIL;
}

HRESULT QORTyxUniversalLinkWithULR::CreateTargetSolver(QORLinkSolver_var& solver)
{
    return solver || !m_result ? E_INVALIDARG : m_result->GetUniversalLinkResult(solver);
}

namespace {

class QORETyxULinkDelayedInitIntrospector : public QORITyxUniversalLinkIntrospector {
    QOR_CLASS(QORETyxULinkDelayedInitIntrospector, QORITyxUniversalLinkIntrospector);

public:
    [[nodiscard]] HRESULT GetVODescriptor(PLMITyxVirtualObjectDescriptor_var& descriptor) override
    {
        if (descriptor)
            return E_INVALIDARG;
        // The cast is used without a test and relies on the registration below, which attaches
        // this extension to that one class. Attached to another class, it would find no descriptor
        // to read.
        descriptor = QORSysDynamicCast<QORTyxUniversalLinkDelayedInit>(this)->GetDescriptor();
        return S_OK;
    }
};

/// The descriptor of a wrapped result could only be made by the older binding.
class QORETyxULinkWithULRIntrospector : public QORITyxUniversalLinkIntrospector {
    QOR_CLASS(QORETyxULinkWithULRIntrospector, QORITyxUniversalLinkIntrospector);

public:
    [[nodiscard]] HRESULT GetVODescriptor(PLMITyxVirtualObjectDescriptor_var& descriptor) override
    {
        return descriptor ? E_INVALIDARG : E_FAIL;
    }
};

class QORETyxULinkableIntrospector : public QORITyxUniversalLinkIntrospector {
    QOR_CLASS(QORETyxULinkableIntrospector, QORITyxUniversalLinkIntrospector);

public:
    [[nodiscard]] HRESULT GetVODescriptor(PLMITyxVirtualObjectDescriptor_var& descriptor) override
    {
        const QORITyxUniversalLink_var link(GetImpl());
        if (descriptor || !link)
            return descriptor ? E_INVALIDARG : E_NOINTERFACE;
        // The descriptor is derived from the object that the link resolves to, so a link that
        // cannot resolve hands on its own failure code.
        QORHandle<QORBaseUnknown> target;
        const HRESULT result = link->Resolve(target.Out(), QORBaseUnknown::ClassId());
        return target ? QORTyxVOServices::GetVODescriptor(target.Get(), descriptor, {}) : result;
    }
};

}  // namespace

QOR_ANSWERS(QORTyxUniversalLinkDelayedInit, QORITyxUniversalLink);
QOR_ANSWERS(QORTyxUniversalLinkWithULR, QORITyxUniversalLink);
QOR_ANSWERS(QORTyxUniversalLinkable, QORITyxUniversalLink);
// The string repeats the name of the extended class, so a rename has to change both.
QOR_DEFINE_EXTENSION(QORETyxULinkDelayedInitIntrospector, "QORTyxUniversalLinkDelayedInit", QORExtensionKind::Cache);
QOR_ANSWERS(QORETyxULinkDelayedInitIntrospector, QORITyxUniversalLinkIntrospector);
QOR_DEFINE_EXTENSION(QORETyxULinkWithULRIntrospector, "QORTyxUniversalLinkWithULR", QORExtensionKind::Data);
QOR_ANSWERS(QORETyxULinkWithULRIntrospector, QORITyxUniversalLinkIntrospector);
QOR_DEFINE_EXTENSION(QORETyxULinkableIntrospector, "QORTyxUniversalLinkable", QORExtensionKind::Cache);
QOR_ANSWERS(QORETyxULinkableIntrospector, QORITyxUniversalLinkIntrospector);
