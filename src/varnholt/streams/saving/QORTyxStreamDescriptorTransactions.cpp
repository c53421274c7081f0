/*
 * Streams a descriptor's content to an address and then closes the transaction on the descriptor.
 * A pending address and its flag are the shared state: until a successful end, the new address is
 * only noted. Stream, LocalSave, ExportForCloning and Unload are the four ends, and differ mainly
 * in the stamps they raise to the session stamp. Each lets AcceptStreamedContent judge the outcome
 * first and calls CleanStatusAfterTransaction afterwards, which notifies the containers, adopts
 * the address and clears the pending state. The remaining methods prepare such a transaction, or
 * change a descriptor's late type, with stricter conditions around an import.
 */
#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/containers/QORITyxIncrementalStream.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"
#include "varnholt/platform/cache/QORRuzExposedCacheServices.h"
#include "varnholt/platform/cache/QORRuzSessionRecordServices.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/system/QORTime.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/open_save/QORTyxPLMPersistService.h"
#include "varnholt/storage/open_save/QORTyxPrivateSavePersistServices.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"
#include "varnholt/streams/saving/StreamWriter.h"

using Key = QORTyxLoadableDataUniqueKey;
using SD = QORTyxStreamDescriptorObjectImpl;

namespace {

/// Enters the start and the end of one streaming in the session's record.
class PerformanceRecord {
public:
    PerformanceRecord()
    {
        QORResetTimes();
        QORTyxErrorContext::AddLogInfosToQORRuzSessionRecordServices("Perfo", "Begin", {"Method", m_name});
    }

    // Runs on failure too, so each Begin entry gets its End. The two numbers are processor time,
    // then elapsed time.
    ~PerformanceRecord()
    {
        unsigned processorTime = 0;
        unsigned elapsedTime = 0;
        QORGetTimes(processorTime, elapsedTime);
        QORTyxErrorContext::AddLogInfosToQORRuzSessionRecordServices(
            "Perfo", "End",
            {"Method", m_name, "DUMMY", std::to_string(processorTime), "DUMMY", std::to_string(elapsedTime)});
    }

private:
    static inline unsigned s_calls = 0;
    // Built before the constructor's body runs, so Begin and End carry the same name; the first
    // call gives StreamToUrlConnection_1.
    const std::string m_name = "StreamToUrlConnection_" + std::to_string(++s_calls);
};

// A document that is still referenced but reports itself as null counts as no document.
QORDocument* LivingDocumentOf(const SD& descriptor)
{
    QORDocument* const document = descriptor.GetDocument();
    return document && !document->IsNull() ? document : nullptr;
}

// The plug is told first, because its answer steers the content: after a failed save, S_FALSE from
// the plug makes the incremental stream receive false instead of true, so it is not asked to roll
// back. Both callees take a failure flag, the inverse of `success`.
[[nodiscard]] HRESULT EndSaveOf(const QORWTyxContainer& container, bool success)
{
    const HRESULT plugging = container.GetPlug()->OnSaveEnd(!success);
    const QORITyxIncrementalStream_var incremental = container.GetImpl();
    const HRESULT streaming =
        incremental ? incremental->OnDocumentStreamCompleted(!success && plugging != S_FALSE) : S_OK;
    if (FAILED(streaming) && QORTyxXmlTraces::IsActive()) {
        QORTyxXmlTraces::GetTyxXmlTracer("Save", varnholt::trace::kError, ContainerMessage(container.GetImpl()), 0,
                                         varnholt::trace::kDeprecatedTag)
            << "After save failed : rollback of container " << container.GetUserId()
            << (streaming == E_NOTIMPL ? " is not implemented" : " failed") << EndXmlMessage;
    }
    // A content that does not implement the notification is no failure, though it is traced like
    // one.
    return FAILED(plugging) || (FAILED(streaming) && streaming != E_NOTIMPL) ? E_UNEXPECTED : S_OK;
}

void TraceEnd(SD& descriptor, const char* name, const char* text, bool success)
{
    if (QORTyxXmlTraces::IsActive()) {
        QORTyxXmlTraces::GetTyxXmlTracer(name, varnholt::trace::kInfo, SDMessage(&descriptor), 0,
                                         varnholt::trace::kDeprecatedTag)
            << text << success << EndXmlMessage;
    }
}

constexpr const char* kStreamedInMemory = "RepRef has been sreamed in XMM With Status Success==";

bool IsImportRunning()
{
    QORPLMImportContext context = QORPLMNoImportAction;
    static_cast<void>(QORTyxPLMPersistService().GetPLMImportContext(context));  // always S_OK
    return context != QORPLMNoImportAction;
}

}  // namespace

// Only writes. Whatever the result, the caller must then call one of the ending methods, as the
// pending address and the save flags stay set until then.
HRESULT SD::StreamToUrlConnection(const QORHovUrl& destination, int watermarkStamp,
                                  const QORUnicodeString& persistencyType, const QORUuid& transaction)
{
    if (HasFlag(DocumentDetached))
        return kDocumentDetached;

    // Declared outside the try block, so the End entry is also made after an exception. A detached
    // descriptor is refused earlier and leaves no entry.
    const PerformanceRecord record;
    try {
        return varnholt::StreamWriter(*this, destination, watermarkStamp, persistencyType, transaction).Run();
    } catch (const QORError&) {
        return E_FAIL;
    }
}

// Notes where the content goes without touching the index address, so a failed transaction leaves
// the descriptor on its former content.
void SD::SetPendingUrl(const QORHovUrl& url, const QORUnicodeString& persistencyType)
{
    // GetPrivateData must come first: the next line uses m_privateData directly, which may be null
    // before this call.
    GetPrivateData().newUrl = url;
    m_privateData->newPersistencyType = persistencyType;
    SetFlag(NewUrlPending);
}

// Tells the ending methods whether new content counts. Success without a pending address gives
// false and changes no stamp. It must run before CleanStatusAfterTransaction, which clears the
// flag read here.
bool SD::AcceptStreamedContent(bool success)
{
    if (!success || !HasFlag(NewUrlPending))
        return false;
    // The repository's digest belongs to the former content. With session stamp 57 and lastStream
    // 41, lastStream becomes 57 and the digest is emptied.
    GetPrivateData().watermarkStampMD5.Clear();
    m_stamps.lastStream = m_stamps.session;
    return true;
}

// Ends a full save: after success all the stamps set here equal the session stamp, so nothing is
// left to save. A failed validation of the document does not stop the clean-up, and is returned
// only if that succeeds.
HRESULT SD::Stream(bool success)
{
    HRESULT validation = S_OK;
    if (AcceptStreamedContent(success)) {
        m_stamps.lastSave = m_stamps.lastLocalSave = m_stamps.lastMemoryStream = m_watermarkStamp = m_stamps.session;
        m_privateData->savedUpdateStamp = 0;
        // Must precede the clean-up, which clears newPersistencyType.
        SetPersistencyType(m_privateData->newPersistencyType);
        if (QORDocument* const document = LivingDocumentOf(*this)) {
            QOR_CHECK_TEXT(!document->IsEmbedded(), "!_Doc->IsEmbedded()");
            validation = QORTyxPrivateSavePersistServices::ValidateDocSaveStatus(document, document->StorageName());
        }
        UpdateLocksAfterSave();
    }

    // Lock requests hold for one transaction and are dropped after a failure as well.
    SetFlag(LockAtStream | UnlockAtStream | RelockAtStream | LockAfterDuplicate, false);
    if (m_privateData) {
        m_privateData->fileToLockAtNextStream = {};
        m_privateData->usageMark = QORTyxStreamDescriptorTmpData::UsageMark::None;
    }
    const HRESULT cleaning = CleanStatusAfterTransaction(success);
    m_storedSynchroStamp = m_synchroStamp;
    TraceEnd(*this, "Stream", "SD has been streamed With Status Success==", success);
    return FAILED(cleaning) ? cleaning : validation;
}

// Ends a save to the local vault. Unlike Stream, it leaves lastSave and the watermark stamp alone,
// so the full save remains due.
HRESULT SD::LocalSave(bool success)
{
    // Read before AcceptStreamedContent overwrites it. With lastStream 41 and session stamp 57,
    // the delta below is asked for from 41 to 57.
    const int formerStamp = m_stamps.lastStream;
    std::unique_ptr<QORHovURLConnection> former;
    if (AcceptStreamedContent(success)) {
        // Cloned now because the clean-up may replace m_connection. A descriptor that had no
        // connection is compared with a default one.
        former = m_connection ? m_connection->Clone() : std::make_unique<QORHovURLConnection>();
        m_stamps.lastLocalSave = m_stamps.session;
        UpdateLocksAfterLocalSave();
    }

    SetFlag(LockAtLocalSave | UnlockAtLocalSave | RelockAtLocalSave, false);
    if (m_privateData)
        m_privateData->fileToLockAtNextLocalSave = {};
    const HRESULT result = CleanStatusAfterTransaction(success);
    if (former && m_connection) {
        // Only notes which two states a delta was asked for: the save is done whatever it answers.
        static_cast<void>(QORRuzBackgroundServices::ComputeDeltaAndStoreForCurrentTransaction(
            *former, std::to_string(formerStamp), GetLateType(), *m_connection, std::to_string(m_stamps.lastStream),
            GetLateType()));
    }
    TraceEnd(*this, "LocalSave", "RepRef has been Local Saved With Status Success==", success);
    return result;
}

// Ends a streaming for a clone. If the writing was skipped, the stamps and the stored digest stay
// as they were, unless the variable tells to count it as written; the clean-up runs in both cases.
HRESULT SD::ExportForCloning(bool success)
{
    const bool written = !HasFlag(StreamSkipped) || QORTyxVariables::NoCloningOfCloneFixing();
    if (written && AcceptStreamedContent(success))
        m_stamps.lastMemoryStream = m_stamps.session;

    const HRESULT result = CleanStatusAfterTransaction(success);
    TraceEnd(*this, "ExportForCloning", kStreamedInMemory, success);
    return result;
}

HRESULT SD::Unload(bool success)
{
    // Only the stream and memory stamps are raised, so a later save still sees the changes as
    // unsaved.
    if (AcceptStreamedContent(success)) {
        m_stamps.lastMemoryStream = m_stamps.session;
        // Keeps the document's update stamp at the time of writing; a full save sets it back to 0.
        if (const QORDocument* const document = LivingDocumentOf(*this))
            m_privateData->savedUpdateStamp = static_cast<int>(document->GetPrivateData()->GetUpdateStamp());
    }

    const HRESULT result = CleanStatusAfterTransaction(success);
    TraceEnd(*this, "Unload", kStreamedInMemory, success);
    return result;
}

// The common last step of the ending methods. The order matters: the address is adopted while the
// flags, the private data and the holder still exist, since adoption reads all three, and they are
// cleared afterwards whatever the outcome. A failed container notification does not prevent the
// adoption, but its result takes precedence.
HRESULT SD::CleanStatusAfterTransaction(bool success)
{
    const HRESULT ending = RollbackAfterFailedSave(success);
    if (FAILED(ending))
        QORQuv::LogError(1, "TYXxSAVE08", "Container end save notif failed");
    const HRESULT adopting = success && HasFlag(NewUrlPending) ? AdoptPendingUrl() : S_OK;
    if (!success)
        varnholt::StreamWriter::TakeBackConversionMark(*this);

    SetFlag(NewUrlPending | PlugAfterTransaction | StreamSkipped | ConversionStored, false);
    if (m_privateData) {
        m_privateData->newUrl = {};
        m_privateData->newPersistencyType.Clear();
        m_privateData->componentToExportFrom.Reset();
        m_privateData->exportParameters.Reset();
    }
    m_holder.Reset();
    return FAILED(ending) ? ending : adopting;
}

// The index address is set first because plugging may open a connection to it. Without
// PlugAfterTransaction the present connection is kept.
HRESULT SD::AdoptPendingUrl()
{
    m_indexUrl = GetPrivateData().newUrl;
    const HRESULT synchronized = SynchronizeAfterTransaction();
    QOR_ASSERT(SUCCEEDED(synchronized));
    return HasFlag(PlugAfterTransaction) ? PlugHolderConnection() : S_OK;
}

// Prefers the connection through which the holder wrote, and opens the index address only when
// there is none. The old connection is dropped first, so it is gone even if the new one cannot be
// opened.
HRESULT SD::PlugHolderConnection()
{
    m_connection.reset();
    if (const QORHovURLConnection* const written = m_holder ? m_holder->GetConnection() : nullptr)
        return SetCurrentSDStreamAccess(*written);
    return QORHovUrlAndStreamManager::OpenConnection(m_indexUrl, m_connection);
}

// Also called after a successful save, to tell the containers that it has ended.
HRESULT SD::RollbackAfterFailedSave(bool success)
{
    if (!HasFlag(SaveStarted))
        return S_OK;
    // Cleared at once, so that a second call does not notify the containers again.
    SetFlag(SaveStarted, false);

    if (!m_document) {
        // Without a document there is nothing to notify. That matters only for a failed save in
        // the master family, whose document can then no longer be restored.
        if (success || !HasFlag(MasterFamily))
            return S_OK;
        QORSysLogAbend("Save Failed and impossible to Get QORDocument to restore it to previous state");
        return E_UNEXPECTED;
    }

    HRESULT result = S_OK;
    QORWTyxContainer root;
    root.BindToRootContainer(m_document.Get());
    for (const QORWTyxContainer& container : root.GetSubContainers(QORSubContainers::SelfAndDescendants)) {
        // One failing container does not stop the notification of the others. Its failure counts
        // only after a successful save; after a failed one, the save's own result already tells
        // the caller.
        if (FAILED(EndSaveOf(container, success)) && success)
            result = E_UNEXPECTED;
    }
    return result;
}

// The component and parameters stay in the private data until CleanStatusAfterTransaction resets
// them.
void SD::SetExportContext(QORIComponent* component, QORTyxImportExportParameters* parameters, bool adjust)
{
    MarkSDAsModifiedSinceLastStreamOperation(false);
    GetPrivateData().componentToExportFrom = component;
    m_privateData->exportParameters = parameters;

    QORUnicodeString status;
    if (adjust && parameters && SUCCEEDED(parameters->GetParameterValue(tyx_cst().EXPORT_STATUS, status))
        && status.ReplaceSubString(tyx_cst().SynchronizeAlternativeVisu, tyx_cst().DeclareAlternativeVisu)) {
        // Registered again only if a replacement took place. This changes the parameters object
        // passed in, so others who use it see the new status.
        const HRESULT HParm = parameters->RegisterParameter(tyx_cst().EXPORT_STATUS, status);
        QOR_ASSERT(SUCCEEDED(HParm));
    }
}

// The address is only noted; one of the ending methods has to follow with success before it is
// adopted.
HRESULT SD::SetLocalStorage(const QORHovUrl& url, int stamp)
{
    QOR_ASSERT_TEXT(stamp == m_stamps.session, "iWS == _ModificationStatus._wsSession");
    SetPendingUrl(url, GetPersistencyType());
    return S_OK;
}

HRESULT SD::ResetToUrl(const QORHovUrl& iUrl)
{
    QOR_ASSERT(iUrl.IsSet());  // the caller's contract
    // All stamps go back to their defaults. The address is taken at once and also noted as
    // pending, so that the next successful ending accepts it as streamed content.
    m_stamps = {};
    m_indexUrl = iUrl;
    SetPendingUrl(iUrl, GetPersistencyType());
    return S_OK;
}

// The cheaper questions about address and settings come first, the kind and type of the stream
// last. A purpose other than the two handled gives false.
bool SD::NeedsLargeFileCopy(LargeFilePurpose purpose) const
{
    bool possible = false;
    if (purpose == LargeFilePurpose::Load) {
        // With the setting on, only an active session recording prevents the copy. With it off,
        // any answer but S_OK, S_FALSE included, means that the address gives no file access and a
        // copy may be needed.
        possible = QORTyxVariables::DownloadLargeFileIfLocalSave()
                       ? !QORRuzServicesForWep::IsSessionRecordingActive()
                       : QORHovUrlAndStreamManager::SupportFileAccess(m_indexUrl) != S_OK;
    } else if (purpose == LargeFilePurpose::Stream) {
        // A hard-linked import keeps the content at the index address; a checked-in or replaced one does not.
        using UsageMark = QORTyxStreamDescriptorTmpData::UsageMark;
        // An unmodified descriptor still has its content at the index address, whatever its usage
        // mark says.
        const bool contentReplaced =
            !IsUnmodified() && m_privateData
            && (m_privateData->usageMark == UsageMark::CheckedIn || m_privateData->usageMark == UsageMark::Replaced);
        possible = QORRuzExposedCacheServices::SupportHardLink(m_indexUrl) == S_OK && !contentReplaced;
    }

    ExtendedKind kind{};
    return possible && !GetExtendedKind(kind) && HoldsLargeFile();
}

bool SD::HoldsLargeFile() const
{
    return QORTyxNonZYREXStreamDescriptorPrivateServices::IsALargeFileSDType(GetPersistencyType(), GetLateType());
}

// Gives the descriptor another definition under the same key. Intern comes last, so a foreign
// type, an invalid key or an unknown definition leaves the descriptor as it was.
HRESULT SD::ChangeLateType(const QORUnicodeString& lateType)
{
    if (QORUnicodeString inherited;
        QORTyxNonZYREXStreamDescriptorPrivateServices::IsANonZYREXSDType(lateType, inherited))
        return E_UNEXPECTED;
    if (!GetKey().IsValid(QORTyxKeyCheck::Declared))
        return E_FAIL;

    const QORTyxStreamDescriptorDefinitionQualifiers qualifiers(GetKey(), lateType);
    QORTyxStreamDescriptorDefinition* const definition = QORTyxSLDictionary::Get().FindSDDefinition(qualifiers);
    if (!definition)
        return LogError(E_INVALIDARG, "SD_CREATE", "ERR_TYX_SD_003", QORErrorType::Critical);
    Intern(qualifiers, *definition, {});
    return S_OK;
}

// Accepted only during an import, for an Authoring stream that is out of synchro and has a
// connection with an address. The address is fetched just to prove that it exists.
HRESULT SD::RetypeAfterPLMImport(const QORUnicodeString& lateType, int stamp)
{
    QORHovUrl url;
    if (IsStampInSynchro(QORVrimStampPurpose::LastStream) || !m_connection || FAILED(m_connection->GetUrl(url))
        || !GetKey().MatchFormatAndRole(Key::Authoring()) || !IsImportRunning())
        return E_UNEXPECTED;
    // The type is changed before the stamps, so that a refusal leaves them untouched.
    QOR_RETURN_IF_FAILED(ChangeLateType(lateType));

    if (m_privateData)
        m_privateData->watermarkStampMD5.Clear();
    // The session stamp survives the reset: with `stamp` 900 and session 57, the other stamps
    // become 900 while the session stays 57.
    const int session = m_stamps.session;
    m_stamps = QORTyxSDModificationStatus::All(stamp);
    m_stamps.session = session;
    m_synchroStamp = m_storedSynchroStamp = m_watermarkStamp = stamp;
    return S_OK;
}

// The counterpart for the visualisation, refused while an import is running. It changes the type
// alone and leaves stamps and digest as they are.
HRESULT SD::RetypeVisuAfterPLMImport(const QORUnicodeString& lateType)
{
    if (IsStampInSynchro(QORVrimStampPurpose::LastStream) || !GetKey().MatchFormatAndRole(Key::AuthoringVisu())
        || IsImportRunning())
        return E_UNEXPECTED;
    return ChangeLateType(lateType);
}
