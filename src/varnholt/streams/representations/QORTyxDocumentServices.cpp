/*
 * Creates an empty document of a given type, attaches it to a stream descriptor and initialises it
 * there; when it cannot be initialised, it is detached again and removed.
 */
#include "varnholt/streams/representations/QORTyxDocumentServices.h"

#include "varnholt/document/object/DocumentTraces.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/exchange/downgrade/QORTyxComponentDownwardServices.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/representations/StreamDocuments.h"

HRESULT QORTyxDocumentServices::NewDocumentForSD(const QORUnicodeString& type, QORTyxStreamDescriptorObjectImpl& sd,
                                                 QORDocument*& document)
{
    document = nullptr;
    // An empty type is refused before anything is created, so there is nothing to undo here.
    if (type.IsEmpty())
        return E_FAIL;

    varnholt::NewDocument created(type);
    document = &created.Get();
    const HRESULT attached = sd.AttachDocument(document, QORTyxStreamDescriptorObjectImpl::AttachMode::New);
    QOR_ASSERT_TEXT(SUCCEEDED(attached), "SUCCEEDED(ioSD.AttachDocument(oNewDoc,TRUE))");
    if (created.CanBeInitialized()) {
        if (const HRESULT marked = QORTyxPrivateComponentDnwdServices::MarkForRunningDowngrade(*document);
            FAILED(marked)) {
            varnholt::TraceSession("Failed to mark Document for QORBack", document);
            return marked;
        }
        if (SUCCEEDED(created.Initialize()))
            return S_OK;
    }
    // Detaching comes before the removal, so that the descriptor does not go on holding a removed
    // document.
    static_cast<void>(sd.DetachDocument(true));  // never fails
    // The exchange clears the caller's pointer first; remove() then runs on the old one.
    std::exchange(document, nullptr)->remove();
    return E_FAIL;
}
