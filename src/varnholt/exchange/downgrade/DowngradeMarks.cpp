#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/exchange/downgrade/QORTyxComponentDownwardServices.h"
#include "varnholt/exchange/downgrade/QORTyxDownwardContext.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/storage/properties/QORIStorageProperty.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"

#include <algorithm>

using Services = QORTyxComponentDownwardServices;
using PrivateServices = QORTyxPrivateComponentDnwdServices;

namespace {

constexpr const char* kCheck = "ZilToGubDowngraded";
constexpr const char* kMode = "ZilToGubDowngradMode";
constexpr const char* kMinimalVersion = "MinimalVersionToRead";
constexpr std::string_view kReleasePrefix = "ZYREXV";

/// The releases that each version of the product had.
struct Releases {
    int version;
    int first;
    int last;
};
constexpr Releases kReleasesOfVersion[] = {{5, 1, 99}, {6, 101, 999}};

QORIProperty_var SummaryToWrite(QORDocument* document)
{
    return document ? QORTyxPropertyServices::RetrieveQORSummaryInformation(document, false) : nullptr;
}

[[nodiscard]] HRESULT FindSummary(QORDocument& document, QORIProperty_var& summary)
{
    const QORIStorageProperty_var storage = document.GetDocumentDescriptor();
    if (!storage)
        return E_FAIL;
    QOR_RETURN_IF_FAILED(storage->GetPropertySet(tyx_cst().QORSummaryInformation, summary));
    return summary ? S_OK : E_FAIL;  // a set of that name that is no property set
}

void WriteText(QORIProperty& summary, const QORUnicodeString& name, const QORUnicodeString& text)
{
    summary.define_property(name, CORBAAny(text));
}

bool ReadText(QORIProperty& summary, const QORUnicodeString& name, QORUnicodeString& text)
{
    const CORBAAny value = summary.get_property_value(name);
    const QORUnicodeString* stored = value.Get<QORUnicodeString>();
    if (stored)
        text = *stored;
    return stored;
}

bool ReadTextOrLog(QORIProperty& summary, const QORUnicodeString& name, QORUnicodeString& text)
{
    if (ReadText(summary, name, text))
        return true;
    QORSysLogAbend("Something else than a string stored QORSummaryInformation-" + name);
    return false;
}

}  // namespace

HRESULT PrivateServices::MarkDocAsZilToGubDowngraded(QORDocument* document, DowngradedUsing::CheckList check,
                                                     QORTyxDowngradeMode mode, const QORUnicodeString& release)
{
    using enum QORTyxDowngradeMode;
    const QORIProperty_var summary = SummaryToWrite(document);
    if (!summary)
        return E_UNEXPECTED;
    if (mode == Unchanged && !summary->is_property_defined(kMode))
        return E_FAIL;
    if (mode != Unchanged && mode != AsSpec && mode != AsResult) {
        QORSysLogAbend("[TYX] unknown downgrade mode");
        return E_INVALIDARG;
    }

    WriteText(*summary, kCheck, check == DowngradedUsing::CheckList::CatalogCheck ? "CatalogCheck" : "NoCheck");
    summary->delete_property(tyx_cst().IterationChecker);
    if (mode != Unchanged)
        WriteText(*summary, kMode, mode == AsSpec ? "asSpec" : "asResult");
    WriteText(*summary, kMinimalVersion, release);
    return S_OK;
}

HRESULT PrivateServices::MarkDocAsZilToZilDowngraded(QORDocument* document, const QORUnicodeString& originLevel,
                                                     const QORUnicodeString& minimalVersion)
{
    const QORIProperty_var summary = SummaryToWrite(document);
    if (!summary)
        return E_FAIL;
    WriteText(*summary, tyx_cst().DownwardOriginLevel, originLevel);
    WriteText(*summary, kMinimalVersion, minimalVersion);
    return S_OK;
}

HRESULT PrivateServices::MarkForRunningDowngrade(QORDocument& document)
{
    QORTyxDowngradeMode mode = QORTyxDowngradeMode::Unchanged;
    QORUnicodeString release;
    if (QORTyxDownwardContext::isZilToGubDownwardRunning(mode, release))
        return MarkDocAsZilToGubDowngraded(&document, DowngradedUsing::CheckList::NoCheck, mode, release);
    if (QORUnicodeString origin; QORTyxDownwardContext::isZilToZilDownwardRunning(origin, release))
        return MarkDocAsZilToZilDowngraded(&document, origin, release);
    return S_OK;
}

HRESULT PrivateServices::ClearZilToZilDowngradedFlag(QORDocument* document)
{
    const QORIProperty_var summary = SummaryToWrite(document);
    if (!summary)
        return E_FAIL;
    summary->delete_property(tyx_cst().DownwardOriginLevel);
    summary->delete_property(kMinimalVersion);
    return S_OK;
}

HRESULT Services::IsDocumentMarkedAsZilToGubDowngraded(QORDocument& document, std::uint8_t& marked,
                                                       QORUnicodeString& check, QORUnicodeString& minimalVersion,
                                                       QORUnicodeString& mode)
{
    marked = 0;
    check = minimalVersion = mode = {};
    QORIProperty_var summary;
    QOR_RETURN_IF_FAILED(FindSummary(document, summary));
    if (!summary->is_property_defined(kCheck))
        return S_FALSE;
    marked = 1;

    const bool hasCheck = ReadText(*summary, kCheck, check);
    const bool hasVersion = ReadText(*summary, kMinimalVersion, minimalVersion);
    const bool hasMode = ReadText(*summary, kMode, mode);
    return YesOrNo(hasCheck && hasVersion && hasMode);
}

bool Services::IsDocumentMarkedAsZilToZilDowngraded(QORDocument& document, QORUnicodeString& minimalVersion,
                                                    QORUnicodeString& originLevel)
{
    minimalVersion = originLevel = {};
    QORIProperty_var summary;
    return SUCCEEDED(FindSummary(document, summary)) && summary->is_property_defined(tyx_cst().DownwardOriginLevel)
           && summary->is_property_defined(kMinimalVersion) && ReadTextOrLog(*summary, kMinimalVersion, minimalVersion)
           && ReadTextOrLog(*summary, tyx_cst().DownwardOriginLevel, originLevel) && !minimalVersion.IsEmpty();
}

HRESULT Services::GetVersionReleaseFromString(const QORUnicodeString& text, int& version, int& release)
{
    version = release = 0;
    if (!text.StartsWith(kReleasePrefix))
        return E_INVALIDARG;
    constexpr int kVersionPosition = static_cast<int>(kReleasePrefix.size());
    version = text.SubString(kVersionPosition, 1).ToInt().value_or(0);
    const auto releases = std::ranges::find(kReleasesOfVersion, version, &Releases::version);
    if (releases == std::ranges::end(kReleasesOfVersion))
        return E_INVALIDARG;
    const std::optional<int> number = text.SubString(kVersionPosition + 2).ToInt();
    if (!number)
        return E_INVALIDARG;
    release = *number;
    return release >= releases->first && release <= releases->last ? S_OK : E_FAIL;
}

QORUnicodeString Services::VersionReleaseToString(int version, int release)
{
    return kReleasePrefix + QORUnicodeString::FromNumber(version) + "R" + QORUnicodeString::FromNumber(release);
}

HRESULT Services::GetSessionDownwardMode(DowngradeRunning::Action& mode)
{
    mode =
        QORTyxIsDwcActive() ? QORTyxSessionPrivateData::GetRef().GetDowngradeAction() : DowngradeRunning::Action::None;
    return S_OK;
}
