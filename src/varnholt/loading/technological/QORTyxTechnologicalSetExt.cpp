#include "varnholt/loading/technological/QORTyxTechnologicalSetExt.h"

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/streams/representations/QORTyxRepRefSessionService.h"

QOR_DEFINE_CLASS(QORTyxTechnologicalSetExt);
QOR_ANSWERS(QORTyxTechnologicalSetExt, QORITyxTechnologicalSet, QORITyxContainerBaseTechnoSet);

QORTyxTechnologicalSetExt::QORTyxTechnologicalSetExt(QORDocument& document, QORUnicodeString setId)
    : m_TechnologicalDoc(&document)
    , m_setId(std::move(setId))
{
}

HRESULT QORTyxTechnologicalSetExt::SetRole(const QORUnicodeString& role)
{
    return Wrapper().SetRole(role, false);
}

HRESULT QORTyxTechnologicalSetExt::GetRole(QORUnicodeString& role)
{
    return Wrapper().GetRole(role);
}

HRESULT QORTyxTechnologicalSetExt::GetContainerType(QORUnicodeString& lateType)
{
    return Wrapper().GetSetContainerType(m_setId, lateType);
}

HRESULT QORTyxTechnologicalSetExt::GetContainer(QORIContainer*& container)
{
    return Wrapper().GetSetContainer(m_setId, container, true);
}

HRESULT QORTyxTechnologicalSetExt::GetTechnologicalStreamDescriptor(QORITyxTechnologicalStreamDescriptor*& descriptor)
{
    descriptor = QORITyxTechnologicalStreamDescriptor_var(m_TechnologicalDoc).Detach();
    return descriptor ? S_OK : E_NOINTERFACE;
}

HRESULT QORTyxTechnologicalSetExt::QueryComponent(const IID& interfaceId, void** component)
{
    QORRef<QORIComponent> found;
    QOR_RETURN_IF_FAILED(GetComponent(found.Out()));
    return found->QueryInterface(interfaceId, component);
}

HRESULT QORTyxTechnologicalSetExt::GetComponent(QORIComponent*& opComponent)
{
    QOR_ASSERT_TEXT(!opComponent, "opComponent==NULL");  // an empty output: the caller's contract
    QORBaseUnknown_var repRef;
    // None found leaves it null, which is answered below.
    static_cast<void>(QORTyxRepRefSessionService().GetRepRefForDocument(*m_TechnologicalDoc, repRef.Out()));

    QORIComponent_var component = repRef;
    if (QORComponentId id; !component || FAILED(QORComponentId::Get(component.Get(), id)) || !id)
        return E_FAIL;
    opComponent = component.Detach();
    return S_OK;
}
