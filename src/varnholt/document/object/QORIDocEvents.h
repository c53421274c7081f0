#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

/// Marks a document that wants to be listed in the context of an undo or a redo.
class QORIDocEvents : public QORBaseUnknown {
    QOR_INTERFACE(QORIDocEvents, QORBaseUnknown);
};
QOR_HANDLE(QORIDocEvents);
