/*
 * Finds the undo manager through the session's private data and guards access to it by whether
 * session undo is running. FindRunningManager is the common gate: starting and ending count as
 * done when it gives null, whereas asking for a client is then denied. The two free functions at
 * the end forward to the static ones and add a check of the caller's argument.
 */
#include "varnholt/undo/services/QORTyxSessionUndoInternalServices.h"

#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/undo/QORTyxUndoRedoController.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"

QOREModelUndoRedoManager& QORTyxSessionUndoInternalServices::GetSessionUndoObject()
{
    // GetRef makes the session data when there is none, whereas Get below can answer null. Use the
    // Find form where a mere question must not bring a session into being.
    return QORTyxSessionPrivateData::GetRef().GetSessionUndo();
}

QOREModelUndoRedoManager* QORTyxSessionUndoInternalServices::FindSessionUndoObject()
{
    QORTyxSessionPrivateData* const data = QORTyxSessionPrivateData::Get();
    return data ? &data->GetSessionUndo() : nullptr;
}

QOREModelUndoRedoManager* QORTyxSessionUndoInternalServices::FindRunningManager()
{
    // The switch is tested first, so without session undo the session is not even looked up.
    return QORSessionUndoRunning ? FindSessionUndoObject() : nullptr;
}

HRESULT QORTyxSessionUndoInternalServices::StartSessionUndo()
{
    QOREModelUndoRedoManager* const manager = FindRunningManager();
    return manager ? manager->StartSessionUndo() : S_OK;
}

HRESULT QORTyxSessionUndoInternalServices::EndSessionUndo()
{
    QOREModelUndoRedoManager* const manager = FindRunningManager();
    return manager ? manager->EndSessionUndo() : S_OK;
}

HRESULT QORTyxSessionUndoInternalServices::GetUndoRedoClient(QOREventSubscriber*, const char*,
                                                             QORIModelUndoRedoManager_var& manager)
{
    // Assigned before the test, so a denied caller is left with a null manager and not with the
    // one it held before.
    manager = FindRunningManager();
    return manager ? S_OK : E_ACCESSDENIED;
}

HRESULT QORTyxSessionUndoInternalServices::GetUndoRedoClient(QORTyxUndoRedoController* controller, const char*,
                                                             QORIModelUndoRedoManager_var& manager)
{
    manager = FindRunningManager();
    if (!manager)
        return E_ACCESSDENIED;
    // Set only once a manager is found: a denied request leaves the earlier static controller in
    // place. Special steps turn to this controller when their start is refused.
    SetStaticController(controller);
    return S_OK;
}

[[nodiscard]] HRESULT GetUndoRedoClient(QOREventSubscriber* subscriber, const char* name,
                                        QORIModelUndoRedoManager_var& manager)
{
    QOR_RETURN_IF_FAILED(QORTyxSessionUndoInternalServices::GetUndoRedoClient(subscriber, name, manager));
    // Checked after the call, so a null argument goes unnoticed when access is denied, and is
    // asserted only when a manager was given.
    QOR_ASSERT_TEXT(subscriber, "iSubscriber || iController");
    return S_OK;
}

[[nodiscard]] HRESULT GetUndoRedoClient(QORTyxUndoRedoController* controller, const char* name,
                                        QORIModelUndoRedoManager_var& manager)
{
    QOR_RETURN_IF_FAILED(QORTyxSessionUndoInternalServices::GetUndoRedoClient(controller, name, manager));
    QOR_ASSERT_TEXT(controller, "iSubscriber || iController");
    return S_OK;
}
