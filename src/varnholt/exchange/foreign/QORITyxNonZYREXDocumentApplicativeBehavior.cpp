/*
 * Answers whether a working file has edits and how they get saved, either by forwarding to a
 * persistency management or, without one, by comparing the file's time with a reference.
 */
#include "varnholt/exchange/foreign/QORITyxNonZYREXDocumentApplicativeBehavior.h"

#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/Files.h"

using Adapter = QORTyxNonZYREXDocumentApplicativeBehaviorAdapter;

QOR_ANSWERS(Adapter, QORITyxNonZYREXDocumentApplicativeBehavior);
QOR_ANSWERS(QORTyxNonZYREXSDPersistencyMngtImpl, QORITyxNonZYREXSDPersistencyMngt);

Adapter::QORTyxNonZYREXDocumentApplicativeBehaviorAdapter(QORUnicodeString path, std::int64_t referenceTime)
    : m_path(std::move(path))
    , m_referenceTime(referenceTime)
{
}

Adapter::QORTyxNonZYREXDocumentApplicativeBehaviorAdapter(QORITyxNonZYREXSDPersistencyMngt* management)
    : m_management(management)
{
}

HRESULT Adapter::Create(QORITyxNonZYREXSDPersistencyMngt* management, QORRef<Adapter>& adapter)
{
    adapter = management ? QORMakeRef<Adapter>(management) : nullptr;
    return S_OK;
}

HRESULT Adapter::SaveProjectedFile(const QORUnicodeString& path)
{
    // Without a management there are no pending edits to write, so this succeeds at once.
    return m_management ? m_management->SaveProjectedFile(path) : S_OK;
}

bool Adapter::IsDirty()
{
    if (m_management)
        return m_management->IsDirty();
    QORFileStatus status;
    // Only a strictly newer file counts: with reference 100, a time of 100 is unmodified and 101
    // is modified. A file whose status cannot be read counts as unmodified.
    return SUCCEEDED(QORFileStat64(m_path, status)) && status.modificationTime > m_referenceTime;
}

HRESULT Adapter::SetRefProjectedFileTimeStamp(std::int64_t time)
{
    // A refused 0 leaves the earlier reference in place.
    if (time == 0)
        return E_FAIL;
    m_referenceTime = time;
    return S_OK;
}
