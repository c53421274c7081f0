#include "varnholt/links/services/ApplicativeAdapters.h"

#include "varnholt/naming/services/QORITyxLinkSynchroStamp.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/object/Registration.h"

QOR_ANSWERS(QORTyxFunctionAdapter, QORITyxFunction);
QOR_ANSWERS(QORTyxFunctionCallAdapter, QORITyxFunctionCall);
QOR_ANSWERS(QORTyxFunctionCallFactoryAdapter, QORITyxFunctionCallFactory);
QOR_ANSWERS(QORTyxProxyAdapter, QORITyxProxy);
QOR_ANSWERS(QORTyxProxyFactoryAdapter, QORITyxProxyFactory);
QOR_ANSWERS(QORTyxProxySpecificationsAdapter, QORITyxProxySpecifications);

HRESULT QORTyxFunctionCallAdapter::GetSynchroStamp(QORILinkableObject* staticTarget, QORQuvAny& version,
                                                   QORQuvAny& stamp)
{
    int updateStamp = 0;
    const HRESULT result = GetUpdateStamp(staticTarget, updateStamp);
    QOR_RETURN_IF_FAILED(result);
    version = QORQuvAny::FromOctet(QORITyxLinkSynchroStamp::SynchroStampVersion_Compatibility);
    stamp = updateStamp;
    return result;
}

HRESULT QORTyxProxyAdapter::GetProxyValue(QORITyxFunction*, QORBaseUnknown_var& value)
{
    value = this;
    return S_OK;
}

HRESULT QORTyxProxyAdapter::GetProxyValue(QORITyxFunction*, QORITyxProxySpecifications*, QORBaseUnknown_var& value)
{
    value = this;
    return S_OK;
}

HRESULT QORTyxProxyAdapter::GetComponent(QORIPLMComponent*& component) const
{
    return m_component.QueryObjectInSession(QORIPLMComponent::ClassId(), reinterpret_cast<void**>(&component));
}
