#include "varnholt/storage/open_save/QORTyxStreamDescriptorOpenMediator.h"

#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/platform/errors/Assertions.h"

namespace {

QORRef<QORIDocId> s_DocId;
QORRef<QORTyxDocumentSD> s_SD;

}  // namespace

void QORTyxStreamDescriptorOpenMediator::BeginOpen(QORTyxDocumentSD* descriptor, QORIDocId* documentId)
{
    QOR_ASSERT(!s_DocId && !s_SD);
    s_DocId = documentId;
    s_SD = descriptor;
}

void QORTyxStreamDescriptorOpenMediator::EndOpen()
{
    s_DocId.Reset();
    s_SD.Reset();
}

HRESULT QORTyxStreamDescriptorOpenMediator::AttachOpenedDocument(QORIDocId* documentId, QORDocument* document)
{
    if (!s_SD)
        return S_FALSE;
    if (!QORComCmp(documentId, s_DocId.Get()))
        return E_INVALIDARG;
    return s_SD->AttachOpenedDocument(document);
}
