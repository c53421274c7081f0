/*
 * Ties a recorded modification to the stamps that tell how modified its document is.
 * SetDocumentData takes the stamps together with the document's two counters, and SwapData then
 * exchanges them with the present ones, so one memento can serve undo, redo and undo again. The
 * forms of Undo and Redo that take the general context only cast it and go on to the session
 * forms, which derived mementos override. The factory and the vector build and hold such mementos
 * through counted references.
 */
#include "varnholt/undo/recording/QORTyxUndoRedoMemento.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/undo/services/SessionUndoErrorManager.h"

#include <algorithm>
#include <cstdio>

QOR_DEFINE_CLASS(QORTyxUndoRedoMemento);

namespace {

constexpr HRESULT kNotMarshallable = MakeResult(0xFFFFFFFF);

}  // namespace

QORTyxUndoRedoMemento::QORTyxUndoRedoMemento(std::uint8_t flags)
    : QORWixUndoRedoMemento(flags)
{
}

QORTyxUndoRedoMemento::~QORTyxUndoRedoMemento() = default;

// The manager only ever plays back with a session context.

HRESULT QORTyxUndoRedoMemento::Redo(QORWixSessionUndoContext& context, WixUndoRedoErrorId& error)
{
    return Redo(static_cast<QORTyxSessionUndoContext&>(context), error);
}

HRESULT QORTyxUndoRedoMemento::Undo(QORWixSessionUndoContext& context, WixUndoRedoErrorId& error)
{
    return Undo(static_cast<QORTyxSessionUndoContext&>(context), error);
}

HRESULT QORTyxUndoRedoMemento::Redo(QORTyxSessionUndoContext&, TyxUndoRedoErrorId&)
{
    UnsetUndone();
    if (UndoErrorManager().IsDebugging(SessionUndoDebug::Record))
        std::fprintf(stderr, "REDO E_NOTIMPL : QORTyxMementoId{%d,%d}\t", GetTransactionNumber(), GetRecordNumber());
    return E_NOTIMPL;
}

HRESULT QORTyxUndoRedoMemento::Undo(QORTyxSessionUndoContext&, TyxUndoRedoErrorId&)
{
    SetUndone();
    if (UndoErrorManager().IsDebugging(SessionUndoDebug::Record))
        std::fprintf(stderr, "UNDO E_NOTIMPL : QORTyxMementoId{%d,%d}\t", GetTransactionNumber(), GetRecordNumber());
    return E_NOTIMPL;
}

HRESULT QORTyxUndoRedoMemento::Marshall(TyxUndoRedoErrorId&)
{
    return kNotMarshallable;
}

HRESULT QORTyxUndoRedoMemento::UnMarshall(TyxUndoRedoErrorId&)
{
    return kNotMarshallable;
}

void QORTyxUndoRedoMemento::SetDocumentData(const QORTyxUndoRedoData& data)
{
    // m_data.document is a bare pointer, and m_heldDocument is what keeps the document alive. With
    // KEZFIX2 defined nothing is held, so the document must then outlive each use of this memento.
    const bool holdsDocument = !varnholt::IsDefined<"KEZFIX2">();
    m_data = data;
    m_heldDocument = holdsDocument ? data.document : nullptr;
    const QORDocumentPrivateData* const privateData = data.document ? data.document->GetPrivateData() : nullptr;
    // A document without private data counts as 0 in both, the same as no document at all.
    m_saveCount = privateData ? privateData->GetSaveCount() : 0;
    m_lastingChangeCount = privateData ? privateData->GetLastingChangeCount() : 0;
}

HRESULT QORTyxUndoRedoMemento::SwapData(bool undo, QORWixSessionUndoContext&, WixUndoRedoErrorId& error)
{
    // Set ahead of every exit, so the E_FAIL below comes with TYXUNDO_NOERROR: callers must go by
    // the HRESULT.
    error = TYXUNDO_NOERROR;
    if (!m_data.document || !IsDirtyfying())
        return S_OK;
    // Call this before the memento's undone flag is flipped: an undo expects IsUndone to be false
    // still, and a redo expects it to be true.
    QOR_ASSERT_TEXT(undo != IsUndone(), "iUndo == (m_flags&TYX_MemUNDO_DONE ? FALSE : TRUE)");
    const QORDocumentPrivateData* const privateData = m_data.document->GetPrivateData();
    if (!privateData)
        return E_FAIL;

    QORTyxDocumentSD* const descriptor = privateData->GetStreamDescriptor();
    if (descriptor && descriptor->HasAuthoringFormat())
        descriptor->SwapSessionStamp(m_data.streamDescriptorStamp);

    // A stamp of 0 says "as in the file", which no longer holds once the document has been saved again, or changed
    // in a way that no undo takes back (the new name of a document that it points at, which its file does not hold).
    const bool savedSince = std::exchange(m_saveCount, privateData->GetSaveCount()) != privateData->GetSaveCount();
    // Kept apart from the test above. Joined to it with ||, this exchange would be skipped after a
    // save, and the old count would make the next swap see a change that was already dealt with.
    const bool changedForGood = std::exchange(m_lastingChangeCount, privateData->GetLastingChangeCount())
                                != privateData->GetLastingChangeCount();
    // Say the stamp 0 was taken at save count 1 and the document has been saved since, giving 2:
    // the document gets 1 instead of 0, and so does not pass for unchanged. A kept stamp of 5 is
    // given back as 5 in either case.
    const std::uint32_t stamp = m_data.updateStamp == 0 && (savedSince || changedForGood) ? 1 : m_data.updateStamp;
    return QORTyxDocUpdateStampServices::SwapUpdateStamp(m_data.document, stamp, m_data.updateStamp);
}

HRESULT QORTyxUndoRedoMementoFactory::BuildWixMemento(QORWixUndoRedoMemento*& memento) const
{
    // A reference to a base pointer cannot bind to a derived pointer, hence the local. It is
    // copied out on failure too, so with the default BuildMemento the caller gets null.
    QORTyxUndoRedoMemento* built = nullptr;
    const HRESULT result = BuildMemento(built);
    memento = built;
    return result;
}

HRESULT QORTyxUndoRedoMementoFactory::BuildMemento(QORTyxUndoRedoMemento*& memento) const
{
    memento = nullptr;
    return E_NOTIMPL;
}

QORTyxUndoRedoMemento* QORTyxUndoRedoMementoVector::GetElem(int index) const
{
    return index >= 0 && index < Size() ? m_mementos[index].Get() : nullptr;
}

void QORTyxUndoRedoMementoVector::SetElem(QORTyxUndoRedoMemento* memento, int index)
{
    if (index >= 0 && index < Size())
        m_mementos[index] = memento;
}

int QORTyxUndoRedoMementoVector::LocateElem(const QORTyxUndoRedoMemento* memento) const
{
    // Searching backwards, the distance left to rend is the index plus one. For {a, b, a} and a,
    // that is 3 - 1 = 2; when nothing is found the distance is 0, which gives -1.
    return static_cast<int>(m_mementos.rend() - std::find(m_mementos.rbegin(), m_mementos.rend(), memento)) - 1;
}

int QORTyxUndoRedoMementoVector::RemoveElem(const QORTyxUndoRedoMemento* memento)
{
    const auto found = std::find(m_mementos.begin(), m_mementos.end(), memento);
    if (found == m_mementos.end())
        return -1;
    const auto index = static_cast<int>(found - m_mementos.begin());
    // The mementos behind it move down by one, so indexes taken earlier for them no longer fit.
    m_mementos.erase(found);
    return index;
}

void QORTyxUndoRedoMementoVector::RemoveAll()
{
    while (!m_mementos.empty())
        m_mementos.pop_back();
}
