#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

/// Leads from a document to the editor that an application has opened on it.
class QORIEditor : public QORBaseUnknown {
    QOR_INTERFACE(QORIEditor, QORBaseUnknown);

public:
    /// No reference is added; null when there is none.
    virtual QORBaseUnknown* GetEditor() = 0;
};
QOR_HANDLE(QORIEditor);
QOR_TIE(QORIEditor, GetEditor);
