#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

using SD = QORTyxStreamDescriptorObjectImpl;

namespace {

constexpr const char* kOtherDocument = "Provided Document is not the one that has been associated to this SD";

bool IsLastStream(const SD& descriptor, std::int64_t stamp)
{
    // The stamp may have been written without its sign.
    const int lastStream = descriptor.GetModificationStatus().lastStream;
    return lastStream != 0 && lastStream == static_cast<int>(stamp);
}

QORRef<QORTyxXmlElement> TraceRefusal(QORDocument& document)
{
    return QORTyxXmlTraces::GetTyxXmlTracer("Unstream", E_FAIL, DocumentMessage(&document), 0,
                                            varnholt::trace::kDeprecatedTag);
}

/// Each save writes its watermark into the document.
[[nodiscard]] HRESULT CheckIteration(const SD& descriptor, QORDocument& document, const CORBAAny& checker)
{
    const auto* const stamp = checker.Get<std::int32_t>();
    const auto* const unsignedStamp = checker.Get<std::uint32_t>();
    if ((stamp && IsLastStream(descriptor, *stamp)) || (unsignedStamp && IsLastStream(descriptor, *unsignedStamp)))
        return S_OK;

    if (QORTyxXmlTraces::IsActive())
        TraceRefusal(document) << kOtherDocument << EndXmlMessage;
    return descriptor.GetDocument() == &document ? S_OK : E_FAIL;
}

/// A document that was made outside the session says "late type,stamp".
[[nodiscard]] HRESULT CheckCreation(const SD& descriptor, QORDocument& document, const CORBAAny& checker)
{
    const auto* const text = checker.Get<QORUnicodeString>();
    const std::size_t comma = text ? text->View().find(',') : std::string_view::npos;
    if (comma == std::string_view::npos)
        return E_FAIL;
    const std::string_view lateType = text->View().substr(0, comma);
    const std::optional<std::int64_t> stamp = QORUnicodeString(text->View().substr(comma + 1)).ToInt64();
    if (!stamp)
        return E_FAIL;
    if (IsLastStream(descriptor, *stamp) && descriptor.GetLateType() == lateType)
        return S_OK;

    if (QORTyxXmlTraces::IsActive()) {
        TraceRefusal(document) << kOtherDocument << ". Expecting ws = " << descriptor.GetModificationStatus().lastStream
                               << " and lateType = " << descriptor.GetLateType() << ", got ws = " << *stamp
                               << " and lateType = " << lateType << EndXmlMessage;
    }
    return E_FAIL;
}

}  // namespace

HRESULT SD::CheckDocumentBelongs(QORDocument& document) const
{
    const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(&document, true);
    if (!summary)
        return S_OK;
    CORBAAny checker;
    if (SUCCEEDED(summary->get_property_value(tyx_cst().IterationChecker, checker)))
        return CheckIteration(*this, document, checker);
    if (SUCCEEDED(summary->get_property_value(tyx_cst().CreationChecker, checker)))
        return CheckCreation(*this, document, checker);
    return S_OK;
}

HRESULT SD::AttachDocument(QORDocument* document, AttachMode mode, SD* previous)
{
    if (!document)
        return E_FAIL;
    QOR_ASSERT_TEXT(!m_document || m_document == document, "_Doc == iDoc");
    QOR_RETURN_IF_FAILED(CheckDocumentBelongs(*document));

    QORDocumentPrivateData* const pPrivateData = document->GetPrivateData();
    QOR_ASSERT(pPrivateData);
    m_document = document;
    const QORTyxDocumentSD* const former = pPrivateData->GetStreamDescriptor();
    if (former && former->GetComponentId() != m_component)
        QORQuvError(__FILE__, __LINE__, "AttachDocument", "A document cannot be moved to another component");
    pPrivateData->SetStreamDescriptor(this);
    if (std::unique_ptr<QORHovURLConnection> connection = pPrivateData->GetURLConnection()) {
        // Without a release it only forgets the connection, taken above.
        static_cast<void>(pPrivateData->UnplugURLConnection(false));
        m_connection = std::move(connection);
    }

    const bool comesFromCache = m_stamps.lastMemoryStream == m_stamps.session && m_privateData;
    if (mode == AttachMode::Reloaded && HasAuthoringFormat() && comesFromCache) {
        std::uint32_t replaced = 0;
        // Fails only for a document with no data left.
        static_cast<void>(
            QORTyxDocUpdateStampServices::SwapUpdateStamp(document, m_privateData->savedUpdateStamp, replaced));
    }
    if (!former && !previous) {
        // A document without links has none to attach.
        static_cast<void>(QORTyxComponentLinkTable::AttachDocumentToComponent(m_component, *document));
    }
    return S_OK;
}

HRESULT SD::DetachDocument(bool reset)
{
    if (!m_document)
        return S_FALSE;
    if (reset)
        m_stamps = QORTyxSDModificationStatus::All(m_watermarkStamp);
    else
        QOR_CHECK_TEXT(m_document->IsNull(), "_Doc->IsNull()");
    DropDocument();
    return S_OK;
}

void SD::DropDocument()
{
    // The document may have moved on to another descriptor of the component.
    QORDocumentPrivateData* const documentData = m_document ? m_document->GetPrivateData() : nullptr;
    if (documentData && documentData->GetStreamDescriptor() == this)
        documentData->SetStreamDescriptor(nullptr);
    m_document.Reset();
}

HRESULT SD::UnloadDocument()
{
    if (!m_document || m_document->IsNull())
        return S_FALSE;
    if (QORLifeCycleTransaction::Find())
        return E_FAIL;

    const varnholt::ScopedLifeCycleTransaction transaction(QORLifeCycleOperation::UNLOAD);
    QOR_RETURN_IF_FAILED(transaction->AddRootEntity(m_document.Get()));
    QOR_RETURN_IF_FAILED(transaction->Compute(QORLifeCycleComputationMode::FULL));
    if (!transaction->AreAllAuthorized())
        return E_FAIL;
    QOR_RETURN_IF_FAILED(transaction->Commit());
    static_cast<void>(DetachDocument(false));  // never fails
    return S_OK;
}
