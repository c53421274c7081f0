#include "varnholt/loading/switch_engine/QORTyxSwitchOperation.h"

#include "varnholt/base/diagnostics/QORTyxTestHooks.h"
#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/platform/system/Environment.h"

QORTyxSwitchOperation::QORTyxSwitchOperation(const QORTyxComponentStreamsAccess& access,
                                             const QORUnicodeString& sourceMode, const QORUnicodeString& targetMode)
    : QORZogSwitchOperation(access.GetRepRef(), sourceMode, targetMode)
    , m_access(access)
{
}

void QORTyxSwitchOperation::LogError(HRESULT code, const char* key, QORRuzIncidentGroup* incidents)
{
    QORTyxErrorContext(GetComponentId())
        .LogSwitchError(code, *this, incidents, key, kCatalog, QORErrorType::Critical, s_reverting);
}

void QORTyxSwitchOperation::LogWarning(HRESULT code, const char* key, const char* catalog)
{
    QORTyxErrorContext(GetComponentId())
        .LogSwitchError(code, *this, nullptr, key, catalog, QORErrorType::Warning, s_reverting);
}

void QORTyxSwitchOperation::LogTestWarning(bool QORTyxTestHooksStruct::*flag, const char* key)
{
    const QORTyxTestHooksStruct* const hooks = QORTyxTestHooksStruct::Find();
    if (hooks && hooks->*flag && std::string_view(quv_env().GWIN_LOG_NAME) == "QORIxoiRevertOnSwitchError_TST")
        LogWarning(S_FALSE, key);
}

void QORTyxSwitchOperation::CompleteError(const char* key)
{
    // An operation that holds no error of its switch has no diagnostic to add to.
    static_cast<void>(QORTyxErrorContext(GetComponentId()).UpdateSwitchError(*this, key, kCatalog));
}
