#include "varnholt/streams/older_generation/AuthoringFromUrl.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

HRESULT varnholt::InitAuthoringFromUrl(const QORTyxComponentStreamsAccess& access,
                                       const QORTyxLoadableDataUniqueKey& key, const QORUnicodeString& lateType,
                                       const QORUnicodeString& persistencyType, const QORHovUrl& url)
{
    const QORTyxStreamDescriptorObjectImpl* const master = access.GetGlobalMasterSD();
    if (!master)
        return access.InitForCreation(key, lateType, persistencyType, url, nullptr);
    if (!key.MatchFormatAndRole(QORTyxLoadableDataUniqueKey::Authoring()) || key != master->GetKey()
        || lateType != master->GetLateType()
        || (!persistencyType.IsEmpty() && persistencyType != master->GetPersistencyType()))
        return E_FAIL;

    QORUnicodeString mode;
    const bool unloaded = SUCCEEDED(access.GetCurrentLoadingMode(mode)) && mode == tyx_cst().PLM_Mode;
    if (!unloaded && FAILED(access.SwitchToLoadingMode(tyx_cst().PLM_Mode))) {
        QORTyxErrorContext(access.GetComponentId())
            .LogTyxError("ERR_TYX_0501", "QORDVSaveLoadError", QORErrorType::Error);
        return E_INVALIDARG;
    }
    return access.InitAuthoringDocument(url, nullptr);
}
