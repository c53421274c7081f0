/*
 * Makes a change of a link's stamp undoable. The factory copies the stamp when it is made, so it
 * has to be made before the change; BuildMemento later packs that copy with the document and the
 * link's id. Undo and Redo then run the same swap.
 */
#include "varnholt/links/objects/QORTyxLinkSynchroMemento.h"

#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/platform/object/Registration.h"

QOR_DEFINE_CLASS(QORTyxLinkSynchroMemento);

QORTyxLinkSynchroMemento::QORTyxLinkSynchroMemento(std::uint8_t flags, QORDocument& document, unsigned linkId,
                                                   QORTyxSynchroStamp stamp)
    : QORTyxUndoRedoMemento(flags)
    , m_document(&document)
    , m_linkId(linkId)
    , m_stamp(std::move(stamp))
{
    // A document without one is found again only through its pointer.
    static_cast<void>(document.GetDocId(&m_documentId.Out()));
}

QORTyxLinkSynchroMemento::~QORTyxLinkSynchroMemento() = default;

// Tries the kept pointer first and the document id second, then looks the link up by its id. When
// either is not found, the kept stamp is left untouched.
HRESULT QORTyxLinkSynchroMemento::Swap()
{
    // The document may have been saved under another name since, or unloaded and read again.
    QORDocument* document = QORSysDynamicCast<QORDocument>(m_document.Lock().Get());
    if (!document || document->IsNull()) {
        document = nullptr;
        if (m_documentId)
            // Checked below.
            static_cast<void>(QORDocumentServices::GetDocumentInSession(m_documentId.Get(), document));
    }
    QORTyxLinkInterface* const link = document ? QORTyxLinkFactory::GetLinkInDocument(m_linkId, *document) : nullptr;
    if (!link)
        return E_UNEXPECTED;
    // With A kept and B on the link, Undo sets A and keeps B, and Redo then sets B and keeps A.
    link->SetSynchroStamp(std::exchange(m_stamp, link->GetSynchroStamp()));
    return S_OK;
}

QORTyxLinkSynchroMementoFactory::QORTyxLinkSynchroMementoFactory(const QORTyxLinkInterface& link, std::uint8_t flags)
    : QORTyxUndoRedoMementoFactory(flags)
    , m_link(link)
    , m_stamp(link.GetSynchroStamp())
{
}

HRESULT QORTyxLinkSynchroMementoFactory::BuildMemento(QORTyxUndoRedoMemento*& memento) const
{
    // The link is held by reference, so it must still exist here.
    memento = new QORTyxLinkSynchroMemento(GetAllFlags(), m_link.GetFactory().GetDocument(), m_link.GetId(), m_stamp);
    return S_OK;
}
