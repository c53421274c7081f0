#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

/// Marks a container that keeps an undo log of its own, for use while session undo is switched off.
class QORIUndoTransaction : public QORBaseUnknown {
    QOR_INTERFACE(QORIUndoTransaction, QORBaseUnknown);
};
QOR_HANDLE(QORIUndoTransaction);
