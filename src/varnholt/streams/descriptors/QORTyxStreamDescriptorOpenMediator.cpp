#include "varnholt/streams/descriptors/QORTyxStreamDescriptorOpenMediator.h"

#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

namespace {

QORRef<QORIDocId> s_DocId;
QORRef<QORTyxStreamDescriptorObjectImpl> s_SD;

}  // namespace

void QORTyxStreamDescriptorOpenMediator::BeginOpen(QORTyxStreamDescriptorObjectImpl* descriptor, QORIDocId* documentId)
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
    return s_SD->AttachDocument(document, QORTyxStreamDescriptorObjectImpl::AttachMode::New);
}
