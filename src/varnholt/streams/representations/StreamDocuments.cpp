/*
 * Makes new documents inside a context of the undo engine, and opens files as documents of a
 * stream descriptor. A NewDocument starts its context when constructed and ends it when destroyed,
 * passing on whether Initialize succeeded, so initialisation has to happen within the object's
 * lifetime. Initialize keeps update stamps off while the document sets itself up, and turns a
 * thrown error into a log entry and E_FAIL.
 */
#include "varnholt/streams/representations/StreamDocuments.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/notifications/DocumentNotifications.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/document/session/QORSessionEventsExt.h"
#include "varnholt/document/session/QORTyxNameFolder.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/QORXHContext.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/storage/open_save/QORTyxDocumentPersistService.h"
#include "varnholt/streams/access/StreamOperations.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/undo/services/QORTyxUndoRedoLifeCycleManager.h"

namespace varnholt {

NewDocument::NewDocument(const QORUnicodeString& type)
{
    QORUnicodeString name;
    QORUnicodeString realType;
    static_cast<void>(QORTyxBuildNewDocumentName(type, name, &realType));  // always S_OK
    // The context has to be open before the document is created, so that the creation falls inside
    // it.
    const HRESULT started = QORTyxUndoRedoLifeCycleManager::StartDocumentContext(TYX_NEWCONTEXTDOC);
    QOR_ASSERT(SUCCEEDED(started));
    m_document = QORDocument::CreateDocument(realType.ConvertToChar(), name);
}

NewDocument::~NewDocument()
{
    // The document is still held here, as members are released after this body. Without a
    // successful Initialize the flag is false, and a failure to end the context is then tolerated.
    const HRESULT ended = QORTyxUndoRedoLifeCycleManager::EndDocumentContext(Get(), m_initialized, TYX_NEWCONTEXTDOC);
    QOR_ASSERT_TEXT(!m_initialized || SUCCEEDED(ended),
                    "SUCCEEDED(QORTyxUndoRedoLifeCycleManager::EndDocumentContext(*oNewDoc,ValidSessionUndoLog,"
                    "TYX_NEWCONTEXTDOC))");
}

bool NewDocument::CanBeInitialized() const
{
    // Initialize calls through this same handle without testing it, so this must be true before it
    // is called.
    return static_cast<bool>(QORInit_var(m_document));
}

HRESULT NewDocument::Initialize()
{
    QORDocument* const oNewDoc = m_document.Get();
    const HRESULT stampsOff = QORTyxDocUpdateStampServices::DeactivateUpdateStampStorage(oNewDoc);
    QOR_ASSERT(SUCCEEDED(stampsOff));
    // Set up before anything can fail, so stamps come back on after success and after an error
    // alike.
    const ScopeExit stampsOn([&] {
        if (!oNewDoc->IsNull()) {
            const HRESULT stampsOn = QORTyxDocUpdateStampServices::ActivateUpdateStampStorage(oNewDoc);
            QOR_ASSERT(SUCCEEDED(stampsOn));
        }
    });

    QORXHContext frame;
    // Run catches what Init or a receiver of the notification throws; either one leaves
    // m_initialized false.
    m_initialized = frame.Run([&] {
        QORInit_var(oNewDoc)->Init(true);
        SendDocumentEvent<QORInitializeDocumentNotification>(QORSessionEventsExt::EvtInitializeDocumentNotification(),
                                                             oNewDoc);
    });
    if (m_initialized)
        return S_OK;
    // An error without a message still gets a fixed text, so the log entry is not blank.
    const QORUnicodeString message = frame.GetError()->GetNLSMessage();
    QORTyxErrorContext().LogTyxError("ERR_TYX_1013", "QORDVSaveLoadError", QORErrorType::Critical,
                                     {.message = {message.IsEmpty() ? "#INVALID ERROR HANDLER ! #" : message}});
    return E_FAIL;
}

HRESULT OpenFileAsDocumentOf(QORTyxStreamDescriptorObjectImpl& sd, const QORHovURLConnection& connection)
{
    QORRef<QORIDocId> id;
    QOR_RETURN_IF_FAILED(sd.GetDocId(id));
    QORDocument* document = nullptr;
    const HRESULT opened = QORTyxDocumentPersistService().OpenDocumentFromComponentIdDocIdAndUrlConnection(
        document, sd.GetComponentId(), *id, connection);
    // A success code without a document is a failure as well, and must not reach the caller as
    // success.
    if (FAILED(opened) || !document) {
        static_cast<void>(sd.DetachDocument(false));  // never fails
        return FAILED(opened) ? opened : E_FAIL;
    }
    return AdoptOpenedDocument(sd, *document, true);
}

}  // namespace varnholt
