#pragma once

#include "varnholt/platform/undo/QORWixSessionRecorder.h"
#include "varnholt/undo/recording/QORTyxUndoRedoMemento.h"

class QORTyxUndoRedoObserver;

/// Records the modifications of a subscribed observer's own data.
class QORTyxObserverRecorder : public QORWixSessionRecorder {
public:
    explicit QORTyxObserverRecorder(QORTyxUndoRedoObserver* observer);

    /// Initialises the recorder again.
    void UpdateInternals(QORTyxUndoRedoObserver* observer);
    void SetRecordModeFromUndoMode(TyxUndoRedoMode mode, TyxHandlingMode handling);

    using QORWixSessionRecorder::RecordMemento;
};
