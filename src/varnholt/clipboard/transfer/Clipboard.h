#pragma once

#include "varnholt/clipboard/transfer/QORFormat.h"
#include "varnholt/platform/events/QORCallbackManager.h"

class IDataObject;
class QORDocument;

/// The session's clipboard, or its drag: the sender of their two events.
class QORCLE : public QORCallbackManager {
    QOR_CLASS(QORCLE, QORCallbackManager);

public:
    static const char* GetEmptyClipEvent();
    static const char* IsModifiedEvent();
    void DispatchIsEmpty();
    void DispatchIsModified();

    /// The formats on offer, as they were last read.
    QORListPtrQORFormat GetFormats() const { return m_available; }
    const QORListPtrQORFormat& __CompatKavGetFormats() const { return m_available; }

protected:
    QORListPtrQORFormat m_available;
};

/// How many times the clipboard or the drag was opened, and how many at the last close.
extern int Num_Copy_Formats;
extern int Num_Copy_Formats_Old;

// To copy: open, set each object, close. What was on the system clipboard can be pasted until something replaces it.

void QOROpenClipboard();
/// Neither flushes the system clipboard nor forgets the formats on offer.
void QOROpenClipboardOle();
/// Opens the clipboard when it is closed. The format may be null.
void QORSetClipboard(QORBaseUnknown* object, QORFormat* format);
void QORCloseClipboard();

/// The last object of that format: the very one that was set while the clipboard is this process's, else one made from
/// the system's data. The clipboard keeps the reference, until its next use. Null when there is none.
QORBaseUnknown* QORGetClipboard(const QORFormat* format);
QORListPtrQORFormat QORGetClipboardFormats();
QORCLE* QORGetObjectClipboard();

/// The document from which the objects on the clipboard come.
void QORSetSourceDocument(QORDocument* document);
QORDocument* QORGetSourceDocument();
bool QORClipIsDocSource(const QORDocument* document);

// A drag works the same way, but its caller carries the data object from QORGetSystemDrag to QORSetSystemDrag.

void QOROpenDrag();
void QORSetDrag(QORBaseUnknown* object, QORFormat* format);
/// 1 when a data object was made over the dragged objects, 0 when nothing is dragged.
int QORCloseDrag(std::uint32_t dropEffect = 0);
/// No reference is added.
IDataObject* QORGetSystemDrag();
/// 0 when the drag holds another data object, else 1. Null drops it.
int QORSetSystemDrag(IDataObject* data);
QORBaseUnknown* QORGetDrag(const QORFormat* format);
QORListPtrQORFormat QORGetDragFormats();
QORCLE* QORGetObjectDrag();
/// The system's identifier of the format last taken from this process's own drag; else 0.
std::uint16_t QORGetLastDragDataFormat();

/// Starts watching the system clipboard. Gives 1 more than the changes seen, or 0 without a running application.
int IsSessionClipViewerLaunched();

namespace varnholt {

/// At the end of a session: drops the clipboard and the drag, and closes every format session.
void EndClipboardSession();

}  // namespace varnholt
