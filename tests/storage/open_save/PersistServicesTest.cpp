/*
 * Opens, saves, streams and exports documents through the persistence services, and checks the
 * HRESULT, the reported incidents, and what remains in the session and on disk. Two small document
 * types exchange their text with the tests through one shared string, so a test sets it before a
 * write and reads it after a load. Where the stored form matters, a test restarts the session
 * between save and open, so that the answer comes from the file and not from a document still in
 * memory. Disk failures are injected by guard objects that act on file operations while in scope,
 * or come from real permissions and mounts made in a child process.
 */
#include "support/FileTest.h"
#include "support/platform/Reports.h"
#include "varnholt/base/support/QORStreamArea.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORIDataObject.h"
#include "varnholt/document/object/QORIPersistent.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/document/session/GubTyxSession.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORILockBytes2Adapter.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/trace/QORFepXmlTraces.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/managers/QORStorageData.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/managers/StorageReports.h"
#include "varnholt/storage/open_save/QORIExportTypeManager.h"
#include "varnholt/storage/open_save/QORITyxStreamDescriptorPersistent.h"
#include "varnholt/storage/open_save/QORTyxDocumentPersistService.h"
#include "varnholt/storage/open_save/QORTyxPrivateLoadPersistServices.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"
#include "varnholt/storage/open_save/QORTyxPrivateSavePersistServices.h"
#include "varnholt/storage/properties/QORStorageProperty.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/storage/services/QORTyxCacheBackStreamTask.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <map>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace varnholt;
using namespace varnholt::test;
using testing::Contains;

namespace {

using Kinds = QORTyxPrivatePersistServices;
using Loader = QORTyxPrivateLoadPersistServices;
using Saver = QORTyxPrivateSavePersistServices;
class PersistServices : public FileTest {
protected:
    /// Saves a document whose summary holds a downgrade mark that cannot be read, and starts a new session.
    std::string SaveWithADamagedDowngradeMark()
    {
        QORDocument& written = NewDocument();
        AddData(written, "A", "a");
        const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(&written, false);
        // Saving accepts these words as they are. The damage shows only when an open tries to read
        // the marks back, so the save below still succeeds and gives the tests a file that is
        // otherwise whole.
        summary->define_properties({{"MinimalVersionToRead", CORBAAny(QORUnicodeString("damaged"))},
                                    {"DownwardOriginLevel", CORBAAny(QORUnicodeString("damaged"))}});
        const std::string path = SaveAs(written, "a.QORPart");
        // Without the restart, the next open of this path could find the written document in
        // session and never read the damaged marks.
        RestartSession();
        return path;
    }

    /// A save of all under `path` whose disk refuses the rename of the file that it writes after `written` others.
    static HRESULT SaveAllRefusingARename(QORDocument& document, const std::string& path, int written)
    {
        // Counts renames alone, because the && stops before the increment for other operations.
        // With written at 1, the first rename compares 0 and passes, the second compares 1 and
        // gets STG_E_MEDIUMFULL, and later ones pass again.
        int renames = 0;
        const FileFaults faults([&](FileOperation operation, const std::string&) {
            return operation == FileOperation::Rename && renames++ == written ? STG_E_MEDIUMFULL : HRESULT{S_OK};
        });
        // The guard is destroyed only after this call has given its result, so the refusal covers
        // the whole save and nothing after it.
        return QORDocumentServices::SaveAs(document, path, {}, true);
    }
};

/// What the last document of the two text types has read, and the next one writes.
std::string g_text;

/// A document type that keeps a text in lock bytes. It refuses one text, and fails to initialise after another.
class StreamedText : public QORITyxStreamDescriptorPersistent {
    QOR_CLASS(StreamedText, QORITyxStreamDescriptorPersistent);

public:
    HRESULT Stream(QORILockBytes2* lockBytes) override
    {
        return QORHovUrlAndStreamManager::CopyILB2ToILB2(MemoryLockBytes(g_text).Get(), lockBytes);
    }
    HRESULT Unstream(QORILockBytes2* lockBytes) override
    {
        // The text is kept before it is judged, so Init, which is given no bytes, can still look
        // at what was just read.
        g_text = ContentOf(*lockBytes);
        return g_text == "unreadable" ? E_FAIL : S_OK;
    }
    // Reached only by a text that Unstream accepted, which makes "inconsistent" fail one step
    // later than "unreadable". It fails by an exception and not by a result, and the loader has to
    // turn that into E_FAIL.
    void Init(bool)
    {
        if (g_text == "inconsistent")
            throw QORError("Inconsistent", "Test");
    }
    QORBaseUnknown_var GetRootContainer(const char*) { return {}; }
};
QOR_LATE_TYPE("streamed", "QORDocument");
QOR_DEFINE_EXTENSION(StreamedText, "streamed", QORExtensionKind::Code);
QOR_ANSWERS(StreamedText, QORITyxStreamDescriptorPersistent, QORInit);

/// A document type that keeps a text in a plain file, and exports it as "txt".
class FiledText : public QORBaseUnknown {
    QOR_CLASS(FiledText, QORBaseUnknown);

public:
    bool Dirty() { return true; }
    void Save() {}
    // There is no result to return, so a failed write shows up as a test failure here instead of
    // reaching the caller.
    void SaveAs(const char* path, bool) { EXPECT_EQ(S_OK, ReplaceFileContent(path, g_text)); }
    // This and Load_B leave g_text alone. A text that comes back from this type has therefore gone
    // through the forms that take a path.
    void SaveAs_B(const _SEQUENCE_octet&, bool) {}
    void Load(const char* path, bool) { g_text = ReadFile(path); }
    void Load_B(const _SEQUENCE_octet&, bool) {}

    // The stream area carries the target path as a C string, not the data. The format is ignored
    // because QueryGetData accepts only one.
    void ExportData(const char*, QORStreamArea* path) { SaveAs(static_cast<const char*>(path->Get()), false); }
    std::vector<QORUnicodeString> ListFormats() { return {"txt"}; }
    bool QueryGetData(const char* format) { return ListFormats().front() == format; }
};
QOR_LATE_TYPE("filed", "QORDocument");
QOR_DEFINE_EXTENSION(FiledText, "filed", QORExtensionKind::Code);
QOR_ANSWERS(FiledText, QORIPersistent, QORIDataObject);

// Registered under the document type and the format joined by an underscore, so an export of a
// "filed" document to "stl" finds it. It writes "mesh" whatever the document holds, which lets a
// test tell this way of exporting from the document's own ExportData.
class MeshExporter : public QORIExportTypeManager {
    QOR_CLASS(MeshExporter, QORIExportTypeManager);

public:
    HRESULT ExportData(QORDocument*, const QORUnicodeString& path) override { return ReplaceFileContent(path, "mesh"); }
};
QOR_DEFINE_EXTENSION(MeshExporter, "filed_stl", QORExtensionKind::Code);
QOR_ANSWERS(MeshExporter, QORIExportTypeManager);

TEST_F(PersistServices, EveryKindOfDocumentGoesThroughAnAddressWithoutAFile)
{
    // The three types cover three ways of keeping content: containers in a native document, lock
    // bytes, and a plain file reached by its path.
    for (const char* type : {"QORPart", "streamed", "filed"}) {
        SCOPED_TRACE(type);
        const QORHovUrl url("TRIXELVS", "site", type);
        std::unique_ptr<QORHovURLConnection> connection;
        ASSERT_EQ(QORHovUrlAndStreamManager::OpenConnection(url, connection), S_OK);
        QORDocument* document = &NewDocument(type);
        const bool isNative = Kinds::IsGubDocument(document) == S_OK;
        if (isNative)
            AddData(*document, "A", "text");
        g_text = "text";
        ASSERT_EQ(QORTyxDocumentPersistService().StreamDocumentToUrlConnection(document, connection.get()), S_OK);

        RestartSession();
        // Emptied so that the text left over from the write cannot pass for one that was read
        // back.
        g_text.clear();
        const QORRef<QORIDocId> id = FileId(m_folder.Path("a.") + type, type);
        // The first round reads the document from the address and answers S_OK. The second finds
        // it already in session and answers S_FALSE, and must still hand out the document with its
        // content and its connection.
        for (const HRESULT expected : {S_OK, S_FALSE}) {
            ASSERT_EQ(QORTyxDocumentPersistService().OpenDocumentFromComponentIdDocIdAndUrl(
                          document, QORComponentId_Null, *id, url),
                      expected);
            EXPECT_EQ(isNative ? GetData(*document, "A") : g_text, "text");
            EXPECT_TRUE(QORTyxWDoc(*document).GetURLConnection());
        }
    }
}

TEST_F(PersistServices, ATypeThatWouldLeadTheProjectionOutOfTheCacheIsRefused)
{
    const QORHovUrl url("TRIXELVS", "site", "a");
    std::unique_ptr<QORHovURLConnection> connection;
    ASSERT_EQ(QORHovUrlAndStreamManager::OpenConnection(url, connection), S_OK);
    // The type ends in the name of a registered type, but its two ".." steps would climb out of a
    // folder if it were used as part of a path. The call must refuse it before any document is
    // made.
    const QORRef<QORIDocId> id = FileId(m_folder.Path("a"), "x/../../filed");
    QORDocument* document = nullptr;
    EXPECT_EQ(QORTyxDocumentPersistService().OpenDocumentFromComponentIdDocIdAndUrlConnection(
                  document, QORComponentId_Null, *id, *connection, false, false),
              E_INVALIDARG);
    EXPECT_EQ(document, nullptr);
}

TEST_F(PersistServices, ADocumentThatFailsToReadOrInitialiseIsTakenBack)
{
    // The first text is refused by Unstream, the second is read and then fails in Init. Both must
    // end the same way: E_FAIL, a null document and an empty session.
    for (const char* text : {"unreadable", "inconsistent"}) {
        QORDocument* document = nullptr;
        EXPECT_EQ(
            Loader::UnstreamDocumentFromILB2(MemoryLockBytes(text).Get(), FileId("/a", "streamed").Get(), document),
            E_FAIL);
        EXPECT_EQ(document, nullptr);
        EXPECT_EQ(DocumentCount(), 0);
    }
    EXPECT_THAT(IncidentKeys(), Contains("ERR_TYX_1010"));
}

TEST_F(PersistServices, ADocumentWithADamagedDowngradeMarkIsTakenBack)
{
    const std::string path = SaveWithADamagedDowngradeMark();

    // Kept in session, the half-made document would be handed out by the next open as if it had opened.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QORDocument* document = nullptr;
        EXPECT_EQ(QORDocumentServices::Open(path, document), E_FAIL) << attempt;
        EXPECT_EQ(document, nullptr);
        // SaveWithADamagedDowngradeMark left the session empty, so a count above zero could only
        // come from the open that just failed.
        EXPECT_EQ(DocumentCount(), 0);
    }
}

TEST_F(PersistServices, OnlyAnOpenFromAPathTracesTheStepThatFailed)
{
    const std::string path = SaveWithADamagedDowngradeMark();

    QORFepXmlTraces::StartTrace(m_folder.Path());
    QORDocument* document = nullptr;
    EXPECT_EQ(QORDocumentServices::Open(path, document), E_FAIL);  // through the vault's opener
    EXPECT_EQ(Loader::Open(nullptr, path, document, {}, false), E_FAIL);
    EXPECT_EQ(
        Loader::UnstreamDocumentFromILB2(MemoryLockBytes("unreadable").Get(), FileId("/a", "streamed").Get(), document),
        E_FAIL);
    QORFepXmlTraces::StopTrace();

    const std::string xml = ReadFile(m_folder.Path("Traces.xml"));
    const auto count = [&](std::string_view text) {
        int found = 0;
        // The search resumes one character after the last match, so it always advances and ends at
        // npos.
        for (std::size_t at = xml.find(text); at != std::string::npos; at = xml.find(text, at + 1))
            ++found;
        return found;
    };
    // Of the three failures, the two opens from the path reach the damaged marks, while all three
    // leave through the traced exit, hence 2 and 3. The third fails inside Unstream itself, yet
    // "UnstreamDocument FAILED " stays at 0, because a read from lock bytes does not trace the
    // step that failed.
    EXPECT_EQ(count("Error during parse of downgrad Zil-Zil flags"), 2);
    EXPECT_EQ(count("Exiting UnstreamDocument with RC"), 3);
    EXPECT_EQ(count("InitializeDocument FAILED "), 1);
    EXPECT_EQ(count("UnstreamDocument FAILED "), 0);
}

TEST_F(PersistServices, AFailedOpenFromMemorySparesTheDocumentInSession)
{
    const std::string path = SaveSample("a.QORPart");
    QORDocument& open = Open("a.QORPart");
    // Builds a valid compound file whose document record is nonsense. The loader thus fails once
    // on bytes that are no compound file at all, and once further on, after the storage could be
    // opened.
    EditFile(m_folder.Path("bad"),
             [](QORStorage& root) { PutRecord(*SubStorage(root, "ZYREX1"), QORStorageType::Document, "A", "B"); });
    for (const std::string& bytes : {std::string("no compound file"), ReadFile(m_folder.Path("bad"))}) {
        // Starts at the document in session instead of null, so the check below proves that a
        // failure clears the pointer. The identifier is also that of the open document, which must
        // survive the failed read with its data.
        QORDocument* document = &open;
        EXPECT_EQ(
            Loader::OpenFromILockBytes2(MemoryLockBytes(bytes).Get(), QORComponentId_Null, *FileId(path), document),
            E_FAIL);
        EXPECT_EQ(document, nullptr);
    }
    EXPECT_EQ(SampleData(open), "abc");
}

TEST_F(PersistServices, OpeningAgainCompletesTheDocumentInTheGlobalLoadMode)
{
    const std::string path = SaveSample("a.QORPart");
    QORDocument* document = nullptr;
    EXPECT_EQ(Loader::Open(nullptr, path, document, "QORUnloadable", false), E_FAIL);
    ASSERT_EQ(Loader::Open(nullptr, path, document, "", true), S_OK);
    // The document is already in session, so the answer is S_FALSE and its three containers stay
    // unloaded under the load mode in force so far.
    EXPECT_EQ(Loader::Open(nullptr, path, document, "", false), S_FALSE);
    EXPECT_EQ(LoadedCount(*document), 0);
    QORStorageManager::SetLoadMode(QORLoadMode::Global);
    // The same call now loads the containers that were left out, though the document itself is not
    // opened anew. Asking with false does not lift the read-only state either: the first open,
    // made with true, decided it.
    EXPECT_EQ(Loader::Open(nullptr, path, document, "", false), S_FALSE);
    EXPECT_EQ(LoadedCount(*document), 3);
    EXPECT_TRUE(document->DocReadOnly());
}

TEST_F(PersistServices, TheFirstFeatureContainerBringsTheOthersOnce)
{
    SaveSample("a.QORPart");
    QORDocument& document = Open("a.QORPart");
    // With a count of 0 there is nothing to complete. With 1 all three containers of the sample
    // are loaded, and the repeated call finds them loaded and answers S_FALSE again.
    EXPECT_EQ(Kinds::CompleteGlobalLoad(&document, 0), S_FALSE);
    EXPECT_EQ(LoadedCount(document), 0);
    EXPECT_EQ(Kinds::CompleteGlobalLoad(&document, 1), S_OK);
    EXPECT_EQ(LoadedCount(document), 3);
    EXPECT_EQ(Kinds::CompleteGlobalLoad(&document, 1), S_FALSE);
}

TEST_F(PersistServices, ContainersLoadWhateverTheirStorageIsCalledAndDespiteOneThatIsGone)
{
    const std::string path = SaveSample("a.QORPart");
    const auto storageOf = [&](const char* userId) {
        return ContainerOf(Open("a.QORPart"), userId).GetUuid().UUID_to_chaine();
    };
    // The storage names derive from the containers' identifiers, so they have to be collected
    // while the containers can still be reached through an open document.
    const std::string renamed = storageOf("A");
    const std::string gone = storageOf("B");
    RestartSession();  // a document reads only the file that it was opened from
    EditFile(path, [&](QORStorage& root) {
        const QORStoragePtr stored = SubStorage(root, "ZYREX1");
        // Renames A's storage by copying it under a new name and then destroying the original, in
        // that order because the original is the only source. B's storage is destroyed outright
        // and C's is left alone, which is why two containers load below.
        EXPECT_EQ(S_OK, SubStorage(*stored, renamed)->CopyTo(nullptr, SubStorage(*stored, "ZYREX1").get()));
        EXPECT_EQ(S_OK, stored->DestroyElement(renamed));
        EXPECT_EQ(S_OK, stored->DestroyElement(gone));
    });
    QORDocument& document = Open("a.QORPart");
    EXPECT_EQ(Kinds::SwitchToGloballyLoaded(&document), S_OK);
    EXPECT_EQ(LoadedCount(document), 2);
    EXPECT_EQ(GetData(document, "A"), "a");
}

TEST_F(PersistServices, ContainersWithRepeatedUserIdsAreAllSaved)
{
    QORDocument& document = NewDocument();
    AddData(document, "X", "1");
    AddData(document, "X1", "2");
    // Created as Y and then renamed, so two containers share the user id X. X1 is there as well
    // because a name made unique by appending 1 to the second X would collide with it.
    AddData(document, "Y", "3").SetUserId("X");
    SaveAs(document, "a.QORPart");
    RestartSession();
    EXPECT_EQ(QORWTyxContainer::GetApplicativeContainers(&Open("a.QORPart")).size(), 3U);
}

TEST_F(PersistServices, ARemovedContainerStaysRemovedAfterASaveInPlace)
{
    SaveSample("a.QORPart");
    QORDocument& document = Open("a.QORPart");
    // Only the container is removed here; the file still holds it until the save below. The last
    // open follows a restart, so it shows whether the save carried the old storage over.
    DataContainer::Open(document, "A")->remove(0);
    EXPECT_EQ(QORDocumentServices::Save(document), S_OK);
    RestartSession();
    EXPECT_EQ(DataContainer::Open(Open("a.QORPart"), "A"), nullptr);
}

TEST_F(PersistServices, ANodeOfTheTreeWritesItsLinkTableBackAndNothingElse)
{
    const std::string path = SaveSample("a|b.QORPart");
    const Streams saved = StreamsOfFile(path);
    const auto node = QORMakeRef<QORStorageData>(path, static_cast<HRESULT*>(nullptr))->GetSubStorages().at(0);
    // A node that was given no document property has nothing to write and must say so, rather than
    // write an empty table.
    EXPECT_EQ(node->SaveProperties(), E_FAIL);

    node->GetStoragePropertyImpl()->SetDocumentProperty(Open("a|b.QORPart").GetDocumentProperty(false));
    EditFile(path, [&](QORStorage& root) {
        for (const auto& [name, bytes] : StreamsOf(*SubStorage(root, "ZYREX1"))) {
            // The \3 is a single control character; the escape ends there because P is no octal
            // digit. Only streams of this name are spoiled, so that the save has exactly one thing
            // to repair.
            if (name == "\3PLMComplementaryData")
                PutStream(*SubStorage(root, "ZYREX1"), name, "?");
        }
    });
    // Proves that the damage took effect. Without it, the final comparison would also pass if
    // SaveProperties did nothing.
    EXPECT_NE(StreamsOfFile(path), saved);
    EXPECT_EQ(node->SaveProperties(), S_OK);
    EXPECT_EQ(StreamsOfFile(path), saved);
}

TEST_F(PersistServices, APartWithoutItsGeometryKeepsTheStoredRepresentation)
{
    QORDocument& written = NewDocument();
    AddData(written, "QORPrtCont", "geometry");
    AddData(written, "QORVMZCont", "stored");
    SaveAs(written, "a.QORPart");
    RestartSession();
    // Changes the representation while the geometry container is never opened in this session. The
    // save must then keep the stored bytes and drop the 'x'.
    EXPECT_EQ(S_OK, DataContainer::Open(Open("a.QORPart"), "QORVMZCont")->SetData({'x'}));
    SaveAs(Open("a.QORPart"), "a.QORPart");
    RestartSession();
    EXPECT_EQ(GetData(Open("a.QORPart"), "QORVMZCont"), "stored");
}

TEST_F(PersistServices, FindsTheTypeOfAFileBeforeOpeningIt)
{
    struct Case {
        std::string path;
        const char* explicitType;
        HRESULT result;
        const char* type;
        bool reported;
    };
    // S_OK stands for a type known from the file's content or named by the caller, even for a path
    // that does not exist; S_FALSE for one derived from the extension, as "model" from a.MODEL. An
    // unknown named type or extension is reported as an incident, while a file without an
    // extension fails silently.
    const Case cases[] = {
        {SaveSample("misnamed.txt", "QORDrawing"), "", S_OK, "QORDrawing", false},
        {"/anywhere", "filed", S_OK, "filed", false},
        {"/anywhere", "QORSession", E_FAIL, "", true},
        {m_folder.WriteFile("a.MODEL", "text"), "", S_FALSE, "model", false},
        {m_folder.WriteFile("a.filed", "text"), "", S_FALSE, "filed", false},
        {m_folder.WriteFile("a.unknown", "text"), "", E_FAIL, "", true},
        {m_folder.WriteFile("bare", "text"), "", E_FAIL, "", false},
    };
    for (const Case& row : cases) {
        ClearIncidents();
        QORUnicodeString type;
        EXPECT_EQ(Loader::RetrieveDocumentType(row.path, row.explicitType, type), row.result) << row.path;
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(static_cast<bool>(FindIncident("ERR_1155")), row.reported) << row.path;
    }
}

TEST_F(PersistServices, RefusesASaveThatMayNotBe)
{
    QORDocument& document = NewDocument();
    const std::string own = SaveAs(document, "a.QORPart");
    const std::string other = m_folder.WriteFile("b.QORPart", "");
    document.SetReadOnly(true);
    // The read-only state protects only the document's own file, so another path is allowed. The
    // empty path fails with E_UNEXPECTED and reports nothing, since the list of incidents below
    // holds just the one from the document's own path.
    EXPECT_EQ(Saver::IsSavingAllowed(&document, other), S_OK);
    EXPECT_EQ(Saver::IsSavingAllowed(&document, ""), E_UNEXPECTED);
    EXPECT_EQ(Saver::IsSavingAllowed(&document, own), E_FAIL);
    EXPECT_THAT(IncidentKeys(), testing::ElementsAre("ERR_0005"));
    chmod(other.c_str(), S_IRUSR);
    EXPECT_EQ(Saver::IsSavingAllowed(&document, other), E_FAIL);

    // Unlike the read-only state, the lock refuses even a path where no file exists yet.
    document.LockSave();
    EXPECT_EQ(Saver::IsStreamingAllowed(&document, m_folder.Path("new")), E_FAIL);
    // Holds a reference so that the object outlives its removal from the session; the last call
    // still passes its address.
    const QORRef<QORDocument> removed = &document;
    EXPECT_EQ(QORDocumentServices::Remove(document), S_OK);
    EXPECT_EQ(Saver::IsStreamingAllowed(&document, m_folder.Path("new")), E_FAIL);
    EXPECT_THAT(IncidentKeys(), Contains("ERR_TYX_0010"));
}

TEST_F(PersistServices, ASaveOfPointedDocumentsSyncsEachFileBeforeItsRenameAndEachFolderOnceAfterTheLast)
{
    QORDocument& assembly = NewDocument("QORProduct");
    Feature& joint = AddFeature(assembly, "joint");
    QORDocument& elsewhere = NewDocument();
    Require(joint.SetLink("elsewhere", &AddFeature(elsewhere, "elsewhere")), "SetLink");
    SaveAs(elsewhere, "other/elsewhere.QORPart");
    // Changed after its own save, so the save of all has to write it again, in its own folder and
    // not beside the assembly.
    AddFeature(elsewhere, "changed");
    for (const char* name : {"bolt", "plate", "screw"}) {
        QORDocument& part = NewDocument();
        Require(joint.SetLink(name, &AddFeature(part, name)), "SetLink");
    }

    std::vector<FileOperation> steps;
    {
        const FileFaults recorder([&](FileOperation operation, const std::string&) {
            // Relies on the order of the enumerators: those declared before Sync, such as Write,
            // are left out of the record.
            if (operation >= FileOperation::Sync)
                steps.push_back(operation);
            return S_OK;
        });
        ASSERT_EQ(QORDocumentServices::SaveAs(assembly, m_folder.Path("assembly.QORProduct"), {}, true), S_OK);
    }
    using enum FileOperation;
    std::vector<FileOperation> expected;
    // Five files are the assembly, the changed document elsewhere and the three new parts. Each
    // content must be synced before its rename, or a crash could leave the final name on a file
    // whose data never reached the disk.
    for (int file = 0; file < 5; ++file)
        expected.insert(expected.end(), {Sync, Rename});
    // One sync for the test folder and one for "other". They come after the last rename because a
    // folder's sync makes durable only the entries it already has, and four files share one
    // folder.
    expected.insert(expected.end(), {SyncFolder, SyncFolder});
    EXPECT_EQ(steps, expected);

    RestartSession();
    for (const char* name : {"bolt", "plate", "screw", "elsewhere"})
        EXPECT_NE(Follow(GetFeature(Open("assembly.QORProduct"), "joint"), name), nullptr) << name;
}

// A save of all into another folder that the disk refuses at the file of one of the documents takes back the names
// that it gave the new documents that it did not write: the next save of all puts them beside the saved document,
// wherever that goes, and the refused folder holds only the files that were written whole.
TEST_F(PersistServices, ASaveOfAllThatFailsGivesTheNewDocumentsThatItDidNotWriteTheirNamesBack)
{
    namespace fs = std::filesystem;
    // Three files are written, the assembly last. Refusing file 0 leaves nothing written, file 1
    // leaves one part, and file 2 leaves both parts while the assembly itself fails.
    for (const int refusedFile : {0, 1, 2}) {
        SCOPED_TRACE("the rename of file " + std::to_string(refusedFile) + " refused");
        QORDocument& assembly = NewDocument("QORProduct");
        Feature& joint = AddFeature(assembly, "joint");
        std::vector<QORDocument*> parts;
        std::vector<QORUnicodeString> names;
        for (const char* name : {"bolt", "screw"}) {
            parts.push_back(&NewDocument());
            // Recorded before the save gives the new documents their places, as this is the name
            // that has to come back.
            names.push_back(parts.back()->StorageName());
            Require(joint.SetLink(name, &AddFeature(*parts.back(), name)), "SetLink");
        }
        const QORUnicodeString assemblyName = assembly.StorageName();
        const std::string refused = m_folder.MakeFolder("refused" + std::to_string(refusedFile));
        EXPECT_TRUE(FAILED(SaveAllRefusingARename(assembly, refused + "/assembly.QORProduct", refusedFile)));
        EXPECT_EQ(assembly.StorageName(), assemblyName);
        std::size_t written = 0;
        for (std::size_t part = 0; part < parts.size(); ++part) {
            if (parts[part]->IsSaved()) {
                ++written;
                EXPECT_TRUE(fs::exists(parts[part]->StorageName().ToStdString())) << part;
            } else {
                EXPECT_EQ(parts[part]->StorageName(), names[part]) << part;
            }
        }
        EXPECT_EQ(written, static_cast<std::size_t>(std::min(refusedFile, 2)));
        // Counts every entry of the folder, so a temporary file left behind by the refused rename
        // would show here.
        EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(refused), {})), written);

        const std::string kept = m_folder.MakeFolder("kept" + std::to_string(refusedFile));
        ASSERT_EQ(QORDocumentServices::SaveAs(assembly, kept + "/assembly.QORProduct", {}, true), S_OK);
        // Starts after the parts that were already written: those stay in the refused folder, and
        // the assembly must still reach them there. This relies on the parts being written in the
        // order in which they were linked.
        for (std::size_t part = written; part < parts.size(); ++part) {
            EXPECT_EQ(DirectoryOf(parts[part]->StorageName()).ToStdString(), kept) << part;
        }
        RestartSession();
        QORDocument& reopened = Open("kept" + std::to_string(refusedFile) + "/assembly.QORProduct");
        for (const char* name : {"bolt", "screw"})
            EXPECT_NE(Follow(GetFeature(reopened, "joint"), name), nullptr) << name;
        // Ends the round with an empty session, so the documents of one round cannot be taken up
        // by the next.
        RestartSession();
    }
}

// The same over a chain of new documents: one that a failed save of all wrote may point at one that it did not, whose
// name goes back. The next save of all writes both where the saved document goes, and the chain leads to its end.
TEST_F(PersistServices, ASaveOfAllThatFailsInAChainOfNewDocumentsLeavesEveryLinkToBeSavedAgain)
{
    // The files go out as group, part, assembly. Refusing file 0 stops at the group, file 1 at the
    // part once the group is written, and file 2 at the assembly once both are written.
    for (const int refusedFile : {0, 1, 2}) {
        SCOPED_TRACE("the rename of file " + std::to_string(refusedFile) + " refused");
        QORDocument& assembly = NewDocument("QORProduct");
        QORDocument& group = NewDocument("QORProduct");
        QORDocument& part = NewDocument();
        Require(AddFeature(assembly, "joint").SetLink("group", &AddFeature(group, "group")), "SetLink");
        Require(GetFeature(group, "group").SetLink("bolt", &AddFeature(part, "bolt")), "SetLink");
        const std::string refused = m_folder.MakeFolder("chain-refused" + std::to_string(refusedFile));
        EXPECT_TRUE(FAILED(SaveAllRefusingARename(assembly, refused + "/assembly.QORProduct", refusedFile)));
        // The group is written before the part that it points at: a refusal at the part leaves the group written,
        // naming the part where the part did not go.
        EXPECT_EQ(group.IsSaved(), refusedFile >= 1);
        EXPECT_EQ(part.IsSaved(), refusedFile >= 2);
        const std::string kept = "chain-kept" + std::to_string(refusedFile);
        m_folder.MakeFolder(kept);
        ASSERT_EQ(QORDocumentServices::SaveAs(assembly, m_folder.Path(kept + "/assembly.QORProduct"), {}, true), S_OK);
        // With 2 the part was already written in the refused folder and need not move. In the
        // other rounds its name went back, so it has to land beside the assembly.
        if (refusedFile < 2) {
            EXPECT_EQ(DirectoryOf(part.StorageName()).ToStdString(), m_folder.Path(kept));
        }
        RestartSession();
        Feature* reached = Follow(GetFeature(Open(kept + "/assembly.QORProduct"), "joint"), "group");
        // Has to stop the test on failure, because the next line dereferences the feature.
        ASSERT_NE(reached, nullptr);
        EXPECT_NE(Follow(*reached, "bolt"), nullptr);
        RestartSession();
    }
}

TEST_F(PersistServices, ExportsThroughAnExportClassOrTheDataObject)
{
    QORDocument& document = NewDocument("filed");
    g_text = "text";
    // The format "stl" is served by MeshExporter and "txt" by the document's own ExportData. The
    // format "st" is only the beginning of a known one and must match neither, so its empty
    // content selects E_NOTIMPL. Only the first pair spells its type; the others take theirs from
    // it.
    for (const auto& [format, content] : {std::pair{"stl", "mesh"}, {"txt", "text"}, {"st", ""}}) {
        AbortTransfer();
        EXPECT_EQ(Saver::ExportDocumentToNewFormat(&document, m_folder.Path(format), format),
                  *content ? S_OK : E_NOTIMPL);
        EXPECT_EQ(ReadFile(m_folder.Path(format)), content);
    }
}

TEST_F(PersistServices, EachSaveFillsTheSummaryAndOnlyTheFirstItsOrigin)
{
    QORDocument& written = NewDocument();
    AddData(written, "A", "a");
    GubTyxTransactionMgr& transactions = *GubTyxSession::GetSession()->GetTransactionMgr();
    EXPECT_EQ(transactions.CreateZeroTransaction(), S_OK);
    EXPECT_EQ(transactions.AddDocumentToTransactionByIdentifier(0, &written), S_OK);
    SaveAs(written, "a.QORPart");
    RestartSession();

    QORDocument& document = Open("a.QORPart");
    const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(&document, true);
    const CORBAAny version = summary->get_property_value("LastSaveVersion");
    // The pattern has to match the whole value, with the slash before the bracket of each closing
    // tag, as the property is really written.
    EXPECT_THAT(version.Get<QORUnicodeString>()->ToStdString(),
                testing::MatchesRegex("<Version>6/<Version><Release>.*/<HotFix>"));
    // After the first save both versions are equal, since that save is the origin as well as the
    // latest.
    EXPECT_TRUE(summary->get_property_value("FirstStreamed") == version);
    EXPECT_TRUE(summary->get_property_value("QORPDMPersistence") == CORBAAny(QORUnicodeString("File")));
    EXPECT_EQ(summary->get_property_value("TYXDocument_0001").GetType(), CORBAAny::Type::Long);

    // Plants values that a save would not write by itself, to see which ones the second save
    // touches: FirstStreamed must stay 1 and the first state 3, while the collaborative state
    // reads 0 afterwards.
    summary->define_properties(
        {{"FirstStreamed", CORBAAny(1)}, {"ZYREXGubINZil", CORBAAny(3)}, {"DerivedFromCollaborative", CORBAAny(3)}});
    SaveAs(document, "a.QORPart");
    EXPECT_TRUE(summary->get_property_value("FirstStreamed") == CORBAAny(1));
    EXPECT_EQ(QORTyxGetGubINZilDocumentState(&document), 3);
    EXPECT_EQ(QORTyxGetDerivedFromCollaborativeDocumentState(&document), 0);
    EXPECT_EQ(QORTyxGetGubINZilDocumentState(nullptr), -1);
}

TEST_F(PersistServices, TheCacheTaskUsesTheOlderFormatForItselfAloneEvenWhenItFails)
{
    // Matches on the stream's name alone, whatever its content.
    const auto hasOlderLinkTable = Contains(testing::Key("ZYREX1/\3QORDocumentProperty"));
    QORDocument& document = NewDocument();
    QORRef<QORILockBytes2> target;
    EXPECT_EQ(S_OK, QORCreateFileILockBytes2(m_folder.Path("cached"), target));
    const auto task = QORMakeRef<QORTyxCacheBackStreamTask>(document);
    {
        // The target was created before this guard and is refused only when the task opens a file
        // for writing. The guard ends with the block, so the saves that follow are not hindered.
        const FileFaults denied(FileOperation::OpenForWriting, STG_E_ACCESSDENIED);
        EXPECT_EQ(task->Stream(*target), E_FAIL);
    }
    // This ordinary save comes straight after the failed task. It would carry the older table if
    // the task had left its choice of format switched on.
    EXPECT_THAT(StreamsOfFile(SaveAs(document, "a.QORPart")), testing::Not(hasOlderLinkTable));
    EXPECT_EQ(task->Stream(*target), S_OK);
    EXPECT_THAT(StreamsOfFile(m_folder.Path("cached")), hasOlderLinkTable);
}

TEST_F(PersistServices, TheCacheTaskWarnsOfAByteStoreLeftEmptyThoughItTellsItsSizeOnlyWhileOpen)
{
    // Keeps nothing once its last opening ends.
    struct Forgetful : QORILockBytes2Adapter {
        using QORILockBytes2Adapter::QORILockBytes2Adapter;
        HRESULT Open(QORStorageMode mode) override
        {
            // Counts nested openings, so only the close that matches the first open empties the
            // store.
            ++openings;
            return QORILockBytes2Adapter::Open(mode);
        }
        HRESULT Close(bool abort) override
        {
            if (--openings == 0)
                static_cast<void>(Underlying().SetSize(0));  // the close answers
            return QORILockBytes2Adapter::Close(abort);
        }
        HRESULT Stat(STATSTG* status, STATFLAG flag) override
        {
            // The store is emptied during its last close and refuses to tell its size once closed.
            // Its zero size can therefore be seen only by opening it once more, and the final
            // check on the count requires that opening to be closed too.
            return openings ? QORILockBytes2Adapter::Stat(status, flag) : STG_E_ACCESSDENIED;
        }
        int openings = 0;
    };
    QORDocument& document = NewDocument();
    SaveAs(document, "a.QORPart");
    const auto target = QORMakeRef<Forgetful>(MemoryLockBytes().Get());

    EXPECT_EQ(QORMakeRef<QORTyxCacheBackStreamTask>(document)->Stream(*target), S_OK);
    const QORRef<QORError> warning = FindIncident("ERR_TYX_1127");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->GetInformationOnErrorType(), QORErrorType::Warning);
    EXPECT_EQ(target->openings, 0);
}

/// The content of every file under a folder, by path.
std::map<std::string, std::string> FilesUnder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    // Folders are entered with an empty content, so one that appears or vanishes also changes the
    // map. A link to a regular file is read through to its target.
    for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(folder))
        files[entry.path()] = entry.is_regular_file() ? ReadFile(entry.path()) : "";
    return files;
}

/// What a save that fails answers, and what it leaves.
struct RefusedSave {
    std::string path;
    // Compared as a whole, so the order of the incidents and their repetitions count.
    std::vector<std::string> keys;
    std::string sentence;  ///< Of the last incident.
};

/// Saves the document onto each path and gives, line by line, where what the save answered or left differs from what
/// was asked of it.
std::string Differences(QORDocument& document, const std::string& folder, const std::vector<RefusedSave>& saves)
{
    // Gathered as text instead of test expectations, because the saves run in a forked child whose
    // failed expectations the parent would not see. An empty text means that everything was as
    // asked.
    std::ostringstream differences;
    for (const RefusedSave& save : saves) {
        // Cleared before each save, so that after the last one only its own incidents remain; the
        // caller relies on this.
        ClearIncidents();
        const std::map<std::string, std::string> before = FilesUnder(folder);
        const HRESULT result = QORDocumentServices::SaveAs(document, save.path);
        const std::vector<QORRef<QORError>> incidents = Incidents();
        const std::string sentence = incidents.empty() ? "" : incidents.back()->GetNLSMessage().ToStdString();
        if (SUCCEEDED(result))
            differences << save.path << ": saved\n";
        if (IncidentKeys() != save.keys)
            differences << save.path << ": " << testing::PrintToString(IncidentKeys()) << '\n';
        if (sentence != save.sentence)
            differences << save.path << ": " << sentence << '\n';
        // A sentence that names a file, or a buffer in memory, names the file that the user asked for.
        for (const QORRef<QORError>& incident : incidents) {
            const std::string text = incident->GetNLSMessage().ToStdString();
            // Any slash is taken as the sign of a path, so a sentence without one is not checked.
            // This catches messages that name a temporary file or the target of a link.
            if (text.find('/') != std::string::npos && text.find(save.path) == std::string::npos)
                differences << save.path << ": " << incident->GetMsgId() << " names another file: " << text << '\n';
        }
        if (FilesUnder(folder) != before)
            differences << save.path << ": the files changed\n";
    }
    return differences.str();
}

TEST_F(PersistServices, ASaveThatCannotWriteItsFileSaysWhyAndLeavesEveryFileAsItWas)
{
    namespace fs = std::filesystem;
    QORDocument& document = NewDocument();
    AddData(document, "A", "a");
    const std::string locked = SaveAs(document, "locked.QORPart");
    chmod(locked.c_str(), 0444);
    const std::string linked = m_folder.Path("linked.QORPart");
    // The target is relative to the link's own folder, so it leads to the locked file beside it.
    fs::create_symlink("locked.QORPart", linked);
    const std::string readOnly = m_folder.MakeFolder("read-only");
    // Saved while the folder can still be written; the child makes it read-only later by a mount.
    // That gives one path with an existing file and one without.
    const std::string savedThere = SaveAs(document, "read-only/saved.QORPart");
    const std::string newThere = readOnly + "/new.QORPart";
    const std::string small = m_folder.MakeFolder("small");
    const std::string full = small + "/full.QORPart";

    // A file system that may only be read, and a full one, are mounted where the test alone sees them.
    std::fflush(nullptr);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // The mounts are made in a child that takes its own mount namespace, so the parent never sees
    // them and they vanish when the child ends.
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipe[0]);
        // Stands as the answer if a step of the condition below fails, and the parent then skips
        // the test instead of failing it.
        std::string differences = "no right to mount a file system";
        // The tree is made private first, so that no mount spreads back to the parent's namespace.
        // The read-only folder takes two calls, because a bind mount takes the read-only flag only
        // when it is remounted. The last mount is a file system of 1 MiB.
        if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && ::mount(readOnly.c_str(), readOnly.c_str(), nullptr, MS_BIND, nullptr) == 0
            && ::mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0
            && ::mount("varnholt-test", small.c_str(), "tmpfs", 0, "size=1m") == 0) {
            differences = QORDocumentServices::SaveAs(document, full) == S_OK ? "" : "the first save failed\n";
            // The first save fits and leaves a good file at full. These 2,000,000 bytes exceed the
            // 1,048,576 of the small file system, so each later save there runs out of room and
            // must leave that good file as it was.
            AddData(document, "B", std::string(2'000'000, 'b'));
            const auto mayNotBeWritten = [](const std::string& path) {
                return "The file " + path + " may not be written.";
            };
            differences += Differences(
                document, m_folder.Path(),
                {
                    {locked, {"ERR_0005"}, mayNotBeWritten(locked)},
                    {linked, {"ERR_0005"}, mayNotBeWritten(linked)},
                    {savedThere, {"ERR_0005"}, mayNotBeWritten(savedThere)},
                    {newThere,
                     {"ERR_TYX_0014", "ERR_TYX_0005", "ERR_TYX_0014", "ERR_TYX_PathNotSaved"},
                     "The document could not be saved to \"" + newThere
                         + "\": the file system that holds it may only be read."},
                    {small + "/new.QORPart", {"ERR_TYX_0070", "ERR_TYX_0014"}, "The transfer of the data was aborted."},
                    {full, {"ERR_TYX_0070", "ERR_TYX_0014"}, "The transfer of the data was aborted."},
                });
            // Finds the incident of the last save in the list, which is why full has to stay the
            // last entry: the incidents of the earlier saves were cleared.
            const QORRef<QORError> room = FindIncident("ERR_TYX_0070");
            if (!room
                || room->GetNLSMessage() != ("There is not enough room on the disk for the " + full + " file.").c_str())
                differences += "no sentence of the full disk\n";
        }
        // A child that cannot tell its differences, as one that crashes, fails by its status.
        const auto told = ::write(pipe[1], differences.data(), differences.size());
        // Leaves without running destructors or exit handlers, so the child does not carry on with
        // the parent's tests or clean up the folder that the parent still uses.
        _exit(told == static_cast<ssize_t>(differences.size()) ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string differences;
    char buffer[4096];
    // Reads until the child's end of the pipe closes, and only then waits for the child. Waiting
    // first could hang both, as a child with more text than the pipe holds would block in its
    // write.
    for (ssize_t read = 0; (read = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        differences.append(buffer, static_cast<std::size_t>(read));
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the saves under the mounts ended with " << status;
    if (differences == "no right to mount a file system")
        GTEST_SKIP() << differences;
    EXPECT_EQ(differences, "");
    EXPECT_TRUE(fs::is_symlink(linked));
}

TEST_F(PersistServices, ASaveThroughASymbolicLinkWritesTheFileThatItLeadsToAndKeepsTheLink)
{
    namespace fs = std::filesystem;
    const std::string real = m_folder.MakeFolder("elsewhere") + "/real.QORPart";
    const std::string link = m_folder.Path("link.QORPart");
    // The link leads to a file that does not exist yet, so the first save has to create it at the
    // target and not replace the link.
    fs::create_symlink("elsewhere/real.QORPart", link);
    QORDocument& document = NewDocument();
    AddData(document, "A", "a");
    ASSERT_EQ(QORDocumentServices::SaveAs(document, link), S_OK);
    // Set between the two saves, to see that writing the file anew keeps the permissions of the
    // one it replaces.
    chmod(real.c_str(), 0640);
    AddData(document, "B", "b");
    ASSERT_EQ(QORDocumentServices::Save(document), S_OK);
    EXPECT_EQ(document.StorageName(), link);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder.Path("elsewhere")), {}), 1);

    RestartSession();
    // Opened by the real path and not through the link, which shows that both saves reached the
    // target.
    QORDocument& reopened = Open("elsewhere/real.QORPart");
    EXPECT_EQ(GetData(reopened, "A") + GetData(reopened, "B"), "ab");
}

TEST_F(PersistServices, ADocumentReadWholeIsSavedOverTheFileThatAnotherProgramPutInItsPlace)
{
    const std::string path = SaveSample("a.QORPart");
    const std::string other = m_folder.WriteFile("other", "another program's");
    chmod(other.c_str(), 0600);
    QORDocument& document = Open("a.QORPart");
    // Reads every container of the sample, so the document needs nothing more from its file. The
    // file can then be replaced without the save having to read from it.
    ASSERT_EQ(SampleData(document), "abc");
    std::filesystem::rename(other, path);

    AddData(document, "D", "d");
    EXPECT_EQ(QORDocumentServices::Save(document), S_OK);
    // The mode is that of the other program's file, which is the one being replaced, and not that
    // of the file first opened.
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0600));

    // Also while the save runs, once it found that the file may be written.
    AddData(document, "E", "e");
    bool replaced = false;
    {
        const FileFaults replacer([&](FileOperation operation, const std::string&) {
            // The flag is set before the file is swapped, so the swap happens once, at the first
            // write of the save, and later writes pass undisturbed.
            if (operation == FileOperation::Write && !std::exchange(replaced, true))
                std::filesystem::rename(m_folder.WriteFile("other", "another program's"), path);
            return S_OK;
        });
        EXPECT_EQ(QORDocumentServices::Save(document), S_OK);
    }
    EXPECT_TRUE(replaced);
    // Only the saved file may remain: the other program's file was moved onto its path, and the
    // save must leave no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}), 1);
    RestartSession();
    QORDocument& reopened = Open("a.QORPart");
    EXPECT_EQ(SampleData(reopened) + GetData(reopened, "D") + GetData(reopened, "E"), "abcde");
}

}  // namespace
