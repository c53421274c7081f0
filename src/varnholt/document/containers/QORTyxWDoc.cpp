#include "varnholt/document/containers/QORTyxWDoc.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"

using Flag = QORDocumentPrivateData::Flag;

namespace {

QORDocumentPrivateData& DataOf(const QORDocument& document)
{
    QOR_ASSERT_TEXT(document.GetPrivateData(), "&_PrivateData");
    return *document.GetPrivateData();
}

}  // namespace

QORTyxWDoc::QORTyxWDoc(const QORDocument& document)
    : m_document(document)
{
    DataOf(document);
}

const QORUnicodeString& QORTyxWDoc::GetDocLinkableId() const
{
    return DataOf(m_document).GetIdentifierKey();
}

const _SEQUENCE_octet& QORTyxWDoc::GetDocLinkableName() const
{
    return DataOf(m_document).GetDocIdSequence();
}

QORTyxDocumentSD* QORTyxWDoc::GetDocumentSD(const QORDocument* document)
{
    const QORDocumentPrivateData* data = document ? document->GetPrivateData() : nullptr;
    return data ? data->GetStreamDescriptor() : nullptr;
}

QORBaseUnknown* QORTyxWDoc::GetDocumentSDAsBU(const QORDocument* document)
{
    return GetDocumentSD(document);
}

HRESULT QORTyxWDoc::IsThereASDAssociateWithThisDocument(const QORDocument* document)
{
    return GetDocumentSD(document) ? S_OK : E_FAIL;
}

std::unique_ptr<QORHovURLConnection> QORTyxWDoc::GetURLConnection() const
{
    if (QORTyxDocumentSD* descriptor = GetDocumentSD(&m_document))
        return descriptor->GetURLConnection();
    const QORDocumentPrivateData* data = m_document.GetPrivateData();
    return data ? data->GetURLConnection() : nullptr;
}

HRESULT QORTyxWDoc::PlugURLConnection(const QORHovURLConnection& connection)
{
    if (QORTyxDocumentSD* descriptor = GetDocumentSD(&m_document))
        return descriptor->SetCurrentSDStreamAccess(connection);
    QORDocumentPrivateData* data = m_document.GetPrivateData();
    return data ? data->PlugURLConnection(connection) : E_FAIL;
}

HRESULT QORTyxWDoc::UnPlugURLConnection(bool release)
{
    if (QORTyxDocumentSD* descriptor = GetDocumentSD(&m_document))
        return descriptor->UnPlugURLConnection(release);
    QORDocumentPrivateData* data = m_document.GetPrivateData();
    return data ? data->UnplugURLConnection(release) : E_FAIL;
}

bool QORTyxWDoc::IsACatalog() const
{
    return DataOf(m_document).Has(Flag::Catalog);
}

void QORTyxWDoc::SetAsUnderRemove()
{
    DataOf(m_document).Set(Flag::MarkedUnderRemove);
}

bool QORTyxWDoc::IsUnderRemove() const
{
    return DataOf(m_document).Has(Flag::MarkedUnderRemove);
}

std::unique_ptr<QORHovURLConnection> QORTyxWDocStreamAccess::GetURLConnection() const
{
    return QORTyxWDoc(m_document).GetURLConnection();
}
