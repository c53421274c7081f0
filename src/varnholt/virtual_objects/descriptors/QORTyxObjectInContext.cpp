/*
 * Binds a descriptor that has passed its own validity check to an object, and answers path,
 * target, root and comparison by forwarding to it. The creation overloads funnel into the one that
 * takes a descriptor, which is where the check is made and the object is built. Results and output
 * conventions are therefore the descriptor's own, except where a method here adds a case.
 */
#include "varnholt/virtual_objects/descriptors/QORTyxObjectInContext.h"

#include "varnholt/platform/object/Registration.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"

QOR_DEFINE_CLASS(QORTyxObjectInContext);

QORTyxObjectInContext::QORTyxObjectInContext(PLMITyxVirtualObjectDescriptor_var descriptor)
    : m_descriptor(std::move(descriptor))
{
}

HRESULT QORTyxObjectInContext::CreateObjectInContext(const PLMITyxVirtualObjectDescriptor_var& descriptor,
                                                     QORTyxObjectInContext*& object)
{
    // The output must come in null, so a pointer that the caller still holds is not overwritten.
    if (object || !descriptor)
        return E_INVALIDARG;
    QOR_RETURN_IF_FAILED(descriptor->CheckValidity());
    // The handle is kept, not a copy of the descriptor: a later change made through the caller's
    // handle shows here too, and is not checked again.
    object = new QORTyxObjectInContext(descriptor);
    return S_OK;
}

HRESULT QORTyxObjectInContext::CreateObjectInContext(const QORListPtr<QORIPLMComponent>& path,
                                                     QORIPLMComponent* repInstance, QORBaseUnknown* target,
                                                     QORTyxObjectInContext*& object)
{
    const auto descriptor = QORMakeRef<PLMTyxVirtualObjectDescriptorImpl>();
    // A part that its setter refuses ends the creation with that setter's result, before the check
    // of the whole, and `object` stays as it was.
    QOR_RETURN_IF_FAILED(descriptor->SetPathOfInstances(path));
    QOR_RETURN_IF_FAILED(descriptor->SetInstanceOfRepresentation(repInstance));
    QOR_RETURN_IF_FAILED(descriptor->SetTarget(target));
    return CreateObjectInContext(descriptor, object);
}

HRESULT QORTyxObjectInContext::CreateObjectInContext(const QORListPtr<QORIPLMComponent>& path,
                                                     QORIPLMComponent* repInstance, QORBaseUnknown* target,
                                                     QORTyxObjectInContext_var& object)
{
    if (object)
        return E_INVALIDARG;
    // Starts null because the raw-pointer overload refuses anything else. On failure it is still
    // null, so `object` then ends up empty.
    QORTyxObjectInContext* made = nullptr;
    const HRESULT result = CreateObjectInContext(path, repInstance, target, made);
    object = QORTyxObjectInContext_var::Adopt(made);
    return result;
}

HRESULT QORTyxObjectInContext::GetPathOfFirstInstances(QORListPtr<QORIPLMComponent>& path) const
{
    return m_descriptor->GetPathOfInstances(path);
}

HRESULT QORTyxObjectInContext::GetRepInstance(QORIPLMComponent*& instance) const
{
    return m_descriptor->GetInstanceOfRepresentation(instance);
}

HRESULT QORTyxObjectInContext::GetTarget(void** target, const IID& interfaceId) const
{
    return m_descriptor->GetTarget(target, interfaceId);
}

HRESULT QORTyxObjectInContext::GetRoot(QORIPLMComponent*& root) const
{
    // Without instances `root` is left untouched. S_FALSE passes SUCCEEDED, so a caller must
    // compare with S_OK before using `root`.
    return m_descriptor->GetKind().HasInstances() ? m_descriptor->GetRootReference(root) : S_FALSE;
}

HRESULT QORTyxObjectInContext::Compare(const QORTyxObjectInContext* other) const
{
    return other ? m_descriptor->Compare(other->m_descriptor) : E_INVALIDARG;
}

bool QORTyxObjectInContext::IsNull() const
{
    // `m_descriptor` is not null here: the constructor is private, and its one call comes after
    // the null check.
    return PLMTyxVirtualObjectDescriptorImpl::Of(m_descriptor)->ComputeIsNull();
}
