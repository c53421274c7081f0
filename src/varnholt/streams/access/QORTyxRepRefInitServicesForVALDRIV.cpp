#include "varnholt/streams/access/QORTyxRepRefInitServicesForVALDRIV.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/exchange/downgrade/QORTyxComponentDownwardServices.h"
#include "varnholt/exchange/downgrade/QORTyxDownwardContext.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/platform/vault/QORHovUrl.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"

namespace {

using Downward = QORTyxComponentDownwardServices;
using Services = QORTyxRepRefInitServicesForVALDRIV;

constexpr int kNewerGeneration = 6;
constexpr int kFirstPivotRelease = 214;

bool HasPivots(const QORUnicodeString& lateType)
{
    return lateType == tyx_cst().QORPart || lateType == tyx_cst().QORShape || lateType == tyx_cst().fea;
}

}  // namespace

HRESULT Services::InitPivotRepRef(const QORComponentId& component, const QORQuvKeyValueBlock& parameters)
{
    const std::optional<QORUnicodeString> pivotLevel = parameters.Get("PivotSoftLevel").GetText();
    const std::optional<QORUnicodeString> lateType = parameters.Get("Latetype").GetText();
    if (!QORTyxVariables::DownwardCompatibilityActivated() || !component || !pivotLevel || !lateType
        || !HasPivots(*lateType))
        return E_INVALIDARG;

    int version = 0;
    int release = 0;
    if (FAILED(Downward::GetVersionReleaseFromString(*pivotLevel, version, release)) || version != kNewerGeneration)
        return E_INVALIDARG;
    QORLevelInfo running;
    if (QORGetZYREXLevelInfo(running) != QORLibSuccess)
        return E_FAIL;
    if (release < kFirstPivotRelease || release >= running.release)
        return E_INVALIDARG;

    const auto downgrade = QORTyxDownwardContext::CreateZilToZilRunningHandler(
        Downward::VersionReleaseToString(kNewerGeneration, running.release), *pivotLevel);
    return QORTyxComponentStreamsAccess(component).InitForCreation(*lateType, QORHovUrl(), nullptr);
}

HRESULT Services::InitPivotRepRef(const QORBaseUnknown* repRef, const QORQuvKeyValueBlock& parameters)
{
    QORComponentId component;
    static_cast<void>(QORComponentId::Get(repRef, component));  // null for none, which the call refuses
    return InitPivotRepRef(component, parameters);
}

bool Services::isDocumentDowngraded(const QORDocument& document)
{
    QORUnicodeString minimalVersion, originLevel;
    return isDocumentDowngraded(document, minimalVersion, originLevel);
}

bool Services::isDocumentDowngraded(const QORDocument& document, QORUnicodeString& minimalVersion,
                                    QORUnicodeString& originLevel)
{
    return Downward::IsDocumentMarkedAsZilToZilDowngraded(const_cast<QORDocument&>(document), minimalVersion,
                                                          originLevel);
}
