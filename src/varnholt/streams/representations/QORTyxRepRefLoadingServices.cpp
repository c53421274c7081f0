/*
 * Sets up the streams of a representation reference when it is opened or created. On opening, the
 * given descriptors are added to the mediator with their late types settled, then secondary
 * formats are declared or the session's access kind is taken over, and last the loading mode is
 * set to PLM_Mode. On creation, the late type is checked if there is a URL, and the rest is left
 * to the streams access.
 */
#include "varnholt/streams/representations/QORTyxRepRefLoadingServices.h"

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxSessionCapability.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/platform/components/QORPLMSDProperties.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/collaborative/QORTyxCollaborativeStreamsManager.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorQualifiers.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"
#include "varnholt/streams/representations/QORTyxRepRefSecondaryFormats.h"

namespace {

using Access = QORTyxComponentStreamsAccess;
using Qualifiers = QORTyxStreamDescriptorQualifiers;

constexpr const char* kGenericForeignType = "NonZYREXDocument";
constexpr const char* kDefaultForeignType = "DefaultNonZYREXLateType";

void TraceTyping(const Access& access, const char* text, const Qualifiers& sd)
{
    if (QORTyxXmlTraces::IsActive()) {
        QORTyxXmlTraces::GetTyxXmlTracer("SDMetaTyping", varnholt::trace::kInfo, ComponentMessage(access.GetRepRef()))
            << text << sd.GetLateType() << " ---PersisType " << sd.GetPersistencyType() << EndXmlMessage;
    }
}

bool IsViewable(const QORComponentId& component)
{
    const QORPLMTypeH type = component.GetPLMType();
    return QORPLMTypeDescriptor::IsKindOf(type, "TrelmDECVmzViewable") == S_OK
           || QORPLMTypeDescriptor::IsKindOf(type, "VmzViewable") == S_OK;
}

// `sd` is a copy, so the late type tried on it below does not reach the caller's descriptor; the
// caller stores the returned one.
QORUnicodeString ChooseForeignLateType(const Access& access, Qualifiers sd)
{
    const QORUnicodeString type = sd.GetPersistencyType();
    if (type.IsEmpty())
        return kDefaultForeignType;
    // A type not in the dictionary is kept unless the check gives exactly E_FAIL. A declared type
    // falls back to the default, except vmz on a viewable component: there a declared "VMZ" would
    // come back in the constant's own spelling.
    if (!QORTyxSLDictionary::Get().IsDeclaredLateType(type)) {
        sd.GetDefinitionQualifiers().SetLateType(type);
        return access.CheckSDMetaTyping(sd) == E_FAIL ? kDefaultForeignType : type;
    }
    if (type.EqualsIgnoringCase(tyx_cst().vmz) && IsViewable(access.GetComponentId()))
        return tyx_cst().vmz;
    return kDefaultForeignType;
}

bool LacksLateType(const Qualifiers& sd)
{
    // An empty late type is tolerated for the Archive role alone, and only while streams on
    // entities are activated.
    return sd.GetLateType().IsEmpty()
           && !(sd.GetKey().GetRole() == tyx_cst().Archive && QORPLMSDProperties::IsStreamsOnEntityActivated());
}

/// A failure leaves the rep-ref in authoring access.
void TakeSessionAccessKind(const Access& access)
{
    int value = 0;
    HRESULT result = QORTyxSessionCapability::GetCapability(tyx_cst().TYX_AccessMode, value);
    const auto kind = static_cast<RepRefDataAccess>(value);
    // For Any and CollaborativeAccessWrite nothing is switched; `result` is still a success then,
    // so no error is traced.
    if (SUCCEEDED(result) && kind != RepRefDataAccess::Any && kind != RepRefDataAccess::CollaborativeAccessWrite)
        result = QORTyxCollaborativeStreamsManager(access.GetComponentId()).SwitchRepRefStreamsAccess(kind);
    if (FAILED(result) && QORTyxXmlTraces::IsActive()) {
        QORTyxXmlTraces::GetTyxXmlTracer("RepRefDataAccess", varnholt::trace::kError,
                                         ComponentMessage(access.GetRepRef()))
            << "InitForOpen---RepRefDataAccess init failed. rc = " << result << " ---dataAccess(default) : " << value
            << EndXmlMessage;
    }
}

}  // namespace

HRESULT QORTyxRepRefLoadingServices::InitLoadingStatusForOpenFactory(QORBaseUnknown* repRef,
                                                                     const QORQuvArray<Qualifiers>& sds,
                                                                     const QORComponentId& id)
{
    Access access(id, repRef);
    return InitLoadingStatusForOpen(access, sds, false);
}

HRESULT QORTyxRepRefLoadingServices::InitLoadingStatusForOpen(Access& access, const QORQuvArray<Qualifiers>& sds,
                                                              bool mediatorExists)
{
    // The mediator has to be there before the descriptors, as GetMediator() is used right below.
    if (!mediatorExists && access.CreateMediator() != S_OK)
        return E_FAIL;
    access.GetMediator()->GetSDs().reserve(sds.Items().size());
    // Each descriptor is taken by value because its late type may be replaced; `sds` keeps the
    // types it came with, and DeclareSecondaryFormatsAtOpen receives those.
    for (Qualifiers sd : sds) {
        // The adjustment has to come before the adding, so that the mediator gets the replaced
        // type and not the generic one.
        AdjustForeignLateTypeForOpen(access, sd);
        TraceTyping(access, "InitForOpen---LateType ", sd);
        QORRef<Access::SD> added;
        if (LacksLateType(sd) || FAILED(access.PrivAddStreamDescriptor(sd, added)))
            return E_FAIL;
    }

    // Secondary formats are declared here only without collaborative descriptors. With them, the
    // session's access kind applies, unless native access is forced, in which case neither is
    // done.
    if (!access.HasCollaborativeSDs()) {
        if (FAILED(QORTyxRepRefSecondaryFormats::DeclareSecondaryFormatsAtOpen(access, sds)))
            return E_FAIL;
    } else if (!QORTyxVariables::ForceLoadWithNativeAccess()) {
        TakeSessionAccessKind(access);
    }

    const HRESULT hr = access.SetCurrentLoadingMode(tyx_cst().PLM_Mode);
    QOR_ASSERT(SUCCEEDED(hr));
    access.CheckTypedRepRefRules();
    return hr;
}

void QORTyxRepRefLoadingServices::AdjustForeignLateTypeForOpen(Access& access, Qualifiers& sd)
{
    if (sd.GetLateType() != kGenericForeignType)
        return;
    sd.GetDefinitionQualifiers().SetLateType(ChooseForeignLateType(access, sd));
    TraceTyping(access, "InitForOpen---LateTypeHacked ", sd);
}

HRESULT QORTyxRepRefLoadingServices::InitLoadingStatusForCreationFactory(const QORComponentId& id,
                                                                         const QORUnicodeString& lateType,
                                                                         const QORHovUrl& url,
                                                                         QORRuzBepUrlUsageCtx* usage)
{
    // Without a URL the late type is not checked at all, so even an empty one goes on to
    // InitForCreation.
    if (!url.GetText().IsEmpty()) {
        if (lateType.IsEmpty())
            return E_INVALIDARG;
        if (!IsLateTypeAllowedForCreation(lateType))
            return E_NOTIMPL;
    }
    return Access(id).InitForCreation(lateType, url, usage);
}

bool QORTyxRepRefLoadingServices::IsLateTypeAllowedForCreation(const QORUnicodeString& lateType)
{
    if (lateType == tyx_cst().vmz || lateType == tyx_cst().fea || lateType == tyx_cst().model)
        return true;
    const QORUnicodeString test = quv_env().GWIN_LOG_NAME;
    // Under these two log names QORPart is accepted outright; under others it is judged by the
    // last line, like other types.
    if (lateType == tyx_cst().QORPart && (test == "QORTyxStandardTests_TST" || test == "QORTyxStandardTests_M1"))
        return true;
    // Only S_OK refuses, so a type is also allowed when the call fails.
    return QORTyxPrivatePersistServices::IsNonZYREXDocumentType(lateType) != S_OK;
}

HRESULT QORTyxRepRefLoadingServices::InitLoadingStatusForJDPPartImport(QORBaseUnknown* repRef,
                                                                       const QORUnicodeString& filePath)
{
    QORHovUrl url;
    if (FAILED(QORHovUrlUtils::FromNativeFilePathToUrl(filePath, url)))
        return E_FAIL;
    // This goes straight to InitForCreation, so QORPart does not pass through
    // IsLateTypeAllowedForCreation here.
    return Access(repRef).InitForCreation(tyx_cst().QORPart, url, nullptr);
}
