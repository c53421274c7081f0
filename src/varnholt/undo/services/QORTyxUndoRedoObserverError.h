#pragma once

#include "varnholt/platform/errors/QORError.h"

/// Thrown when an undo observer has failed. Its parameters: the report's number, the event, the failures, the model
/// observers and the view observers.
class QORTyxUndoRedoObserverError : public QORError {
    QOR_ERROR_CLASS(QORTyxUndoRedoObserverError, QORError);
};
