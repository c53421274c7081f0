/*
 * Sends errors and warnings through one helper, so that they differ only in their level letter,
 * and hands out one shared manager.
 */
#include "varnholt/platform/undo/WixSessionUndoErrorManager.h"

#include "varnholt/platform/errors/Log.h"

namespace {

void Log(char level, TyxSessionUndoErrorKind kind, int number, const char* text)
{
    // A null text drops the colon too: "kind 2, number 5".
    logerr(level, "WIXUNDO") << "kind " << static_cast<int>(kind) << ", number " << number << (text ? ": " : "")
                             << (text ? text : "");
}

}  // namespace

void WixSessionUndoErrorManager::RaiseError(TyxSessionUndoErrorKind kind, int number, const char* text)
{
    Log('E', kind, number, text);
}

void WixSessionUndoErrorManager::RaiseWarning(TyxSessionUndoErrorKind kind, int number, const char* text)
{
    Log('W', kind, number, text);
}

WixSessionUndoErrorManager& WixUndoErrorManager()
{
    static WixSessionUndoErrorManager manager;
    return manager;
}
