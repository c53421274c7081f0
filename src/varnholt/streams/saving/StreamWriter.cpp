/*
 * Brings the content of one stream descriptor to a destination address within one transaction. Run
 * announces the save to the document's containers, picks the source from the descriptor's stamps
 * and the cache and, unless the content is already at the destination, connects and then writes.
 * Connect has to come before Write: it declares the stream to the transaction manager and sets
 * m_target, which tells the writing methods where to write. On success the descriptor gets a
 * pending address. The flag ConversionStored lets TakeBackConversionMark undo the mark on a
 * converted document after a failed transaction.
 */
#include "varnholt/streams/saving/StreamWriter.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/exchange/converters/QORTyxConverterManager.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/exchange/import_export/QORTyxImportExportManager.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/platform/cache/QORRuzBepGenerator.h"
#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"
#include "varnholt/platform/cache/QORRuzExposedCacheServices.h"
#include "varnholt/platform/cache/QORRuzTarvIOTransactionsManager.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/open_save/QORTyxDocumentPersistService.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"

namespace varnholt {

namespace {

using SD = QORTyxStreamDescriptorObjectImpl;

/// The states of a document that was converted from other data.
constexpr std::int32_t kConverted = 1;
constexpr std::int32_t kStored = 2;

[[nodiscard]] HRESULT LogFailure(HRESULT result, const char* identifier, const char* text)
{
    if (FAILED(result))
        QORQuv::LogError(1, identifier, text);
    return result;
}

void SetSummaryValue(QORDocument& document, const QORUnicodeString& name, std::int32_t value)
{
    if (const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(&document, false))
        summary->define_property(name, CORBAAny(value));
}

bool IsDerivedFromCollaborative(const SD& descriptor)
{
    return descriptor.GetKey().MatchFormatAndRole(QORTyxLoadableDataUniqueKey::AuthoringDerivedFromCollaborative());
}

// The two kinds of converted document keep their state under different summary properties, so this
// and SetConversionState must make the same choice.
int GetConversionState(const SD& descriptor, QORDocument& document)
{
    return IsDerivedFromCollaborative(descriptor) ? QORTyxGetDerivedFromCollaborativeDocumentState(&document)
                                                  : QORTyxGetGubINZilDocumentState(&document);
}

void SetConversionState(const SD& descriptor, QORDocument& document, int state)
{
    const bool derived = IsDerivedFromCollaborative(descriptor);
    SetSummaryValue(document, derived ? tyx_cst().DerivedFromCollaborative : tyx_cst().ZYREXGubINZil, state);
}

bool HoldsOlderGenerationData(const SD& descriptor, QORDocument& document)
{
    // The role ZYREXGubINZil is enough by itself, and roles other than these two answer false. For
    // ZYREXGub the document's state decides, and a state of 0 or less trips the check.
    if (descriptor.GetRole() != tyx_cst().ZYREXGub)
        return descriptor.GetRole() == tyx_cst().ZYREXGubINZil;
    const bool GubInZilMode = QORTyxGetGubINZilDocumentState(&document) > 0;
    return QOR_CHECK(GubInZilMode);
}

}  // namespace

// The descriptor and the transaction uuid are held by reference, so both must outlive the writer.
// Whether the large file copy applies is asked once, so that each step of a run goes by the same
// answer.
StreamWriter::StreamWriter(SD& descriptor, QORHovUrl destination, int watermarkStamp, QORUnicodeString persistencyType,
                           const QORUuid& transaction)
    : m_descriptor(descriptor)
    , m_destination(std::move(destination))
    , m_watermarkStamp(watermarkStamp)
    , m_persistencyType(std::move(persistencyType))
    , m_transaction(transaction)
    , m_skipCache(descriptor.NeedsLargeFileCopy(SD::LargeFilePurpose::Stream))
{
}

HRESULT StreamWriter::Run()
{
    m_descriptor.SetFlag(SD::PlugAfterTransaction, IntVariable<"NO_TYX_LOCAL_SAVE_NON_ZYREX_DOC_COMPLIANCE">() != 0);
    m_descriptor.GetURLConnectionHolder(true);
    // The announcement's result is replaced by that of the write, or by S_OK when a modified
    // stream is already at the destination. It stands as the answer only when an unmodified stream
    // is skipped.
    HRESULT result = AnnounceSave();

    const bool modified = !m_descriptor.IsStampInSynchro(QORVrimStampPurpose::LastStream);
    if (modified) {
        m_descriptor.NoteLocksToChange();
    } else {
        QOR_ASSERT_TEXT(m_watermarkStamp == m_descriptor.m_stamps.lastStream,
                        "iWatermarkStamp == _ModificationStatus._wsLastStream");
    }

    if (const Source source = ChooseSource(); source != Source::Destination) {
        QOR_RETURN_IF_FAILED(Connect(source));
        result = Write(source);
    } else if (modified) {
        result = S_OK;
    } else {
        m_descriptor.SetFlag(SD::StreamSkipped);
    }
    // A failed write leaves the descriptor without the new pending address, and a failed Connect
    // has returned before this point.
    if (SUCCEEDED(result))
        m_descriptor.SetPendingUrl(m_destination, m_persistencyType);
    return result;
}

HRESULT StreamWriter::AnnounceSave()
{
    // The flag is set before the notification, so a second run does not announce again, even if
    // the first one failed or found no document.
    if (m_descriptor.HasFlag(SD::SaveStarted))
        return S_OK;
    m_descriptor.SetFlag(SD::SaveStarted);
    if (!m_descriptor.GetDocument())
        return S_OK;

    HRESULT result = S_OK;
    QORWTyxContainer root;
    root.BindToRootContainer(m_descriptor.GetDocument());
    for (const QORWTyxContainer& container : root.GetSubContainers(QORSubContainers::SelfAndDescendants)) {
        if (FAILED(container.GetPlug()->OnSaveStart()))
            result = E_UNEXPECTED;
    }
    return LogFailure(result, "TYXxSAVE07", "Container start save notif failed");
}

StreamWriter::Source StreamWriter::ChooseSource() const
{
    const QORTyxSDModificationStatus& stamps = m_descriptor.m_stamps;
    const auto isInCache = [&] {
        return QORRuzExposedCacheServices::HasThisURLBeenStreamed(m_destination, m_watermarkStamp,
                                                                  m_descriptor.GetLateType());
    };

    // The stream has changed since it was last written. Generated content comes first; then, with
    // session 8 and last stream 7, an entry already at the destination saves the writing, and
    // otherwise the session is the source.
    if (stamps.lastStream != stamps.session) {
        if (HoldsGeneratedContent())
            return Source::Generated;
        return !m_skipCache && isInCache() ? Source::Destination : Source::Session;
    }
    if (m_skipCache)
        return Source::LargeFile;
    // The last streaming went to memory alone: last stream 7, last memory stream 7, last save and
    // last local save 5 give MemoryEntry. If the last save is also 7, the cache decides between
    // Destination and StoredStream.
    if (stamps.lastStream == stamps.lastMemoryStream && stamps.lastStream != stamps.lastLocalSave
        && stamps.lastStream != stamps.lastSave)
        return Source::MemoryEntry;
    return isInCache() ? Source::Destination : Source::StoredStream;
}

bool StreamWriter::HoldsGeneratedContent() const
{
    // Once its document has been edited, what the generator wrote is no longer the content.
    const QORDocument* const document = m_descriptor.GetDocument();
    if (document && !document->IsNull() && document->GetPrivateData()->GetUpdateStamp() != 0)
        return false;
    const QORHovURLConnection* const plugged = m_descriptor.m_connection.get();
    return plugged && QORRuzBepGenerator::CheckUrlHasBeenCorrectlyStreamedInCache(*plugged) == S_OK;
}

QORRef<QORRuzBepUrlUsageSavingCtx> StreamWriter::MakeSavingContext(Source source) const
{
    const QORUnicodeString lateType = m_descriptor.GetLateType();
    const QORHovUrl& indexUrl = m_descriptor.GetIndexUrl();
    const int lastStream = m_descriptor.m_stamps.lastStream;
    QORRuzHovURLConnectionHolder* const holder = m_descriptor.GetURLConnectionHolder(true);

    // The content exists under the index address, so the context names that address, with the
    // stamp the entry has there, and receives the destination separately as the one to update.
    if (source == Source::MemoryEntry || source == Source::Generated) {
        const int stamp = source == Source::Generated ? QORRuzResourceReference::kNoStamp : lastStream;
        auto context = QORMakeRef<QORRuzBepUrlUsageSavingCtx>(indexUrl, stamp, lateType, holder);
        context->SetUrlToUpdate(m_destination);
        return context;
    }
    // Reached by LargeFile and also by Session when the file is large. It passes the last stream
    // stamp, while the ordinary context below passes the new watermark stamp.
    if (m_skipCache)
        return QORMakeRef<QORRuzBepNoCacheUrlUsageSavingCtx>(m_destination, lastStream, lateType, holder, indexUrl);
    return QORMakeRef<QORRuzBepUrlUsageSavingCtx>(m_destination, m_watermarkStamp, lateType, holder);
}

HRESULT StreamWriter::Connect(Source source)
{
    auto& manager = QORRuzTarvIOTransactionsManager::GetTarvIoTransactionManager();
    const QORRef<QORRuzBepUrlUsageSavingCtx> context = MakeSavingContext(source);
    HRESULT result = manager.DeclareStream(m_transaction, *context);
    if (SUCCEEDED(result))
        result = manager.PrepareInCache(m_transaction);
    if (FAILED(result)) {
        // Cleaning up after a failure, which is the answer.
        static_cast<void>(manager.AbortStreamMgtContext(m_transaction));
        return LogFailure(result, "TYXxSAVE05", "StreamToUrlConnection declare new cache entry failed");
    }

    QOR_ASSERT_TEXT(context->GetConnection(), "pConnection != NULL");
    m_target = context->GetConnection()->Clone();
    m_descriptor.SetFlag(SD::PlugAfterTransaction);
    return result;
}

QORHovUrl StreamWriter::TargetUrl() const
{
    QORHovUrl url;
    const HRESULT addressed = m_target->GetUrl(url);
    QOR_ASSERT_TEXT(SUCCEEDED(addressed), "pConnection && SUCCEEDED(pConnection->GetUrl(Url))");
    return url;
}

HRESULT StreamWriter::Write(Source source)
{
    switch (source) {
    case Source::Session:
        return m_descriptor.HasFlag(SD::SaveAsIs) ? WriteDocument() : Export();
    case Source::StoredStream:
        return CopyStoredStream();
    case Source::Generated:
        return m_descriptor.NoteLockOfDuplicate(TargetUrl());
    default:
        return S_OK;  // connecting has linked the content at the destination
    }
}

HRESULT StreamWriter::CopyStoredStream()
{
    QORHovUrl cached;
    QOR_RETURN_IF_FAILED(QORRuzExposedCacheServices::FromIndexedUrlToPWCachedUrl(
        m_descriptor.GetIndexUrl(), m_descriptor.GetLateType(), m_descriptor.m_stamps.lastStream, cached));
    // No cached address is not treated as an error: nothing is copied, no lock is noted and Run
    // goes on to record the destination.
    if (!cached.IsSet())
        return S_OK;
    QOR_RETURN_IF_FAILED(LogFailure(QORHovUrlAndStreamManager::CopyUrlToUrl(cached, TargetUrl()), "TYXxSAVE06",
                                    "StreamToUrlConnection duplicate failed"));
    return m_descriptor.NoteLockOfDuplicate(TargetUrl());
}

HRESULT StreamWriter::WriteDocument()
{
    const QORRef<QORDocument> document = m_descriptor.m_document;
    if (!document || document->IsNull())
        return m_descriptor.LogError(E_FAIL, "SD_STREAM", "ERR_TYX_SD_005", QORErrorType::Critical);

    const QORRef<QORDocumentPrivateData> data = document->GetPrivateData();
    QORTyxDocumentSD* const link = data->GetStreamDescriptor();
    // Runs on every way out, so the document gets its descriptor link back after a failed write
    // too. The delta flag goes to false, not to its earlier value.
    const ScopeExit restore([&] {
        data->SetStreamDescriptor(link);
        data->Set(QORDocumentPrivateData::Flag::DeltaStreamAllowed, false);
    });
    data->Set(QORDocumentPrivateData::Flag::DeltaStreamAllowed, m_descriptor.HasAuthoringFormat());

    // A derived document is written as if it lay in no component. That plugs the new connection on the document.
    const bool standsAlone = m_descriptor.GetRole() == tyx_cst().DerivedFromCollaborative;
    // Declared after restore and therefore run before it: the connection is unplugged while the
    // document still has no descriptor, and only then is the link put back.
    const ScopeExit unplug([&] {
        if (standsAlone)
            static_cast<void>(data->UnplugURLConnection(false));  // without a release it only forgets the connection
    });
    if (standsAlone) {
        QOR_ASSERT_TEXT(link == &m_descriptor, "this == docPrivateData->GetSD()");
        data->SetStreamDescriptor(nullptr);
    }

    const QORUnicodeString lateType = m_descriptor.GetLateType();
    // The first matching case wins. A persistency type that differs from the late type means
    // conversion, unless the late type is foreign; an empty type or an equal one goes on to the
    // cases below.
    if (!m_persistencyType.IsEmpty() && m_persistencyType != lateType && !IsForeignLateType(lateType))
        return Convert(*document);
    if (HoldsOlderGenerationData(m_descriptor, *document)) {
        // Under a local save the state is not checked, so a document already at 2 may be written
        // again; outside it only state 1 is accepted.
        const bool anyState = QORProxyTransaction::IsUnder(QorPLMTransactionLocalSave);
        return WriteAsStored(*document, anyState, &StreamWriter::CopyOlderGeneration);
    }
    if (IsDerivedFromCollaborative(m_descriptor))
        return WriteAsStored(*document, false, &StreamWriter::StreamNatively);
    return StreamNatively(*document);
}

HRESULT StreamWriter::Convert(QORDocument& document)
{
    QORQuvKeyValueBlock parameters;
    const HRESULT result =
        QORTyxConverterManager(QORTyxConverterKind::Streams)
            .StreamDocumentToExternalFormat(document, *m_target, tyx_cst().Authoring, m_descriptor.GetRole(),
                                            m_descriptor.GetLateType(), m_persistencyType, parameters,
                                            QORRuzIncidentCollectorFactory::GetIncidentCollector());
    return LogFailure(result, "TYXxSAVE03", "StreamToUrlConnection converter failed");
}

/// A converted document is stored once, and says so in what is stored.
HRESULT StreamWriter::WriteAsStored(QORDocument& document, bool anyState, HRESULT (StreamWriter::*write)(QORDocument&))
{
    const int state = GetConversionState(m_descriptor, document);
    if (state != kConverted && !anyState)
        return E_UNEXPECTED;

    // Starts as a failure so that settle also restores the old state if the write leaves by an
    // exception. The write's result has to be stored here before returning, since settle reads it.
    HRESULT result = E_FAIL;
    // The mark is set before writing because a natively streamed document carries it into what is
    // stored.
    SetConversionState(m_descriptor, document, kStored);
    // From state 1 a success leaves 2 and raises ConversionStored, while a failure returns to 1.
    // From state 2, which only a local save lets through, the state stays 2 and the flag is not
    // raised here.
    const ScopeExit settle([&] {
        if (FAILED(result))
            SetConversionState(m_descriptor, document, state);
        else if (state == kConverted)
            m_descriptor.SetFlag(SD::ConversionStored);
    });
    result = (this->*write)(document);
    return result;
}

void StreamWriter::TakeBackConversionMark(SD& descriptor)
{
    // Back at 1, the document is accepted by WriteAsStored again; left at 2 it would get
    // E_UNEXPECTED outside a local save.
    if (descriptor.HasFlag(SD::ConversionStored) && descriptor.GetDocument())
        SetConversionState(descriptor, *descriptor.GetDocument(), kConverted);
}

// Copies the file behind the descriptor's present connection instead of streaming the document,
// whose parameter is there only to fit the method pointer of WriteAsStored.
HRESULT StreamWriter::CopyOlderGeneration(QORDocument&)
{
    QOR_ASSERT_TEXT(!m_skipCache, "!bSkipCache");
    QOR_ASSERT_TEXT(m_descriptor.m_connection, "_pStreamAccess");
    QORHovUrl srcUrl;
    QORHovUrl dstUrl;
    HRESULT HR = m_descriptor.m_connection->GetUrl(srcUrl);
    QOR_ASSERT(SUCCEEDED(HR) && srcUrl.IsSet());
    HR = m_target->GetUrl(dstUrl);
    QOR_ASSERT(SUCCEEDED(HR) && dstUrl.IsSet());
    QOR_ASSERT(srcUrl != dstUrl);
    return LogFailure(QORHovUrlAndStreamManager::CopyUrlToUrl(srcUrl, dstUrl), "TYXxSAVE04",
                      "StreamToUrlConnection Gub copy failed");
}

HRESULT StreamWriter::StreamNatively(QORDocument& document)
{
    // The stamp goes into the summary before streaming, so the stored document carries the stamp
    // it is saved under.
    SetSummaryValue(document, tyx_cst().IterationChecker, m_watermarkStamp);
    // A large file ends here with S_OK; the document is not streamed to m_target.
    if (m_skipCache)
        return S_OK;
    return LogFailure(
        QORTyxDocumentPersistService().StreamDocumentToUrlConnection(&document, m_target.get(), &m_transaction),
        "TYXxSAVE01", "StreamToUrlConnection Zil stream failed");
}

HRESULT StreamWriter::Export()
{
    // A failed save drops the export context and leaves the stream modified: it is then made from its own component.
    const QORTyxStreamDescriptorTmpData& data = m_descriptor.GetPrivateData();
    const QORRef<QORBaseUnknown> source = data.componentToExportFrom
                                              ? data.componentToExportFrom.Get()
                                              : m_descriptor.GetComponentId().GetObjectInSession();
    const QORUnicodeString lateType = m_descriptor.GetLateType();
    const bool isForeign = QORTyxNonZYREXStreamDescriptorServices::IsANonZYREXSDType(lateType);

    // Without a source this E_FAIL stands and is logged like a failed export.
    HRESULT result = E_FAIL;
    if (source) {
        // For a foreign stream the target format is the persistency type, for others the late
        // type.
        result = QORTyxImportExportManager::ExportFromComponentToFormatAndToUrl(
            *source, isForeign ? m_persistencyType : lateType, m_descriptor.GetFormat().GetName(), TargetUrl(),
            data.exportParameters.Get(), m_descriptor.GetRole());
    }
    return LogFailure(result, "TYXxSAVE02", "StreamToUrlConnection exporter failed ");
}

}  // namespace varnholt
