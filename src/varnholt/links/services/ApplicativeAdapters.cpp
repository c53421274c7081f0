/*
 * Implements the adapter operations that do more than answer E_NOTIMPL. A function call's synchro
 * stamp is derived from its update stamp, and a proxy hands itself out as its value. The scope
 * adapter first resolves its own component id through GetRepresentation, then either lists what
 * that representation points at or gives the id itself.
 */
#include "varnholt/links/services/ApplicativeAdapters.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/naming/services/QORITyxLinkSynchroStamp.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/relations/services/QORTyxRestrictedServicesForPLMCore2.h"

#include <ranges>

QOR_ANSWERS(QORTyxFunctionAdapter, QORITyxFunction);
QOR_ANSWERS(QORTyxFunctionCallAdapter, QORITyxFunctionCall);
QOR_ANSWERS(QORTyxFunctionCallFactoryAdapter, QORITyxFunctionCallFactory);
QOR_ANSWERS(QORTyxProxyAdapter, QORITyxProxy);
QOR_ANSWERS(QORTyxProxyFactoryAdapter, QORITyxProxyFactory);
QOR_ANSWERS(QORTyxProxySpecificationsAdapter, QORITyxProxySpecifications);
QOR_ANSWERS(QORTyxRepRefScopeBaseEntityAdapter, QORIPLMScopeBaseEntity);

// An application only has to override GetUpdateStamp to get a stamp here. When that fails, as the
// base version does with E_NOTIMPL, version and stamp are left untouched.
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
    // Looks in the session only and does not load the component. On success the caller has to
    // release it.
    return m_component.QueryObjectInSession(QORIPLMComponent::ClassId(), reinterpret_cast<void**>(&component));
}

HRESULT QORTyxRepRefScopeBaseEntityAdapter::GetRepresentation(QORComponentId& representation) const
{
    const HRESULT result = QORComponentId::Get(GetImpl(), representation);
    // A lookup that succeeds with an empty id is turned into E_FAIL, while a real failure keeps
    // its own code.
    if (FAILED(result) || !representation)
        return FAILED(result) ? result : E_FAIL;
    // A representation reference behind the adapter: the application's contract.
    QOR_ASSERT_TEXT(QORTyxLinkToolbox::GetObjectType(representation) == QORTyxLinkToolbox::Entity_RepReference,
                    "QORTyxLinkToolbox::GetObjectType (ComId) == QORTyxLinkToolbox::Entity_RepReference");
    return result;
}

HRESULT QORTyxRepRefScopeBaseEntityAdapter::GetPointedBaseEntities(QORListPtr<QORIPLMScopeBaseEntity>& entities)
{
    if (!entities.IsEmpty())
        return E_INVALIDARG;
    QORComponentId representation;
    QOR_RETURN_IF_FAILED(GetRepresentation(representation));

    // Results are collected apart, so the caller's list stays empty when the computation fails.
    QORListPtr<QORIPLMScopeBaseEntity> found;
    const HRESULT result = QORTyxRestrictedServicesForPLMCore2::ComputeScopesFromComponentId(representation, found);
    // Each entity found carries a reference, which either passes to the caller's list or is
    // released here on failure. Found as A, B, C, they are handed out as C, B, A; null entries are
    // dropped.
    for (QORIPLMScopeBaseEntity* entity : found | std::views::reverse) {
        if (SUCCEEDED(result) && entity)
            entities.Append(entity);
        else if (entity)
            entity->Release();
    }
    return result;
}

HRESULT QORTyxRepRefScopeBaseEntityAdapter::GetExposedScopeSubpart(QORListValQORComponentId& components)
{
    if (!components.IsEmpty())
        return E_INVALIDARG;
    QORComponentId representation;
    const HRESULT result = GetRepresentation(representation);
    // The list gets exactly one id, and nothing is appended on failure.
    if (SUCCEEDED(result))
        components.Append(representation);
    return result;
}
