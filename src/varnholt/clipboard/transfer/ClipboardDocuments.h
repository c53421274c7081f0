#pragma once

#include "varnholt/platform/collections/QORQuvIter.h"
#include "varnholt/platform/object/QORHandle.h"

class QORDocument;
class QORFormat;
QOR_HANDLE(QORIContainer);

// A copy puts its objects in clipboard documents, one for each format, which the application makes and names
// "ccp_dummy<number>_Format_<format name>". They leave the session with the document that they were copied from.

/// Registers a clipboard document, once, and locks it. Call it while the clipboard or the drag is open.
void QORTyxSetSourceDocument(QORDocument* clipboardDocument, QORDocument* source);

/// Null for a document that is not registered.
QORDocument* QORTyxGetSourceDocument(const QORDocument* clipboardDocument);
bool QORTyxIsSourceDocument(const QORDocument* document);

QORQuvIter<QORDocument*> QORTyxGetAllClipboards();
/// Null when no clipboard document has that format.
QORDocument* QORTyxGetClipboard(const QORFormat* format);

/// Forgets a document that is being removed, and tells whether it was a registered clipboard document.
bool QORTyxRemoveClipboardDocument(QORDocument* document);

/// Whether the container lies in a document of the type "QORSpecClip".
bool IsClipboard(const QORIContainer_var& container);
