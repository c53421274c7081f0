#include "varnholt/naming/locating/CatalogWhiteList.h"

#include "varnholt/platform/settings/QORSettingRepository.h"
#include "varnholt/platform/text/Json.h"

using varnholt::JsonValue;

namespace {

using Texts = std::vector<QORUnicodeString>;

constexpr const char* kCatalogsSetting = "IgnoredCatalogArray";
constexpr const char* kFiltersSetting = "FilterLevelArray";

struct Lists {
    Texts catalogs;
    Texts filters;  ///< Empty, or one for each catalog.
};

QORSettingRepository* Repository()
{
    return QORSettingRepository::GetRepository("Spekhold");
}

/// S_FALSE when the settings have no list of catalogs.
[[nodiscard]] HRESULT ReadLists(Lists& lists)
{
    const QORSettingRepository* repository = Repository();
    if (!repository)
        return E_UNEXPECTED;
    const bool present = repository->ReadSetting(kCatalogsSetting, lists.catalogs) >= 0;
    repository->ReadSetting(kFiltersSetting, lists.filters);
    return lists.filters.empty() || lists.filters.size() == lists.catalogs.size() ? YesOrNo(present) : E_UNEXPECTED;
}

bool IsCatalogName(const QORUnicodeString& name)
{
    constexpr std::string_view kEnding = ".qorfct";
    return name.View().size() > kEnding.size() && name.Lowered().EndsWith(kEnding);
}

/// Appends a scalar, or the one scalar of an array.
bool AppendText(const JsonValue& value, Texts& texts)
{
    using enum JsonValue::Kind;
    const bool single = value.GetKind() == Array && value.GetElements().size() == 1;
    const JsonValue& scalar = single ? value.GetElements().front() : value;
    if (scalar.GetKind() == Null || scalar.GetKind() == Array || scalar.GetKind() == Object)
        return false;
    texts.emplace_back(scalar.GetText());
    return true;
}

bool ExtractLists(const JsonValue& json, Lists& lists)
{
    const bool hasFilters = json.GetKind() == JsonValue::Kind::Object;
    if (!hasFilters && json.GetKind() != JsonValue::Kind::Array)
        return AppendText(json, lists.catalogs);

    lists.catalogs.assign(json.GetNames().begin(), json.GetNames().end());
    for (const JsonValue& element : json.GetElements())
        if (!AppendText(element, hasFilters ? lists.filters : lists.catalogs))
            return false;
    return true;
}

}  // namespace

HRESULT QORZerkReadCatalogWhiteListSettings(QORCatalogWhiteList* whiteList)
{
    static QORCatalogWhiteList* remembered = nullptr;
    if (!remembered)
        remembered = whiteList;
    if (!remembered)
        return E_POINTER;
    if (whiteList && whiteList != remembered)
        return E_INVALIDARG;

    Lists lists;
    const HRESULT result = ReadLists(lists);
    QOR_RETURN_IF_FAILED(result);

    remembered->RemoveAll();
    for (std::size_t i = 0; i < lists.catalogs.size(); ++i) {
        const QORUnicodeString filter = lists.filters.empty() ? varnholt::kStandardFilter : lists.filters[i];
        if (IsCatalogName(lists.catalogs[i])
            && (filter == varnholt::kStandardFilter || filter == varnholt::kJorvelFilter))
            remembered->Insert(lists.catalogs[i], filter);
    }
    return result;
}

HRESULT QORDbgDumpCatalogSettingsAsJSON(QORUnicodeString& json)
{
    Lists lists;
    if (const HRESULT result = ReadLists(lists); result != S_OK)
        return result == S_FALSE ? E_FAIL : result;

    JsonValue value = lists.filters.empty() ? JsonValue::MakeArray() : JsonValue::MakeObject();
    for (std::size_t i = 0; i < lists.catalogs.size(); ++i) {
        if (lists.filters.empty())
            value.Append(JsonValue::MakeText(lists.catalogs[i]));
        else
            value.SetMember(lists.catalogs[i], JsonValue::MakeText(lists.filters[i]));
    }
    json = value.Write();
    return S_OK;
}

HRESULT QORDbgCreateCatalogSettingsFromJSON(const QORUnicodeString& json)
{
    QORSettingRepository* repository = Repository();
    if (!repository)
        return E_UNEXPECTED;

    JsonValue value;
    QOR_RETURN_IF_FAILED(JsonValue::Parse(json, value));
    Lists lists;
    if (!ExtractLists(value, lists))
        return E_FAIL;
    if (repository->IsLocked(kCatalogsSetting))
        return E_INVALIDARG;

    // Without filters the former ones go too: they would be paired with other catalogs.
    const bool catalogsWritten = repository->WriteSetting(kCatalogsSetting, lists.catalogs) > 0;
    const bool filtersWritten = repository->WriteSetting(kFiltersSetting, lists.filters) == std::ssize(lists.filters);
    if (!catalogsWritten || FAILED(repository->SaveRepository()))
        return E_INVALIDARG;
    return filtersWritten ? S_OK : E_FAIL;
}
