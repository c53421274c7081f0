#include "varnholt/storage/properties/QORTyxPropertyServices.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/services/QORTyxDocServices.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

#include <string>

namespace {

constexpr char kUserPropertiesSet[] = "QORUserProperties";

QORStorageProperty* StoragePropertyOf(QORDocument* document, bool create = true)
{
    QORDocumentPrivateData* data = document ? document->GetPrivateData() : nullptr;
    return data ? data->GetStorageProperty(create) : nullptr;
}

/// The closing tags are odd, but readers of stored files look for them as they are.
std::string Tagged(const std::string& tag, const std::string& value)
{
    return "<" + tag + ">" + value + "/<" + tag + ">";
}

std::string DescribeRunningLevel()
{
    QORLevelInfo level;
    const int st = QORGetZYREXLevelInfo(level);
    QOR_ASSERT(st == QORLibSuccess);
    return Tagged("Version", std::to_string(level.version)) + Tagged("Release", std::to_string(level.release))
           + Tagged("ServicePack", std::to_string(level.servicePack)) + Tagged("BuildDate", level.buildDate)
           + Tagged("HotFix", std::to_string(level.hotFix));
}

template <class... Integers>
std::int64_t IntegerOrZero(const CORBAAny& value)
{
    return (... + std::int64_t{value.Get<Integers>() ? *value.Get<Integers>() : Integers{}});
}

int ReadDocumentState(QORDocument* document, const QORUnicodeString& key, int highest)
{
    const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(document, false);
    if (!summary)
        return -1;
    const std::int64_t state =
        IntegerOrZero<std::int16_t, std::uint16_t, std::int32_t, std::uint32_t>(summary->get_property_value(key));
    return state >= 0 && state <= highest ? static_cast<int>(state) : 0;
}

}  // namespace

HRESULT QORTyxPropertyServices::ComputesLastSaveVersionPropertyValue(QORUnicodeString& text)
{
    static const std::string level = DescribeRunningLevel();
    text = level;
    return S_OK;
}

HRESULT QORTyxPropertyServices::CreatePropertySet(QORDocument* document, const QORUnicodeString& name,
                                                  QORIProperty_var& set)
{
    set.Reset();
    QORStorageProperty* property = StoragePropertyOf(document);
    return property ? property->CreatePropertySet(name, set) : E_FAIL;
}

HRESULT QORTyxPropertyServices::CreatePropertySet(QORIContainer* container, const QORUnicodeString& name,
                                                  QORIProperty_var& set)
{
    set.Reset();
    const QORIStorageProperty_var property = container;
    return property ? property->CreatePropertySet(name, set) : E_FAIL;
}

HRESULT QORTyxPropertyServices::GetPropertySet(QORDocument* document, const QORUnicodeString& name,
                                               QORIProperty_var& set)
{
    set.Reset();
    QORStorageProperty* property = StoragePropertyOf(document);
    return property ? property->GetPropertySet(name, set) : E_FAIL;
}

HRESULT QORTyxPropertyServices::GetPropertySet(QORIContainer* container, const QORUnicodeString& name,
                                               QORIProperty_var& set)
{
    set.Reset();
    const QORIStorageProperty_var property = container;
    return property ? property->GetPropertySet(name, set) : E_FAIL;
}

HRESULT QORTyxPropertyServices::ListPropertySets(QORDocument* document, QORListValQORUnicodeString& names,
                                                 QORListValQORIProperty_var& sets)
{
    sets.RemoveAll();
    QORStorageProperty* property = StoragePropertyOf(document);
    if (!property)
        return E_FAIL;
    QORListValQORBaseUnknown_var objects;
    const HRESULT result = property->ListPropertySets(names, objects);
    sets.AppendAll(objects);
    return result;
}

QORIProperty_var QORTyxPropertyServices::RetrieveQORSummaryInformation(QORDocument* document, bool readOnly)
{
    QORIProperty_var summary;
    QORStorageProperty* property = StoragePropertyOf(document, !readOnly);
    if (property && FAILED(property->GetPropertySet(tyx_cst().QORSummaryInformation, summary)) && !readOnly)
        static_cast<void>(property->CreatePropertySet(tyx_cst().QORSummaryInformation, summary));  // null if not
    return summary;
}

HRESULT QORTyxDocPropertyServices::GetValue(QORIDocId* id, const QORUnicodeString& name, QORUnicodeString& value)
{
    if (!id)
        return E_FAIL;
    QORRef<QORIProperty> set;
    QOR_RETURN_IF_FAILED(QORGetDocumentPropertySet(id, kUserPropertiesSet, &set.Out()));

    const CORBAAny stored = set ? set->get_property_value(name) : CORBAAny();
    const auto* text = stored.Get<QORUnicodeString>();
    if (!text)
        return E_FAIL;
    value = *text;
    return S_OK;
}

HRESULT QORTyxDocPropertyServices::SetValue(QORDocument* document, const QORUnicodeString& name,
                                            const QORUnicodeString& value)
{
    QORIProperty_var set;
    if (FAILED(QORTyxPropertyServices::GetPropertySet(document, kUserPropertiesSet, set)))
        QOR_RETURN_IF_FAILED(QORTyxPropertyServices::CreatePropertySet(document, kUserPropertiesSet, set));
    set->define_property(name, CORBAAny(value));
    return S_OK;
}

int QORTyxGetDerivedFromCollaborativeDocumentState(QORDocument* document)
{
    constexpr int kHighestState = 2;
    return ReadDocumentState(document, tyx_cst().DerivedFromCollaborative, kHighestState);
}

int QORTyxGetGubINZilDocumentState(QORDocument* document)
{
    constexpr int kHighestState = 3;
    return ReadDocumentState(document, tyx_cst().ZYREXGubINZil, kHighestState);
}
