/*
 * Gives access to one set of test hooks, made on first use, behind checks of the test environment.
 * The two getters assert that environment, while Find tests it and may answer null, so ordinary
 * code goes through Find or Asks.
 */
#include "varnholt/base/diagnostics/QORTyxTestHooks.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/platform/system/SoftwareLevel.h"

QORTyxTestHooksStruct& QORTyxTestHooksStruct::Get()
{
    QOR_ASSERT(quv_env().PESK_GWIN_IN && quv_env().GWIN_LOG_NAME && QORDevelopmentStage());
    return GetWithoutQORDevelopmentStage();
}

QORTyxTestHooksStruct& QORTyxTestHooksStruct::GetWithoutQORDevelopmentStage()
{
    QOR_ASSERT(quv_env().PESK_GWIN_IN && quv_env().GWIN_LOG_NAME);
    static QORTyxTestHooksStruct hooks;
    return hooks;
}

const QORTyxTestHooksStruct* QORTyxTestHooksStruct::Find()
{
    return quv_env().IsTestHarnessRunning() ? &GetWithoutQORDevelopmentStage() : nullptr;
}

bool QORTyxTestHooksStruct::Asks(std::function<bool()> QORTyxTestHooksStruct::*hook)
{
    const QORTyxTestHooksStruct* hooks = Find();
    // The order matters: calling an empty std::function throws, so an uninstalled hook must answer
    // false before the call.
    return hooks && hooks->*hook && (hooks->*hook)();
}
