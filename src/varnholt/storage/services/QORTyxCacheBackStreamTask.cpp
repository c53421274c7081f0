/*
 * Streams a document into a byte store in the older format and reports what went wrong. The task
 * checks for the link table, lets the private save services run the streaming step inside their
 * older-format save, and then looks at the outcome. A failed save is logged as an error and an
 * empty result as a warning, both through the same reporting helper.
 */
#include "varnholt/storage/services/QORTyxCacheBackStreamTask.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/storage/managers/StorageReports.h"
#include "varnholt/storage/open_save/QORTyxPrivateSavePersistServices.h"

namespace {

void Report(QORDocument& document, QORILockBytes2& target, const char* key, QORErrorType type)
{
    QORRef<QORIDocId> id;
    static_cast<void>(document.GetDocId(&id.Out()));  // a document without one is reported without it
    const QORTyxDocumentSD* descriptor = QORTyxWDoc::GetDocumentSD(&document);
    QORTyxErrorContext(descriptor ? descriptor->GetComponentId() : QORComponentId_Null, &target, id.Get())
        .LogTyxError(key, varnholt::kSaveLoadCatalog, type);
}

/// A byte store may tell its size only while it is open.
[[nodiscard]] HRESULT SizeOf(QORILockBytes2& target, std::uint64_t& size)
{
    // A store that answers at once is left as it was; the opening below is made, and closed again,
    // just for one that does not.
    if (SUCCEEDED(QORILockBytes2Services::GetSize(target, size)))
        return S_OK;
    varnholt::LockBytesOpening opening;
    QOR_RETURN_IF_FAILED(opening.Open(target, STGM_READ));
    const HRESULT result = QORILockBytes2Services::GetSize(target, size);
    static_cast<void>(opening.Close());  // a reading opening has nothing to report
    return result;
}

}  // namespace

HRESULT QORTyxCacheBackStreamTask::Stream(QORILockBytes2& target)
{
    // Tested before the save starts, so a document without link table returns without touching the
    // target and without a report.
    if (!m_document.GetDocumentProperty(false))
        return E_FAIL;

    const HRESULT result = QORTyxPrivateSavePersistServices::SaveInOlderFormat(m_document, [&] {
        return QORTyxPrivateSavePersistServices::StreamDocumentToILockBytes2(&m_document, &target);
    });
    // The size matters just after a successful save. An empty store, or one whose size cannot be
    // read, does not change the result that the caller gets.
    if (FAILED(result))
        Report(m_document, target, "ERR_TYX_1126", QORErrorType::Error);
    else if (std::uint64_t size = 0; SUCCEEDED(SizeOf(target, size)) && size == 0)
        Report(m_document, target, "ERR_TYX_1127", QORErrorType::Warning);
    return result;
}

QORUnicodeString QORTyxCacheBackStreamTask::GetType() const
{
    return m_document.GetType();
}
