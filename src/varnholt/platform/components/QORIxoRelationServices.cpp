#include "varnholt/platform/components/QORIxoRelationServices.h"

#include "varnholt/platform/components/ComponentData.h"
#include "varnholt/platform/components/QORIZogLinkServicesProvider.h"

using varnholt::ComponentData;
using varnholt::ComponentProperties;

namespace {

[[nodiscard]] HRESULT PushToEachElement(const QORComponentId& path, const std::vector<QORUnicodeString>& texts,
                                        QORUnicodeString ComponentProperties::*property)
{
    if (!path || std::ssize(texts) != path.GetElementaryPathDepth())
        return E_INVALIDARG;

    auto text = texts.begin();
    for (QORIxoEntity* element : path.GetUsage()->Elements()) {
        if (!element->Data().IsInSession() && !text->IsNull())
            element->Data().properties.*property = *text;
        ++text;
    }
    return S_OK;
}

}  // namespace

HRESULT QORIxoRelationServices::PushFunctionalName(const QORComponentId& component, const QORUnicodeString& name)
{
    QORUnicodeString known;
    QOR_RETURN_IF_FAILED(component.HasFunctionalName(known));
    if (!known.IsNull())
        return known == name ? S_OK : E_FAIL;

    if (ComponentData& data = *ComponentData::Of(component); !data.IsInSession())
        data.properties.functionalName = name;
    return S_OK;
}

HRESULT QORIxoRelationServices::PushIdByAttr(const QORComponentId& path, const std::vector<QORUnicodeString>& ids)
{
    return PushToEachElement(path, ids, &ComponentProperties::identificationByAttributes);
}

HRESULT QORIxoRelationServices::PushAliasStream(const QORComponentId& path,
                                                const std::vector<QORUnicodeString>& aliases)
{
    return PushToEachElement(path, aliases, &ComponentProperties::alias);
}

QORUnicodeString QORPLMAliasServiceForSRMarshalling::GetComponentIdentificationByAttr(const QORComponentId& component)
{
    return varnholt::ProductStructure::GetProperties(component).identificationByAttributes;
}

HRESULT QORIxoSessionToolsForLinks::RestoreLinksInSession(const QORListValQORComponentId& components)
{
    const QORIZogLinkServicesProvider_var provider = varnholt::GetLinkServicesProvider();
    if (!provider)
        return S_FALSE;

    HRESULT result = S_OK;
    for (const QORComponentId& component : components) {
        if (const HRESULT retrieved = provider->RetrieveInternalLinks(component); FAILED(retrieved) && result == S_OK)
            result = retrieved;
    }
    return result;
}
