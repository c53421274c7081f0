#include "varnholt/platform/components/QORComponentIdBuilder.h"

#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/components/SpaceData.h"
#include "varnholt/platform/identifiers/QORIAdpPLMIdentificator.h"

HRESULT QORComponentIdBuilder::GetComponentIdFromListOfQORIPLMComponent(const QORListPtr<QORIPLMComponent>& components,
                                                                        QORComponentId& path)
{
    return QORComponentId::FindFromObjects({components.begin(), components.end()}, path);
}

HRESULT QORComponentIdBuilder::GetComponentIdFromListOfAdpIdentificator(
    const QORProxySpace& space, const QORListPtr<QORIAdpPLMIdentificator>& identificators, QORComponentId& path)
{
    path = {};
    QORListValQORPLMID parts;
    for (const QORIAdpPLMIdentificator* identificator : identificators)
        QOR_RETURN_IF_FAILED(QORPLMID::GetPLMIDFromAdpIdentificator(identificator, parts.Items().emplace_back()));

    QORPLMID identifier;
    QOR_RETURN_IF_FAILED(identifier.DefineComplex(parts));
    return space.Search_ByPhysicalIdentity(identifier, path, QORPLMQueryFilter::All) == S_OK ? S_OK : E_FAIL;
}

HRESULT QORComponentIdBuilder::GetMinorInSessionFromListOfAdpIdentificator(
    const QORProxySpace& space, const QORListPtr<QORIAdpPLMIdentificator>& identificators, QORComponentId& path)
{
    QOR_RETURN_IF_FAILED(GetComponentIdFromListOfAdpIdentificator(space, identificators, path));
    path = varnholt::ThroughLoadedMinorVersions(path);
    if (!path.IsLoaded())
        path = {};
    return path ? S_OK : E_FAIL;
}
