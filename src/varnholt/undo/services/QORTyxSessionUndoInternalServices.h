#pragma once

#include "varnholt/document/session/QORTyxSessionContext.h"
#include "varnholt/undo/manager/QORIModelUndoRedoManager.h"
#include "varnholt/undo/services/QORTyxUndoRedoLifeCycleManager.h"

class QOREModelUndoRedoManager;

/// The session service behind the undo facade: the facade's operations, and those that only the library needs.
class QORTyxSessionUndoInternalServices : public QORTyxSessionService, public QORTyxUndoRedoLifeCycleManager {
public:
    using QORTyxSessionService::QORTyxSessionService;

    /// Without a session, or without session undo, both do nothing and answer S_OK.
    [[nodiscard]] static HRESULT StartSessionUndo();
    [[nodiscard]] static HRESULT EndSessionUndo();

    /// Makes the session and the manager when needed.
    static QOREModelUndoRedoManager& GetSessionUndoObject();
    /// Null without a session.
    static QOREModelUndoRedoManager* FindSessionUndoObject();
    /// Null also without session undo.
    static QOREModelUndoRedoManager* FindRunningManager();

    /// E_ACCESSDENIED without a session or without session undo. A controller becomes the static one.
    [[nodiscard]] static HRESULT GetUndoRedoClient(QOREventSubscriber* subscriber, const char* name,
                                                   QORIModelUndoRedoManager_var& manager);
    [[nodiscard]] static HRESULT GetUndoRedoClient(QORTyxUndoRedoController* controller, const char* name,
                                                   QORIModelUndoRedoManager_var& manager);
};
