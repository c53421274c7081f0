/*
 * Binds a recorder to an observer that the manager knows, then joins the current transaction.
 * Construction and later re-initialisation share one path, so a recorder can be turned to another
 * observer.
 */
#include "varnholt/undo/recording/QORTyxObserverRecorder.h"

#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/services/QORTyxSessionUndoInternalServices.h"
#include "varnholt/undo/services/SessionUndoErrorManager.h"

QORTyxObserverRecorder::QORTyxObserverRecorder(QORTyxUndoRedoObserver* observer)
    : QORWixSessionRecorder(TYX_R_OBSERVER)
{
    UpdateInternals(observer);
}

void QORTyxObserverRecorder::UpdateInternals(QORTyxUndoRedoObserver* observer)
{
    // Cleared first, so that an early return below leaves nothing of the previous observer behind.
    m_transaction = nullptr;
    m_mode = TyxRecordMode::Undefined;
    m_recordedObject.Reset();

    const QOREModelUndoRedoManager* const manager = QORTyxSessionUndoInternalServices::FindSessionUndoObject();
    // The observer is dereferenced only after the manager has found it; `type` merely receives the
    // second half of that answer.
    if (TyxObserverType type; !manager || !manager->FindObserver(observer, type))
        return;
    m_recordedObject = observer;
    if (observer->IsNull()) {
        m_mode = TyxRecordMode::NotReady;
        return;
    }

    // Special steps deny or allow observers by the bit of the fourth kind of recorder.
    JoinCurrentTransaction(TYX_R_SPECIALVRIM);
    // The denial is only logged here, and the mode stays as it was set.
    if (m_mode == TyxRecordMode::ALLDISABLEDBYSTEPHANDLER) {
        UndoErrorManager().LogSessionUndoMCStack(
            SessionUndoWarning::ObserverRecorderDenied,
            "TYX_R_OBSERVER Recorder is initialized with mode ALLDISABLEDBYSTEPHANDLER",
            varnholt::DescribeObserver(observer));
    }
}

void QORTyxObserverRecorder::SetRecordModeFromUndoMode(TyxUndoRedoMode mode, TyxHandlingMode handling)
{
    SetRecordMode(ToWixUndoRedoMode(mode), handling);
}
