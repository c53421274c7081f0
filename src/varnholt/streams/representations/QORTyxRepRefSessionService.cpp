/*
 * Goes both ways between rep-refs and documents: it makes a data document together with matching
 * SD properties, and it finds the rep-ref in session through the component id of a document's SD.
 * One stamp ties the two outputs of the first task, as it is put both into the property block and,
 * as part of the creation checker, into the summary information of the document.
 */
#include "varnholt/streams/representations/QORTyxRepRefSessionService.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/platform/collections/CORBAAny.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORPLMSDProperties.h"
#include "varnholt/storage/properties/QORIProperty.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorFormat.h"
#include "varnholt/streams/representations/StreamDocuments.h"
#include "varnholt/streams/saving/QORTyxStreamDescriptorSessionService.h"

namespace {

QORDocument* CreateDataDocument()
{
    varnholt::NewDocument created(tyx_cst().QORData);
    if (created.CanBeInitialized() && SUCCEEDED(created.Initialize()))
        return &created.Get();
    // A document that cannot be initialised is removed again, so the caller gets either an
    // initialised one or null.
    created.Get().remove();
    return nullptr;
}

}  // namespace

HRESULT QORTyxRepRefSessionService::CreateQORDataDocumentAndComputeSDProperties(QORPLMSDProperties& properties,
                                                                                QORDocument*& document)
{
    document = nullptr;
    // Descriptors keep their stamps as signed numbers; the checker writes the stamp unsigned.
    const std::uint32_t stamp = QORTyxStreamDescriptorSessionService::StaticComputeWs();
    // The two forms differ from 2147483648 upwards: the stamp 4294967295 is -1 in the block and
    // 4294967295 in the checker text.
    const int signedStamp = static_cast<int>(stamp);
    // The block comes before the document, so that a failure to build it leaves no document
    // behind.
    QORQuvKeyValueBlock block;
    if (FAILED(QORPLMSDProperties::BuildSDBlock(QORTyxStreamDescriptorFormat_Authoring, {}, {}, tyx_cst().QORData, {},
                                                signedStamp, signedStamp, QORPLMSDProperties::kUnknownSize, block)))
        return E_FAIL;
    document = CreateDataDocument();
    if (!document)
        return E_FAIL;
    properties.SetBlock(std::move(block));

    const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(document, false);
    if (!summary)
        return E_FAIL;
    const QORUnicodeString checker = tyx_cst().QORData + "," + QORUnicodeString::FromNumber(stamp);
    summary->define_property(tyx_cst().CreationChecker, CORBAAny(checker));
    return S_OK;
}

HRESULT QORTyxRepRefSessionService::GetRepRefForDocument(QORDocument& document, QORBaseUnknown*& repRef)
{
    // The finder only lends its pointer; the reference added here is the one that the caller has
    // to release.
    repRef = QORAddRefed(FindRepRefForDocument(document));
    return repRef ? S_OK : E_FAIL;
}

QORBaseUnknown* QORTyxRepRefSessionService::FindRepRefForDocument(const QORDocument& document)
{
    const QORTyxDocumentSD* const sd = QORTyxWDoc::GetDocumentSD(&document);
    return sd ? sd->GetComponentId().GetObjectInSession() : nullptr;
}
