#include "support/Descriptors.h"
#include "support/RepositoryTest.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/Reports.h"
#include "varnholt/exchange/converters/QORITyxConverter.h"
#include "varnholt/exchange/converters/QORTyxConverterDictionary.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXDocumentExt.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/platform/cache/QORRuzBepGenerator.h"
#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"
#include "varnholt/platform/cache/QORRuzExposedCacheServices.h"
#include "varnholt/platform/cache/QORRuzTarvIOTransactionsManager.h"
#include "varnholt/platform/components/QORPLMSDProperties.h"
#include "varnholt/platform/components/QORPLMStreamDefinition.h"
#include "varnholt/platform/components/Reidentification.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/system/Process.h"
#include "varnholt/platform/system/QORTime.h"
#include "varnholt/platform/text/QORMD5.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/streams/access/QORTyxNonZYREXStreamsManager.h"
#include "varnholt/streams/representations/QORTyxRepRefLoadingServices.h"
#include "varnholt/streams/saving/QORTyxStreamDescriptorSessionService.h"

#include <filesystem>

namespace varnholt::test {
namespace {

using Key = QORTyxLoadableDataUniqueKey;
using SD = QORTyxStreamDescriptorObjectImpl;
using Service = QORTyxStreamDescriptorSessionService;
using Stamps = QORTyxSDModificationStatus;

class SaveStreams : public RepositoryTest {
protected:
    static SD& StreamOf(const QORComponentId& part, const Key& key = Key::Authoring())
    {
        SD* const descriptor = QORTyxComponentStreamsAccess(part).GetSDByKey(key);
        Require(descriptor ? S_OK : E_POINTER, "GetSDByKey");
        return *descriptor;
    }

    static QORTyxStreamDescriptorsMediator& MediatorOf(const QORComponentId& part)
    {
        return *QORTyxComponentStreamsAccess(part).GetMediator();
    }

    static std::string CachedContentOf(const SD& descriptor)
    {
        QORHovUrl cached;
        Require(QORRuzExposedCacheServices::FromIndexedUrlToPWCachedUrl(
                    descriptor.GetIndexUrl(), descriptor.GetLateType(), descriptor.GetModificationStatus().lastStream,
                    cached),
                "FromIndexedUrlToPWCachedUrl");
        return ReadFile(cached.GetText().ToStdString());
    }

    static QORUnicodeString DigestOf(const SD& descriptor)
    {
        return "{MD5}" + QORMD5::Compute(AsOctets(CachedContentOf(descriptor))).ConvertToHexaString();
    }

    QORComponentId ReopenToEdit(const QORComponentId& part)
    {
        const QORComponentId reopened = Reopen(part);
        SwitchTo(reopened);
        return reopened;
    }

    /// A save while a file stands in the place of that folder of the repository.
    HRESULT SaveWithout(const std::string& folder, const QORComponentId& part)
    {
        const std::string path = m_folder.Path("repository/" + folder);
        std::filesystem::rename(path, path + ".away");
        m_folder.WriteFile("repository/" + folder, "");
        const HRESULT result = m_repository.Save(part);
        std::filesystem::remove(path);
        std::filesystem::rename(path + ".away", path);
        return result;
    }

    /// Runs `stream` in a stream management context, which is kept or dropped.
    static HRESULT InTransaction(bool keep, const std::function<HRESULT(const QORUuid&)>& stream)
    {
        auto& manager = QORRuzTarvIOTransactionsManager::GetTarvIoTransactionManager();
        const QORUuid transaction;
        EXPECT_EQ(S_OK, manager.NewStreamMgtContext(QORRuzStreamMgtKind::Vault, transaction));
        const HRESULT result = stream(transaction);
        if (keep) {
            Require(manager.CommunicateWithVault(transaction), "CommunicateWithVault");
            Require(manager.FlushToPersistentCache(transaction), "FlushToPersistentCache");
        }
        EXPECT_EQ(S_OK, manager.EndStreamMgtContext(transaction));
        return result;
    }

    Service::SDDefInfosList SaveLocally(const QORComponentId& part)
    {
        Service::SDDefInfosList streams;
        Require(Service().GenerateSDsToSave(part, nullptr, streams), "GenerateSDsToSave");
        Require(Service().StreamInCacheAndComputeMD5(part, streams), "StreamInCacheAndComputeMD5");
        return streams;
    }
};

TEST(SessionStamps, CountOnFromTheProcessIdAndRunAheadOfTheClock)
{
    // The process id and the clock are the process's: the tests after this one meet the real ones.
    const ScopeExit restore([] {
        SetProcessId({});
        SetCurrentTime({});
    });
    SetProcessId(130);
    SetCurrentTime(QORTime(1126787628 + 10));
    EXPECT_EQ(Service::StaticComputeWs(), 10 * 64 + 2);
    for (int stamp = 10 * 64 + 3; stamp <= 11 * 64 + 1; ++stamp)
        EXPECT_EQ(Service::StaticComputeWs(), stamp);
    SetCurrentTime(QORTime(1126787628 + 20));
    EXPECT_EQ(Service::StaticComputeWs(), 20 * 64 + 1);

    // A stamp is an unsigned number: past 2^31 it does not turn negative.
    static_assert(std::is_same_v<decltype(Service::StaticComputeWs()), std::uint32_t>);
    SetCurrentTime(QORTime(1126787628 + 40'000'000));
    EXPECT_EQ(Service::StaticComputeWs(), 40'000'000u * 64 + 1);
}

TEST_F(SaveStreams, ASaveSettlesEveryStampAndWritesNothingTwice)
{
    const QORComponentId part = NewRepresentation("part", 3);
    SaveProduct(part);

    const SD& main = StreamOf(part);
    const SD& visu = StreamOf(part, Key::AuthoringVisu());
    const int stamp = main.GetSessionStamp();
    EXPECT_EQ(main.GetModificationStatus(), (Stamps{stamp, stamp, stamp, 0, stamp, stamp}));
    EXPECT_EQ(main.GetWatermarkStamp(), stamp);
    EXPECT_FALSE(main.HasFlag(SD::NewUrlPending | SD::PlugAfterTransaction | SD::SaveStarted | SD::StreamSkipped));
    EXPECT_FALSE(DocumentOf(part).Dirty());
    EXPECT_EQ(visu.GetStoredSynchroStamp(), stamp);
    EXPECT_EQ(CachedContentOf(visu), "<feature=3;>");

    const QORHovUrl address = main.GetIndexUrl();
    const int visuStamp = visu.GetSessionStamp();
    EXPECT_EQ(S_OK, part.ToModify());
    SaveProduct(part);
    EXPECT_EQ(main.GetIndexUrl(), address);
    EXPECT_EQ(visu.GetSessionStamp(), visuStamp);
}

TEST_F(SaveStreams, AFailedSaveKeepsStampsAddressAndContentAndTheRetrySucceeds)
{
    QORComponentId part = NewRepresentation("part", 1);
    AddData(DocumentOf(part), "notes", "not loaded before the failure");
    part = Reopen(part);
    SwitchTo(part, "PartEdit_Mode");
    EXPECT_EQ(S_OK, FeatureOf(part).SetValue(2));
    const SD& main = StreamOf(part);
    const Stamps stamps = main.GetModificationStatus();
    const QORHovUrl address = main.GetIndexUrl();

    for (const char* broken : {"vault", "records"}) {
        EXPECT_TRUE(FAILED(SaveWithout(broken, part))) << broken;
        EXPECT_EQ(main.GetModificationStatus(), stamps);
        EXPECT_EQ(main.GetIndexUrl(), address);
        EXPECT_TRUE(DocumentOf(part).Dirty());
    }

    part = ReopenToEdit(part);
    EXPECT_EQ(FeatureOf(part).GetValue(), 2);
    EXPECT_EQ(GetData(DocumentOf(part), "notes"), "not loaded before the failure");
    EXPECT_EQ(CachedContentOf(StreamOf(part, Key::AuthoringVisu())), "<feature=2;>");
}

TEST_F(SaveStreams, WorkThatIsOnlyInTheCacheSurvivesAFailedSave)
{
    LogCapture log;
    QORComponentId part = ReopenToEdit(NewRepresentation("part", 1));
    EXPECT_EQ(S_OK, FeatureOf(part).SetValue(2));
    Require(QORTyxComponentStreamsAccess(part).SwitchToLoadingMode("PLM_Mode", QORTyxSwitchOption::UnloadModifiedData),
            "SwitchToLoadingMode");

    EXPECT_TRUE(FAILED(SaveWithout("vault", part)));
    SaveProduct(part);
    SwitchTo(part);
    EXPECT_FALSE(DocumentOf(part).Dirty());
    EXPECT_EQ(FeatureOf(ReopenToEdit(part)).GetValue(), 2);
}

TEST_F(SaveStreams, AnUnloadThatTheCacheCannotKeepFailsAndKeepsTheWork)
{
    LogCapture log;
    const QORComponentId part = ReopenToEdit(NewRepresentation("part", 1));
    EXPECT_EQ(S_OK, FeatureOf(part).SetValue(2));
    const SD& main = StreamOf(part);
    const Stamps stamps = main.GetModificationStatus();
    {
        // The cache keeps an entry by naming a marker after its stamp.
        const FileFaults full([](FileOperation operation, const std::string& path) {
            const std::string name = std::filesystem::path(path).filename();
            const bool isMarker =
                !name.empty() && std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; });
            return operation == FileOperation::Rename && isMarker ? STG_E_MEDIUMFULL : S_OK;
        });
        EXPECT_TRUE(FAILED(QORTyxComponentStreamsAccess(part).SwitchToLoadingMode(
            "PLM_Mode", QORTyxSwitchOption::UnloadModifiedData)));
    }
    EXPECT_EQ(main.GetModificationStatus(), stamps);
    ASSERT_NE(main.GetDocument(), nullptr);
    EXPECT_EQ(FeatureOf(part).GetValue(), 2);

    Require(QORTyxComponentStreamsAccess(part).SwitchToLoadingMode("PLM_Mode", QORTyxSwitchOption::UnloadModifiedData),
            "SwitchToLoadingMode");
    EXPECT_EQ(main.GetDocument(), nullptr);
    SwitchTo(part);
    EXPECT_EQ(FeatureOf(part).GetValue(), 2);
    EXPECT_TRUE(DocumentOf(part).Dirty());
}

TEST_F(SaveStreams, AStateThatUndoBringsBackIsSavedAgain)
{
    const QORComponentId part = NewRepresentation("part", 1);
    SaveProduct(part);
    host::History history;
    EXPECT_EQ(S_OK, history.Begin("edit"));
    EXPECT_EQ(S_OK, FeatureOf(part).SetValue(2));
    SaveProduct(part);
    ASSERT_EQ(history.Undo(), S_OK);
    ASSERT_EQ(FeatureOf(part).GetValue(), 1);

    const QORComponentId reopened = ReopenToEdit(part);
    EXPECT_EQ(FeatureOf(reopened).GetValue(), 1);
    const SD& visu = StreamOf(reopened, Key::AuthoringVisu());
    EXPECT_EQ(CachedContentOf(visu), "<feature=1;>");
    EXPECT_EQ(visu.GetSynchroStamp(), StreamOf(reopened).GetSessionStamp());
}

TEST_F(SaveStreams, ALocalSavePublishesDigestsAndLeavesTheSaveToBeDone)
{
    const QORComponentId part = NewRepresentation("part", 3);
    const Service::SDDefInfosList streams = SaveLocally(part);

    const SD& main = StreamOf(part);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0]->watermarkStamp, DigestOf(main));
    EXPECT_EQ(streams[0]->sessionStamp, main.GetSessionStamp());
    EXPECT_EQ(streams[1]->watermarkStamp, DigestOf(StreamOf(part, Key::AuthoringVisu())));
    EXPECT_EQ(streams[1]->synchroStamp, streams[0]->watermarkStamp);
    EXPECT_TRUE(main.IsStampInSynchro(QORVrimStampPurpose::LastLocalSave));
    EXPECT_FALSE(main.IsUnmodified());

    EXPECT_EQ(FeatureOf(ReopenToEdit(part)).GetValue(), 3);
}

TEST_F(SaveStreams, ALocalSaveThatFailsHalfWayCountsForNoStream)
{
    LogCapture log;
    const QORComponentId part = NewRepresentation("part", 3);
    Service::SDDefInfosList streams;
    Require(Service().GenerateSDsToSave(part, nullptr, streams), "GenerateSDsToSave");
    const Stamps stamps = StreamOf(part).GetModificationStatus();

    StreamOf(part, Key::AuthoringVisu()).SetFlag(SD::DocumentDetached);
    EXPECT_EQ(Service().StreamInCacheAndComputeMD5(part, streams), SD::kDocumentDetached);
    EXPECT_EQ(StreamOf(part).GetModificationStatus(), stamps);

    StreamOf(part, Key::AuthoringVisu()).SetFlag(SD::DocumentDetached, false);
    EXPECT_EQ(FeatureOf(ReopenToEdit(part)).GetValue(), 3);
}

TEST_F(SaveStreams, AStoredThumbnailIsLeftOutOfALocalSave)
{
    const QORComponentId part = NewRepresentation("part", 1);
    SaveProduct(part);
    AddStoredStream(part, Key::JpegThumbnail(), "jpeg", 7, StreamOf(part).GetSessionStamp());
    Service::SDDefInfosList streams;
    EXPECT_EQ(Service().GenerateSDsToSave(part, nullptr, streams), E_FAIL);

    EXPECT_EQ(S_OK, FeatureOf(part).SetValue(2));
    EXPECT_EQ(SaveLocally(part).size(), 2u);
}

TEST_F(SaveStreams, TheRecordRestoresModeAndStampsInAnotherSession)
{
    QORComponentId part = ReopenToEdit(NewRepresentation("part", 1));
    EXPECT_EQ(S_OK, FeatureOf(part).SetValue(2));
    SaveLocally(part);
    const Stamps main = StreamOf(part).GetModificationStatus();
    const Stamps visu = StreamOf(part, Key::AuthoringVisu()).GetModificationStatus();
    QORBinary record;
    ASSERT_EQ(MediatorOf(part).SerializeRepRef(record), S_OK);

    const QORPLMID identifier = part.GetPLMID();
    RestartSession();
    part = OpenProduct(identifier);
    QORUnicodeString mode;
    ASSERT_EQ(MediatorOf(part).UnserializeRepRef(record, mode), S_OK);
    EXPECT_EQ(MediatorOf(part).ApplyRepRef(true), S_OK);
    EXPECT_EQ(mode, "AuthoringFullEdit_Mode");
    EXPECT_EQ(StreamOf(part).GetModificationStatus(), main);
    EXPECT_EQ(StreamOf(part, Key::AuthoringVisu()).GetModificationStatus(), visu);
}

TEST_F(SaveStreams, AnUnmodifiedStreamIsCopiedToAnotherAddressWithoutBeingLoaded)
{
    const QORComponentId part = Reopen(NewRepresentation("part", 1));
    SD& main = StreamOf(part);
    const QORHovUrl copy("vault", "elsewhere", "copy");
    const auto stream = [&](const QORUuid& transaction) {
        return Service().AssociateServerUrlToSD(copy, Key::Authoring(), part, transaction);
    };

    EXPECT_EQ(InTransaction(true, stream), S_OK);
    EXPECT_FALSE(main.HasFlag(SD::StreamSkipped));
    EXPECT_EQ(main.SetIndexUrl(copy), E_UNEXPECTED);
    EXPECT_EQ(main.Stream(true), S_OK);
    EXPECT_EQ(main.GetIndexUrl(), copy);
    EXPECT_EQ(DocumentCount(), 0);

    EXPECT_EQ(InTransaction(true, stream), S_OK);
    EXPECT_TRUE(main.HasFlag(SD::StreamSkipped));
    EXPECT_TRUE(SUCCEEDED(main.ExportForCloning(true)));
    SwitchTo(part);
    EXPECT_EQ(FeatureOf(part).GetValue(), 1);
}

TEST_F(SaveStreams, ADerivedDocumentIsStoredOnceHoweverOftenThatFails)
{
    const QORComponentId part = Keep(Product().CreateRepresentation("part"));
    SD& derived = AddStoredStream(part, Key::AuthoringDerivedFromCollaborative(), "QORPart", 0, 0);
    QORDocument& document = NewDocument();
    QORTyxPropertyServices::RetrieveQORSummaryInformation(&document, false)
        ->define_property("DerivedFromCollaborative", CORBAAny(1));
    Require(derived.AttachDocument(&document, SD::AttachMode::New), "AttachDocument");
    const auto save = [&](bool success) {
        derived.MarkSDAsModifiedSinceLastStreamOperation(false);
        const HRESULT result = InTransaction(success, [&](const QORUuid& transaction) {
            return derived.StreamToUrlConnection(derived.GetIndexUrl(), derived.GetSessionStamp(), "", transaction);
        });
        static_cast<void>(derived.Stream(success));  // the result looked at is the one answered
        return result;
    };

    EXPECT_EQ(save(false), S_OK);
    EXPECT_EQ(QORTyxGetDerivedFromCollaborativeDocumentState(&document), 1);
    EXPECT_EQ(save(true), S_OK);
    EXPECT_EQ(QORTyxGetDerivedFromCollaborativeDocumentState(&document), 2);
    EXPECT_EQ(save(false), E_UNEXPECTED);
}

TEST_F(SaveStreams, GeneratedContentIsSavedAsItIsUntilItIsEdited)
{
    struct Streamer : QORRuzFileStreamer {
        HRESULT Stream(QORILockBytes2& target) override { return WriteExactly(target, 0, bytes.data(), bytes.size()); }
        QORUnicodeString GetType() const override { return "QORPart"; }
        std::string bytes;
    };
    const auto streamer = QORMakeRef<Streamer>();
    QORDocument& original = NewDocument();
    AddFeature(original, "feature", 1);
    streamer->bytes = ReadFile(SaveAs(original, "a.QORPart"));

    for (const double value : {1, 2}) {
        RestartSession();
        const QORRef<QORRuzFileStreamer> streamers[] = {streamer};
        std::vector<QORRef<QORRuzBepUrlUsageCtx>> generated;
        Require(QORRuzBepGenerator::StreamsFilesInCache(streamers, generated), "StreamsFilesInCache");
        QORComponentId part = Keep(Product().CreateRepresentation("part"));
        ASSERT_EQ(
            QORTyxRepRefLoadingServices::InitLoadingStatusForCreationFactory(part, "QORPart", {}, generated[0].Get()),
            S_OK);
        if (value != 1) {
            EXPECT_EQ(S_OK, FeatureOf(part).SetValue(value));
        }

        part = ReopenToEdit(part);
        EXPECT_EQ(FeatureOf(part).GetValue(), value);
        EXPECT_EQ(CachedContentOf(StreamOf(part)) == streamer->bytes, value == 1);
    }
}

class TextConverter : public QORETyxConverter3 {
    QOR_CLASS(TextConverter, QORETyxConverter3);

public:
    HRESULT StreamDocumentToExternalFormat(QORDocument&, QORILockBytes2& target, const QORUnicodeString&,
                                           QORQuvKeyValueBlock&, const QORIRuzIncidentCollector_var&) override
    {
        LockBytesOpening opening;
        QOR_RETURN_IF_FAILED(opening.Open(target, STGM_READWRITE));
        QOR_RETURN_IF_FAILED(WriteExactly(target, 0, "text", 4));
        return opening.Close();
    }
};
QOR_CREATABLE(TextConverter);

TEST_F(SaveStreams, AStreamInAnExternalFormatIsWrittenAndPublishedAsSuch)
{
    QORTyxConverterDictionary::Get().Insert(QORTyxConverterDictionary::MakeKey({"Authoring", "", "fea", "xch"}),
                                            "TextConverter", QORTyxConverterKind::Any, nullptr);
    QORComponentId part = NewRepresentation("part", 0, "fea");
    StreamOf(part).SetPersistencyType("xch");

    part = Reopen(part);
    EXPECT_EQ(StreamOf(part).GetPersistencyType(), "xch");
    EXPECT_EQ(CachedContentOf(StreamOf(part)), "text");
}

TEST_F(SaveStreams, AContainerThatFailsAtTheEndDoesNotStopTheCleanUp)
{
    struct Failing : DataContainer {
        using DataContainer::DataContainer;
        HRESULT OnSaveEnd(bool) override { return E_FAIL; }
    };
    LogCapture log;
    DataContainer::DefineType<Failing>("FailingCont");
    const QORComponentId part = NewRepresentation("part");
    QORBaseUnknown_var container;
    Require(
        QORTyxComponentStreamsManager(part).CreateContainer("failing", "FailingCont", DataContainer::kType, container),
        "CreateContainer");
    const auto stream = [&](const QORUuid& transaction) {
        QORPLMStreamingResult published;
        return MediatorOf(part).StreamSDs({QORPLMStreamingType::Save, transaction}, published);
    };
    ASSERT_EQ(InTransaction(true, stream), S_OK);

    EXPECT_EQ(MediatorOf(part).OnStreamCompleted(true), E_UNEXPECTED);
    EXPECT_TRUE(log.Contains("TYXxSAVE08"));
    for (const QORRef<SD>& descriptor : MediatorOf(part).GetSDs())
        EXPECT_TRUE(descriptor->IsUnmodified() && !descriptor->HasFlag(SD::NewUrlPending));
}

TEST_F(SaveStreams, AFailedSaveOfStreamsWithoutDocumentsEndsForEachOfThem)
{
    LogCapture log;
    const QORComponentId part = Reopen(NewRepresentation("part", 1));
    std::vector<std::pair<Stamps, QORHovUrl>> before;
    for (const QORRef<SD>& descriptor : MediatorOf(part).GetSDs()) {
        ASSERT_EQ(descriptor->GetDocument(), nullptr);
        before.emplace_back(descriptor->GetModificationStatus(), descriptor->GetIndexUrl());
    }
    const auto stream = [&](const QORUuid& transaction) {
        QORPLMStreamingResult published;
        for (const QORRef<SD>& descriptor : MediatorOf(part).GetSDs()) {
            Require(descriptor->StreamToUrlConnection(descriptor->GetIndexUrl(),
                                                      descriptor->GetModificationStatus().lastStream, "", transaction),
                    "StreamToUrlConnection");
        }
        return S_OK;
    };
    InTransaction(false, stream);

    // The master stream cannot be brought back without its document, which is said; the others end as usual.
    EXPECT_EQ(MediatorOf(part).OnStreamCompleted(false), E_UNEXPECTED);
    EXPECT_TRUE(log.Contains("Save Failed and impossible to Get QORDocument to restore it to previous state"));
    for (std::size_t i = 0; i < before.size(); ++i) {
        const SD& descriptor = *MediatorOf(part).GetSDs()[i];
        EXPECT_EQ(descriptor.GetModificationStatus(), before[i].first) << i;
        EXPECT_EQ(descriptor.GetIndexUrl(), before[i].second) << i;
        EXPECT_FALSE(descriptor.HasFlag(SD::SaveStarted | SD::NewUrlPending | SD::StreamSkipped)) << i;
    }
    EXPECT_EQ(FeatureOf(ReopenToEdit(part)).GetValue(), 1);
}

/// The switch is read once per process, so these tests run in a fresh one, where it is set from the start.
class SaveForeignStreams : public SaveStreams {
protected:
    SaveForeignStreams()
    {
        if (IsTheFreshProcess())
            setenv("TYX_FULL_DYNAMIC_PERSIST_TYPING", "1", 1);
    }

    QORComponentId NewHolder(bool largeFile)
    {
        const QORComponentId part = NewRepresentation("part");
        QORHovUrl url;
        EXPECT_EQ(S_OK, QORHovUrlUtils::FromNativeFilePathToUrl(m_folder.WriteFile("a.scan", "points"), url));
        if (largeFile)
            Require(QORHovUrlAndStreamManager::CreateHardLinkW(QORHovUrl(url), {"fileLF", "", "a.scan"}, url),
                    "CreateHardLinkW");
        Require(QORTyxRepRefLoadingServices::AddDynamicExtendedSD(part.GetObjectInSession(), "scan", "a", url,
                                                                  largeFile, m_key),
                "AddDynamicExtendedSD");
        return part;
    }

    QORComponentId ReopenToExport(const QORComponentId& former)
    {
        const QORComponentId part = Reopen(former);
        SwitchTo(part, "AuthoringFullExtended_Mode");
        return part;
    }

    std::string Exported(const QORComponentId& part)
    {
        Require(QORTyxNonZYREXStreamsManager(part).ExportFile(m_key, m_folder.Path("out.scan"), true), "ExportFile");
        return ReadFile(m_folder.Path("out.scan"));
    }

    Key m_key;
};

TEST_F(SaveForeignStreams, ALargeFileSurvivesALocalSaveAndThenASave)
{
    EXPECT_IN_A_FRESH_PROCESS({
        const QORComponentId part = NewHolder(true);
        SD& scan = StreamOf(part, m_key);
        ASSERT_TRUE(scan.NeedsLargeFileCopy(SD::LargeFilePurpose::Stream));
        const auto stream = [&](const QORUuid& transaction) {
            QORPLMStreamingResult published;
            return MediatorOf(part).StreamSDs({QORPLMStreamingType::LocalSave, transaction}, published);
        };
        ASSERT_EQ(InTransaction(true, stream), S_OK);
        EXPECT_EQ(MediatorOf(part).OnLocalSaveCompleted(true), S_OK);

        EXPECT_EQ(Exported(ReopenToExport(part)), "points");
    });
}

TEST_F(SaveForeignStreams, ALocalStorageKeepsItsKindAndItsExtension)
{
    EXPECT_IN_A_FRESH_PROCESS({
        EXPECT_EQ(S_OK, QORTyxNonZYREXStreamDescriptorPrivateServices::NonZYREXSDDeclaration(
                            "scan", "QORNonZYREXDocument", "scan"));
        QORComponentId part = NewHolder(false);
        ASSERT_EQ(QORTyxNonZYREXStreamsManager(part).SetAsLocalStorage(m_key), S_OK);

        part = ReopenToExport(part);
        SD::ExtendedKind kind{};
        EXPECT_TRUE(StreamOf(part, m_key).GetExtendedKind(kind));
        EXPECT_EQ(StreamOf(part, m_key).GetPersistencyType(), "scan");
        EXPECT_EQ(Exported(part), "points");
    });
}

TEST_F(SaveForeignStreams, AFileImportedAsLocalStorageIsExportedAndSavedAsTheStream)
{
    EXPECT_IN_A_FRESH_PROCESS({
        EXPECT_EQ(S_OK, QORTyxNonZYREXStreamDescriptorPrivateServices::NonZYREXSDDeclaration(
                            "scan", "QORNonZYREXDocument", "scan"));
        QORComponentId part = NewHolder(false);
        QORTyxNonZYREXStreamsManager streams(part);
        const std::string local = m_folder.WriteFile("local.scan", "local points");
        QORUnicodeString path;
        EXPECT_EQ(streams.ImportLocalStoragePath(m_key, local), E_INVALIDARG) << "not marked as local storage";
        ASSERT_EQ(streams.SetAsLocalStorage(m_key), S_OK);
        EXPECT_EQ(streams.ExportLocalStoragePath(m_key, path), E_INVALIDARG) << "no local storage yet";
        EXPECT_EQ(streams.ImportLocalStoragePath(m_key, m_folder.Path("absent.scan")), E_FAIL);

        ASSERT_EQ(streams.ImportLocalStoragePath(m_key, local), S_OK);
        ASSERT_EQ(streams.ExportLocalStoragePath(m_key, path), S_OK);
        EXPECT_EQ(path, local);
        FD::FileDescriptionBehavior behavior{};
        static_assert(std::is_same_v<decltype(streams.IsALocalStorage(m_key, behavior)), unsigned char>);
        EXPECT_EQ(streams.IsALocalStorage(m_key, behavior), 1);

        SaveProduct(part);
        part = ReopenToExport(part);
        EXPECT_EQ(QORTyxNonZYREXStreamsManager(part).IsALocalStorage(m_key, behavior), 1);
        // The saved stream points at the file that it keeps in local storage, which is handed out again.
        QORUnicodeString kept;
        EXPECT_EQ(QORTyxNonZYREXStreamsManager(part).ExportLocalStoragePath(m_key, kept), S_OK);
        EXPECT_EQ(kept, local);
        EXPECT_EQ(Exported(part), "local points");
    });
}

TEST_F(SaveForeignStreams, AFileKeepsItsExtensionThroughEverySave)
{
    EXPECT_IN_A_FRESH_PROCESS({
        const QORComponentId part = NewHolder(false);
        SD& scan = StreamOf(part, m_key);
        for (int round = 0; round < 2; ++round) {
            scan.MarkSDAsModifiedSinceLastStreamOperation(false);
            QORPLMStreamingResult published;
            const auto stream = [&](const QORUuid& transaction) {
                return MediatorOf(part).StreamSDs({QORPLMStreamingType::Save, transaction}, published);
            };
            ASSERT_EQ(InTransaction(true, stream), S_OK);
            EXPECT_EQ(MediatorOf(part).OnStreamCompleted(true), S_OK);
            for (const QORPLMStreamDefinition& definition : published.GetStreamed()) {
                QORUnicodeString persistencyType, lateType;
                int synchroStamp = 0;
                EXPECT_TRUE(SUCCEEDED(definition.GetSecondaryDefinition(persistencyType, lateType, synchroStamp)));
                if (lateType == scan.GetLateType()) {
                    EXPECT_EQ(persistencyType, "scan") << round;
                }
            }
            EXPECT_EQ(scan.GetPersistencyType(), "scan") << round;
        }
    });
}

TEST_F(SaveForeignStreams, TheRecordRestoresTheWorkingFile)
{
    EXPECT_IN_A_FRESH_PROCESS({
        QORComponentId part = NewHolder(false);
        SaveProduct(part);
        QORUnicodeString projected;
        ASSERT_EQ(QORTyxNonZYREXStreamsManager(part).ProjectFile(m_key, nullptr, projected), S_OK);
        QORBinary record;
        ASSERT_EQ(MediatorOf(part).SerializeRepRef(record), S_OK);
        const auto foreign = QORTyxNonZYREXDocumentExt::Get(StreamOf(part, m_key).GetDocument());
        const QORTyxNonZYREXDocumentExt::State state = foreign->GetState();
        foreign->SetState({});

        QORUnicodeString mode;
        ASSERT_EQ(MediatorOf(part).UnserializeRepRef(record, mode), S_OK);
        EXPECT_EQ(MediatorOf(part).ApplyRepRef(true), S_OK);
        EXPECT_EQ(foreign->GetState().projectedFilePath, projected);
        EXPECT_EQ(foreign->GetState().referenceTime, state.referenceTime);
        EXPECT_EQ(foreign->GetState().systemProjection, state.systemProjection);
    });
}

TEST_F(SaveStreams, ARebindingOutlastsTheNextTransaction)
{
    SD& stream = AddStoredStream(Keep(Product().CreateRepresentation("part")), Key::AuthoringVisu(), "vmz");
    const QORHovUrl cached("vault", "elsewhere", "cached");
    EXPECT_EQ(Service().SetSDUrlAfterStreamInCache(&stream, {}, "name"), S_FALSE);
    EXPECT_EQ(Service().SetSDUrlAfterStreamInCache(&stream, cached, "name"), S_OK);
    EXPECT_TRUE(SUCCEEDED(stream.Stream(true)));
    EXPECT_EQ(stream.GetIndexUrl(), cached);
    EXPECT_EQ(stream.GetPersistencyName(), "name");
}

TEST_F(SaveStreams, PropertiesTakeDigestsFromTheCacheOrFromTheRepository)
{
    const QORComponentId part = Keep(Product().CreateRepresentation("part"));
    AddStoredStream(part, Key::Authoring(), "QORPart", 1, 1, "{md5}aa");
    SD& older = AddStoredStream(part, Key::AuthoringZYREXGubINZil(), "QORPart", 2, 1, "{md5}bb");
    SD& visu = AddStoredStream(part, Key::AuthoringVisu(), "vmz", 3, 2);
    EXPECT_EQ(S_OK, QORHovUrlAndStreamManager::AppendBufferInUrl(visu.GetIndexUrl(), "picture", 7));
    const QORUnicodeString digest = DigestOf(visu);

    QORPLMSDProperties ofOlder;
    QORPLMSDProperties ofVisu;
    EXPECT_TRUE(SUCCEEDED(Service::GetSDProperties(&older, false, ofOlder)));
    EXPECT_TRUE(SUCCEEDED(Service::GetSDProperties(&visu, false, ofVisu)));
    const auto stampsOf = [](const QORPLMSDProperties& properties) {
        return properties.GetValue(sd_keys().WS).GetString() + " "
               + properties.GetValue(sd_keys().SynchroStamp).GetString();
    };
    EXPECT_EQ(stampsOf(ofVisu), "3 2");

    constexpr int kBoth = Service::GubINZilProperties | Service::VisuProperties;
    QORPLMSDProperties* const both[] = {&ofOlder, &ofVisu};
    QORPLMSDProperties* const swapped[] = {&ofVisu, &ofOlder};
    EXPECT_EQ(Service().SetStreamDescriptorsWSAndSynchroStamp(part, Service::VisuProperties, both), E_UNEXPECTED);
    EXPECT_EQ(Service().SetStreamDescriptorsWSAndSynchroStamp(part, kBoth, swapped), E_FAIL);
    EXPECT_EQ(Service().SetStreamDescriptorsWSAndSynchroStamp(part, kBoth, both), S_OK);
    EXPECT_EQ(stampsOf(ofOlder), "{MD5}BB {MD5}AA");
    EXPECT_EQ(stampsOf(ofVisu), digest + " {MD5}BB");

    ofVisu.SetUrl(visu.GetIndexUrl());
    EXPECT_EQ(Service().SetStreamDescriptorsWSAndSynchroStampForDO(part, both), E_FAIL);
    EXPECT_TRUE(FindIncident("ERR_TYX_1145"));
    EXPECT_EQ(stampsOf(ofVisu), digest + " {MD5}AA");
}

TEST_F(SaveStreams, DefinitionsThatCannotBeReadAreSkipped)
{
    LogCapture log;
    QORPLMStreamDefinition main("1", "", "QORPart", "", "", 0);
    main.SetStreamAccess({"vault", "streams", "main"}, 42);
    const std::vector<QORPLMStreamDefinition> definitions = {
        {"2", "", "vmz", "", "", 0}, {"1", "WebFormat", ""}, {"8", "", ""}, main};

    QORQuvArray<QORTyxStreamDescriptorQualifiers> read;
    EXPECT_EQ(QORTyxStreamDescriptorsMediator::AddSDFromStreamDefinition(definitions, read), S_OK);
    ASSERT_EQ(read.Size(), 2);
    EXPECT_EQ(read[0].GetObjectQualifiers().GetSynchroStamp(), 42);
    EXPECT_TRUE(log.Contains("Invalid QORPLMStreamDefinition structure"));
}

TEST_F(SaveStreams, ARefreshUnloadsOnlyWhenALoadedStreamHasChanged)
{
    LogCapture log;
    const QORComponentId part = ReopenToEdit(NewRepresentation("part", 1));
    QORPLMStreamingResult published;
    ASSERT_EQ(MediatorOf(part).StreamSDs({QORPLMStreamingType::LocalSave, QORUuid()}, published), S_OK);
    std::vector<QORPLMStreamDefinition> definitions = published.GetStreamed();
    EXPECT_EQ(MediatorOf(part).CanRefreshSDs(definitions), S_OK);
    EXPECT_EQ(MediatorOf(part).CanRefreshSDs({definitions[0]}), E_FAIL);

    definitions[1].SetStreamAccess({"vault", "streams", "newer visualisation"}, 5);
    EXPECT_EQ(MediatorOf(part).RefreshFromStreamDefinitions(definitions), S_OK);
    EXPECT_EQ(ModeOf(part), "AuthoringFullEdit_Mode");
    EXPECT_EQ(StreamOf(part, Key::AuthoringVisu()).GetWatermarkStamp(), 5);

    definitions[0].SetStreamAccess({"vault", "streams", "newer part"}, 6);
    EXPECT_EQ(MediatorOf(part).CanRefreshSDs(definitions), E_FAIL);
    EXPECT_EQ(MediatorOf(part).RefreshFromStreamDefinitions(definitions), S_OK);
    EXPECT_EQ(ModeOf(part), "PLM_Mode");
    EXPECT_EQ(StreamOf(part).GetWatermarkStamp(), 6);
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(SaveStreams, ADocumentFollowsTheNewIdentityOfItsComponent)
{
    const QORComponentId part = NewRepresentation("part");
    const QORUnicodeString shown = DocumentOf(part).displayName();
    const QORUnicodeString stored = DocumentOf(part).StorageName();
    const QORPLMID next = Product().NewIdentifier(part.GetPLMType());

    ASSERT_EQ(
        QORIxoReidentificationRestrictedUsed::Reidentify(Product().GetSpace(), {part.GetPLMID()}, {next}, nullptr),
        S_OK);
    EXPECT_NE(DocumentOf(part).StorageName(), stored);
    EXPECT_EQ(DocumentOf(part).displayName(), shown);
}

}  // namespace
}  // namespace varnholt::test
