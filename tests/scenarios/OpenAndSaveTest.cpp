/*
 * Saves documents to files and to memory, opens them again, and checks that what comes back is
 * what was held, also when a step fails, the process is killed or another process replaces the
 * file. A typical test fills a document through the fixture, saves it, calls RestartSession so
 * that nothing is answered from the documents in session, and then opens the file or looks at its
 * raw streams. Work that needs a second process runs in a forked child, which reports through its
 * exit status and through files. Faults come from FileFaults objects, which act while they are in
 * scope, and from the static switches of a container type. References to documents and containers
 * are not used after a restart.
 */
#include "support/FileTest.h"
#include "varnholt/base/diagnostics/QORTyxMonitor.h"
#include "varnholt/base/reporting/QORReporter.h"
#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/document/files/DocumentLookup.h"
#include "varnholt/document/services/QORTyxDocServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/platform/storage/QORILockBytes2Adapter.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/managers/QORTyxStorageManager.h"
#include "varnholt/storage/managers/StorageReports.h"
#include "varnholt/storage/open_save/QORTyxDocumentPersistService.h"
#include "varnholt/storage/open_save/QORTyxPrivateLoadPersistServices.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"
#include "varnholt/storage/open_save/QORTyxPrivateSavePersistServices.h"
#include "varnholt/storage/properties/QORTyxDocumentPropertiesServices.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/storage/services/QORTyxDocPathServices.h"
#include "varnholt/storage/services/QORVMZStreamGetter.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <map>
#include <set>
#include <span>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;
using namespace varnholt;
using namespace varnholt::test;
using testing::Contains;
using testing::HasSubstr;
using testing::Key;

namespace {

using Loader = QORTyxPrivateLoadPersistServices;
using Saver = QORTyxPrivateSavePersistServices;

class OpenAndSave : public FileTest {
protected:
    static QORUuid RootUuid(QORDocument& document)
    {
        return QORWTyxContainer().BindToRootContainer(&document).GetUuid();
    }

    /// The path of the container's data stream inside its file.
    static std::string DataStream(QORDocument& document, const char* userId)
    {
        // The uuid stands in the path twice, as the container's folder and in the stream's name: a
        // container with uuid U gives "ZYREX1/U/Cont_U".
        const std::string uuid = ContainerOf(document, userId).GetUuid().UUID_to_chaine();
        return "ZYREX1/" + uuid + "/Cont_" + uuid;
    }

    // Asks both by document and by path, since a manager left behind under either would still
    // answer for a save that failed.
    static void ExpectNoManager(QORDocument& document, const std::string& path)
    {
        QORTyxStorageManager* rootManager = nullptr;
        EXPECT_EQ(QORStorageManager::GetStorageManager(&document), nullptr);
        EXPECT_EQ(QORTyxStorageManager::RetrieveTyxStorageManager(path, rootManager), E_FAIL);
    }

    /// Runs the work in a process of its own, and gives its id.
    static pid_t InChild(const std::function<void()>& work)
    {
        // The child gets a copy of the whole process, so the work may use the caller's variables
        // by reference. What it changes in memory stays in the child; results have to go through
        // files or the exit status.
        const pid_t child = fork();
        if (child != 0)
            return child;
        // An exception that got past this point would unwind into the child's copy of the test
        // runner, which could then go on as a second run of the tests. Status 2 tells it apart
        // from a failed check, which gives 1.
        try {
            work();
        } catch (...) {
            _exit(2);
        }
        // A failed ASSERT in the work returns only from the work, so the failure has to be asked
        // for here. _exit leaves out the exit handlers, static destructors and stream flushes that
        // belong to the parent.
        _exit(HasFailure());
    }

    static int Wait(pid_t child)
    {
        // Stays -1 if waitpid fails, so that this is not taken for a clean end. The value given
        // back is the raw wait status, not the exit code: 0 means a normal exit with code 0, and a
        // child ended by a signal is told by WIFSIGNALED.
        int status = -1;
        waitpid(child, &status, 0);
        return status;
    }
};

/// A container that can be told to fail.
class Faulty : public DataContainer {
public:
    using DataContainer::DataContainer;
    // Both switches are static because the containers are made by the document and not by the
    // test. They act on all containers of the type at once and outlive a session, so a test that
    // sets one has to clear it again.
    static inline bool s_failsToWrite = false;
    static inline bool s_throwsOnRead = false;

    HRESULT Write(QORStreamDefinition& stream) override
    {
        // Fails by its result, without touching the stream, whereas Read below fails by an
        // exception. Together they cover both ways in which a container can report trouble to a
        // save or an open.
        return s_failsToWrite ? E_FAIL : DataContainer::Write(stream);
    }
    HRESULT Read(QORStreamDefinition& stream) override
    {
        if (s_throwsOnRead)
            throw QORError("Unreadable", "Test");
        return DataContainer::Read(stream);
    }
};

TEST_F(OpenAndSave, AnotherProcessReadsBackAllThatWasSaved)
{
    const CORBAAny thumbnail(_SEQUENCE_octet{1, 2, 3});
    // The document is made and saved in a child, so this process has not held it and can know it
    // only from the file. The thumbnail was built before the fork and is therefore the same in
    // both processes.
    ASSERT_EQ(Wait(InChild([&] {
                  QORDocument& written = NewDocument("QORProduct");
                  AddData(written, "A", "");
                  AddData(written, "B", Noise(100'000));
                  AddData(written, "C", "c");
                  EXPECT_EQ(S_OK, QORTyxDocPropertyServices::SetValue(&written, "Designer", "Ren\u00E9e"));
                  QORIProperty_var preview;
                  ASSERT_EQ(QORTyxPropertyServices::GetPropertySet(&written, "QORPreview", preview), S_OK);
                  preview->define_property("Thumbnail", thumbnail);
                  SaveAs(written, "a.QORProduct");
                  // Handed over in a file, because the parent cannot see the child's variables.
                  m_folder.WriteFile("uuid", RootUuid(written).ToString());
              })),
              0);

    QORDocument& document = Open("a.QORProduct");
    const std::string path = m_folder.Path("a.QORProduct");
    EXPECT_EQ(document.GetType(), "QORProduct");
    EXPECT_EQ(document.StorageName(), path);
    EXPECT_EQ(RootUuid(document).ToString(), ReadFile(m_folder.Path("uuid")));
    // SampleData joins the texts of A, B and C. A was saved empty, so it adds nothing, and B's
    // 100,000 characters are followed directly by "c".
    EXPECT_TRUE(SampleData(document) == Noise(100'000) + "c");
    EXPECT_TRUE(document.IsSaved() && !document.Dirty() && !document.IsLocked());
    QORUnicodeString designer;
    EXPECT_EQ(QORTyxDocPropertyServices::GetValue(FileId(path, "QORProduct").Get(), "Designer", designer), S_OK);
    EXPECT_EQ(designer, "Ren\u00E9e");
    QORIProperty_var preview;
    ASSERT_EQ(QORTyxPropertyServices::GetPropertySet(&document, "QORPreview", preview), S_OK);
    EXPECT_TRUE(preview->get_property_value("Thumbnail") == thumbnail);

    QORDocument* again = nullptr;
    // Opening a path that is already open gives the document in session, not a second copy.
    // S_FALSE is a success code too, so only an exact comparison tells this case from a first
    // open.
    EXPECT_EQ(QORDocumentServices::Open(path, again), S_FALSE);
    EXPECT_EQ(again, &document);
    EXPECT_THAT(IncidentKeys(), testing::IsEmpty());
}

TEST_F(OpenAndSave, AFileThatOtherProcessesReplaceWhileItIsReadGivesOneVersionOrSaysSo)
{
    constexpr int kContainers = 8;
    constexpr int kOpens = 150;
    const auto userId = [](int i) { return std::to_string(i); };
    {
        QORDocument& written = NewDocument();
        for (int i = 0; i < kContainers; ++i)
            AddData(written, userId(i).c_str(), "0");
        SaveAs(written, "a.QORPart");
        // The session ends before the forks, so that the writers do not inherit an open document
        // but start from the file.
        RestartSession();
    }

    // Two writers save new versions of the whole document, each version with one text in all its containers.
    std::vector<pid_t> writers;
    for (int writer = 1; writer <= 2; ++writer) {
        writers.push_back(InChild([&] {
            // A writer too may find the file replaced by the other before it has read every container: then it
            // opens the file again, and writes only a document that it holds whole.
            QORDocument* document = nullptr;
            std::vector<DataContainer*> containers;
            // Writer 1 writes the texts 1, 3, 5 and so on, writer 2 writes 2, 4, 6. No text comes
            // from both, so two different texts in one document prove that two versions were
            // mixed. The loop has no end of its own; the parent kills the writer.
            for (long version = writer;; version += 2) {
                while (containers.size() < kContainers) {
                    // The restart ends the document to which the pointers in the list belong. The
                    // list is therefore emptied and filled anew before it is used, and the loop
                    // repeats until all eight containers were found in one open.
                    RestartSession();
                    document = &Open("a.QORPart");
                    containers.clear();
                    for (int i = 0; i < kContainers; ++i) {
                        if (DataContainer* const container = DataContainer::Open(*document, userId(i).c_str()))
                            containers.push_back(container);
                    }
                }
                for (DataContainer* const container : containers)
                    Require(container->SetData(QORBinary(AsOctets(std::to_string(version)))), "SetData");
                // Emptying the list sends the next round back to opening the file. The version
                // still moves on, so a text that was tried is not used again for another save.
                if (FAILED(QORDocumentServices::Save(*document)))
                    containers.clear();
            }
        }));
    }

    // Opens the file and reads every container; answers how many were missing.
    const auto readAll = [&](int open) {
        // Without a new session the open would give back the document already held and read
        // nothing. The incidents are cleared so that the one looked for below belongs to this
        // open.
        RestartSession();
        ClearIncidents();
        QORDocument* document = nullptr;
        const HRESULT opened = QORDocumentServices::Open(m_folder.Path("a.QORPart"), document);
        EXPECT_TRUE(SUCCEEDED(opened) && document) << "open " << open << ": " << IncidentKeys().size();
        // Counts as all containers missing, so the caller takes it for a refused open and not for
        // a whole one.
        if (!document)
            return kContainers;
        // Eight containers of one version leave one entry, for example {"5"}; a mixture leaves
        // two, such as {"5", "6"}. If no container could be read the set is empty, which is why
        // the check below allows fewer than one.
        std::set<std::string> versions;
        int missing = 0;
        for (int i = 0; i < kContainers; ++i) {
            usleep(200);  // room for a writer to replace the file between two containers
            const DataContainer* container = DataContainer::Open(*document, userId(i).c_str());
            if (container)
                versions.insert(std::string(AsChars(container->GetData())));
            else
                ++missing;
        }
        EXPECT_LE(versions.size(), 1u) << "open " << open << " mixes versions";
        // A container may be missing when its file was replaced, but not silently: the caller has
        // to find an incident that says so.
        if (missing > 0) {
            EXPECT_TRUE(FindIncident("ERR_TYX_0059")) << "open " << open << ": " << missing << " containers missing";
        }
        return missing;
    };

    int refused = 0;
    // Counts opens, not containers: an open with three containers missing adds 1. The loop stops
    // at the first failed check, so that one fault is not told 150 times.
    for (int open = 0; open < kOpens && !HasFailure(); ++open)
        refused += readAll(open) > 0 ? 1 : 0;
    for (const pid_t writer : writers) {
        // SIGKILL may strike in the middle of a save, and the last read below still has to find a
        // whole version. Waiting for each writer makes sure that none can replace the file during
        // that read.
        kill(writer, SIGKILL);
        Wait(writer);
    }
    // If the writers had not once come between an open and its reads, the checks above would have
    // passed without testing anything.
    EXPECT_GT(refused, 0) << "no file was replaced while it was read";
    // How many opens read a whole version while the writers ran depends on the machine's load; once they have
    // stopped, every open does.
    EXPECT_EQ(readAll(kOpens), 0) << "the last version written is not read whole";
}

TEST_F(OpenAndSave, AnIndependentReaderListsTheElementsOfTheFile)
{
    QORDocument& document = NewDocument();
    AddData(document, "A", "a");
    const std::string path = SaveAs(document, "a.QORPart");
    // Needs Python with the olefile module, which reads compound files with code of its own. The
    // script prints one stream per line with its path joined by slashes, the same form as the keys
    // of StreamsOfFile, so that the two lists can be compared.
    const std::string list = "/usr/bin/python3 -c \"import olefile, sys\n"
                             "for name in olefile.OleFileIO(sys.argv[1]).listdir(): print('/'.join(name))\" ";
    ASSERT_EQ(std::system((list + path + " > " + m_folder.Path("list")).c_str()), 0);

    std::vector<std::string> listed;
    std::istringstream lines(ReadFile(m_folder.Path("list")));
    for (std::string line; std::getline(lines, line);)
        listed.push_back(line);
    const std::string container = "ZYREX1/" + ContainerOf(document, "A").GetUuid().UUID_to_chaine();
    EXPECT_THAT(listed, testing::IsSupersetOf({"\3QORStorageProperty"s, "ZYREX1/\3QORStorageProperty"s,
                                               "ZYREX1/\3QORPropertySets"s, "ZYREX1/\5QORPreview"s,
                                               container + "/\3QORStorageProperty", DataStream(document, "A")}));
    const Streams streams = StreamsOfFile(path);
    // Both readers have to find equally many streams, so one that only our own reader sees, or
    // misses, shows up here.
    EXPECT_EQ(listed.size(), streams.size());
    EXPECT_EQ(std::ranges::count_if(listed, [](const auto& name) { return !name.starts_with("ZYREX1/"); }), 1);
    // The name is stored behind its length: "a.QORPart" has 9 characters, written as the four
    // bytes 9, 0, 0, 0. The s suffix is needed to keep the zeros; as a plain C string the text
    // would end after the first byte.
    EXPECT_THAT(streams.at("\3QORStorageProperty"),
                testing::AllOf(HasSubstr("ZYREX"), HasSubstr("\x09\0\0\0a.QORPart"s)));
}

TEST_F(OpenAndSave, APartialOpenReadsNoContainerStream)
{
    struct Counting : QORILockBytes2Adapter {
        using QORILockBytes2Adapter::QORILockBytes2Adapter;
        HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* read) override
        {
            // Adds the bytes asked for, before the read takes place, so reads that fail or come up
            // short count in full.
            bytesRead += count;
            return QORILockBytes2Adapter::ReadAt(offset, buffer, count, read);
        }
        std::size_t bytesRead = 0;
    };
    constexpr std::size_t kSize = 1'000'000;
    QORDocument& written = NewDocument();
    AddData(written, "A", Noise(kSize));
    AddData(written, "B", Noise(kSize, 2));
    const std::string path = SaveAs(written, "a.QORPart");
    RestartSession();

    const auto store = QORMakeRef<Counting>(MemoryLockBytes(ReadFile(path)).Get());
    QORDocument* document = nullptr;
    ASSERT_EQ(Loader::OpenFromILockBytes2(store.Get(), QORComponentId_Null, *FileId(path), document), S_OK);
    // The two containers hold 2,000,000 bytes between them, and the open may ask for fewer than
    // 100,000. It can therefore have read neither of them.
    EXPECT_LT(store->bytesRead, kSize / 10);
    EXPECT_TRUE(GetData(*document, "B") == Noise(kSize, 2));
    // The total has grown by B's million bytes and at most 200,000 more. Reading A as well, or B
    // twice, would take it past 2,000,000.
    EXPECT_THAT(store->bytesRead, testing::AllOf(testing::Gt(kSize), testing::Lt(kSize + kSize / 5)));
}

TEST_F(OpenAndSave, APartialSaveCarriesTheUnloadedContainersOver)
{
    const Streams before = StreamsOfFile(SaveSample("a.QORPart"));
    QORDocument& changed = Open("a.QORPart");
    // Taken from C, which the test does not change, so that its stored bytes can be compared
    // before and after the saves.
    const std::string untouched = DataStream(changed, "C");
    EXPECT_EQ(S_OK, DataContainer::Open(changed, "A")->SetData({'x'}));
    ASSERT_EQ(QORDocumentServices::Save(changed), S_OK);
    SaveAs(changed, "b.QORPart");
    // Only A was opened to be changed. After a save onto the same file and one under a new name B
    // and C are still unloaded, so both saves carried them over in their stored form.
    EXPECT_EQ(LoadedCount(changed), 1);

    for (const char* name : {"a.QORPart", "b.QORPart"}) {
        RestartSession();
        QORDocument& document = Open(name);
        EXPECT_EQ(QORTyxPrivatePersistServices::SwitchToGloballyLoaded(&document), S_OK);
        EXPECT_EQ(LoadedCount(document), 3);
        EXPECT_EQ(SampleData(document), "xbc");
        // Compares the stored bytes and not just the text: a container that was loaded and written
        // anew could read the same and still be stored differently.
        EXPECT_EQ(StreamsOfFile(m_folder.Path(name)).at(untouched), before.at(untouched));
    }
}

TEST_F(OpenAndSave, AfterASaveUnderANewNameTheFormerFileMayGo)
{
    const std::string former = SaveSample("a.QORPart");
    QORDocument& document = Open("a.QORPart");
    SaveAs(document, "b.QORPart");
    std::filesystem::remove(former);
    // The open loaded no container, so their contents have to be fetched now, when the name from
    // which the document was opened no longer exists.
    EXPECT_EQ(SampleData(document), "abc");
}

TEST_F(OpenAndSave, AFailedSaveKeepsTheOldFile)
{
    // Has to come before the sample is made and opened, so that its containers are of the type
    // that can fail.
    DataContainer::DefineType<Faulty>("TestData");
    const std::string path = SaveSample("a.QORPart");
    const std::string before = ReadFile(path);
    QORDocument& document = Open("a.QORPart");
    EXPECT_EQ(S_OK, DataContainer::Open(document, "A")->SetData({'x'}));
    // Besides failing, the save has to leave the document marked as changed, so that a later save
    // still writes it, the old file the same to the byte, one entry in the folder, so no temporary
    // file, and no storage manager for the unfinished file.
    const auto expectHarmlessFailure = [&] {
        EXPECT_EQ(QORDocumentServices::SaveAs(document, path), E_FAIL);
        EXPECT_TRUE(HasTransferFailed() && document.Dirty());
        EXPECT_TRUE(ReadFile(path) == before);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}), 1);
        ExpectNoManager(document, path);
    };

    // Up to and including a rename that fails, the old file still stands under its name, so the
    // same checks hold for each of these steps.
    for (const FileOperation step :
         {FileOperation::OpenForWriting, FileOperation::Write, FileOperation::Sync, FileOperation::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        ClearIncidents();
        // Acts until the end of the loop's round. SaveAs answers E_FAIL whatever code the step
        // gave; the reason is told by the incident.
        const FileFaults fullDisk(step, STG_E_MEDIUMFULL);
        expectHarmlessFailure();
        EXPECT_THAT(IncidentKeys(), Contains("ERR_TYX_0070"));
    }
    {
        // B and C are still unloaded, so the save has to read them from the old file, and a fault
        // there fails it as a write fault does.
        const FileFaults unreadableOldFile(FileOperation::Read, STG_E_READFAULT);
        EXPECT_EQ(QORDocumentServices::SaveAs(document, path), E_FAIL);
    }
    Faulty::s_failsToWrite = true;
    expectHarmlessFailure();

    Faulty::s_failsToWrite = false;
    // The same document, after all those failures, can still be saved, and the change to A made
    // before them is in the file.
    EXPECT_EQ(QORDocumentServices::Save(document), S_OK);
    RestartSession();
    EXPECT_EQ(SampleData(Open("a.QORPart")), "xbc");
}

TEST_F(OpenAndSave, AKillAtAnyStepOfASaveLeavesTheOldOrTheNewDocument)
{
    SaveSample("a.QORPart");
    std::string outcomes;
    // Each round lets the child get one file step further than the round before. The status starts
    // at -1 only to enter the loop, which ends when a child outlives its whole save and exits with
    // 0.
    for (int survivedSteps = 0, status = -1; status != 0; ++survivedSteps) {
        status = Wait(InChild([&] {
            QORDocument& document = Open("a.QORPart");
            EXPECT_EQ(S_OK, DataContainer::Open(document, "B")->SetData({'x'}));
            // Set up after the open, so that only the steps of the save are counted. With
            // survivedSteps at 2 the first two steps pass and the third finds 0 left and kills the
            // process, with no chance to tidy up.
            const FileFaults kill([left = survivedSteps](FileOperation, const std::string&) mutable {
                return left-- == 0 ? raise(SIGKILL) : S_OK;
            });
            ASSERT_EQ(QORDocumentServices::Save(document), S_OK);
        }));
        // A child that ended by itself with a failed check has a status that is neither; without
        // this the loop would go on with it.
        ASSERT_TRUE(status == 0 || WIFSIGNALED(status));
        outcomes += SampleData(Open("a.QORPart")) + " ";
        RestartSession();
    }
    // The file is not restored between rounds, so once a kill came late enough to leave the new
    // document, later rounds start from it. A run such as "abc abc axc axc " is right; going back
    // to "abc", or any third text, is not.
    EXPECT_THAT(outcomes, testing::MatchesRegex("(abc )+(axc )+"));
}

TEST_F(OpenAndSave, AFailedOpenLeavesNothingInTheSession)
{
    DataContainer::DefineType<Faulty>("TestData");
    // With this mode the containers are read during the open itself. In a partial open a container
    // that throws would be met only later, and the last case below would not fail the open.
    QORStorageManager::SetLoadMode(QORLoadMode::Global);
    const std::string good = ReadFile(SaveSample("good.QORPart"));
    const std::string path = m_folder.Path("bad.QORPart");
    // Gives back the damage as a function to be run later. It holds its own copy of the change,
    // because the parameter is gone by the time the case is run.
    const auto edit = [&](std::function<void(QORStorage&)> change) { return [=] { EditFile(path, change); }; };
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"ERR_TYX_0054", [&] { std::filesystem::resize_file(path, good.size() / 2); }},
        {"InvalidLoadHeader",
         edit([](QORStorage& root) { PutRecord(*SubStorage(root, "ZYREX1"), QORStorageType::Document, "A", "B"); })},
        {"ERR_TYX_1007", edit([](QORStorage& root) { EXPECT_EQ(S_OK, root.DestroyElement("ZYREX1")); })},
        {"ERR_1155",
         edit([](QORStorage& root) { PutRecord(*SubStorage(root, "ZYREX2"), QORStorageType::Document, "A", "A"); })},
        {"ERR_TYX_0009",
         edit([](QORStorage& root) { PutStream(*SubStorage(root, "ZYREX1"), kStoragePropertyStreamName, "?"); })},
        {"ERR_TYX_0008", edit([](QORStorage& root) {
             for (const auto& [name, bytes] : StreamsOf(*SubStorage(root, "ZYREX1"))) {
                 if (name.starts_with("\3") && name != kStoragePropertyStreamName)
                     PutStream(*SubStorage(root, "ZYREX1"), name, "?");
             }
         })},
        {"ERR_TYX_1003", [] { Faulty::s_throwsOnRead = true; }},
    };
    for (const auto& [key, damage] : cases) {
        SCOPED_TRACE(key);
        // Each case damages a new copy of the good file, so that one damage does not add to
        // another.
        m_folder.WriteFile("bad.QORPart", good);
        damage();
        ClearIncidents();
        QORDocument* document = nullptr;
        EXPECT_TRUE(FAILED(QORDocumentServices::Open(path, document)));
        EXPECT_EQ(document, nullptr);
        EXPECT_THAT(IncidentKeys(), Contains(key));
        // Holds for each round only because the good document opened in the round before was
        // removed at its end.
        EXPECT_EQ(DocumentCount(), 0);

        // Cleared before the next open, since the containers of the good file are of the same type
        // and would throw as well.
        Faulty::s_throwsOnRead = false;
        QORDocument& next = Open("good.QORPart");
        EXPECT_EQ(SampleData(next), "abc");
        EXPECT_EQ(QORDocumentServices::Remove(next), S_OK);
    }
}

TEST_F(OpenAndSave, ADocumentGoesThroughMemory)
{
    const std::string path = SaveSample("a.QORPart");
    QORDocument& document = Open("a.QORPart");
    const QORRef<QORILockBytes2> memory = MemoryLockBytes();
    ASSERT_EQ(Saver::StreamDocumentToILockBytes2(&document, memory.Get()), S_OK);
    // Writing to memory is not a save under another name: the document keeps the file it came
    // from.
    EXPECT_EQ(document.StorageName(), path);

    RestartSession();
    QORDocument* copy = nullptr;
    const std::string nowhere = m_folder.Path("nowhere.QORPart");
    // No file has this path. It only gives the document a name, while the content comes from the
    // memory.
    ASSERT_EQ(Loader::OpenFromILockBytes2(memory.Get(), QORComponentId_Null, *FileId(nowhere), copy), S_OK);
    EXPECT_EQ(copy->StorageName(), nowhere);
    EXPECT_EQ(S_OK, DataContainer::Open(*copy, "A")->SetData({'x'}));
    // Back into the very bytes from which its other containers are still to be read.
    ASSERT_EQ(Saver::StreamDocumentToILockBytes2(copy, memory.Get()), S_OK);
    EXPECT_EQ(SampleData(*copy), "xbc");
}

TEST_F(OpenAndSave, TheOlderFormatReadsBackAndIsNotKeptForTheNextSave)
{
    QORDocument& document = NewDocument();
    AddData(document, "A", "a");
    const std::string path = m_folder.Path("old.QORPart");
    QORHovUrl url;
    std::unique_ptr<QORHovURLConnection> connection;
    EXPECT_EQ(S_OK, QORHovUrlUtils::FromNativeFilePathToUrl(path, url));
    EXPECT_EQ(S_OK, QORHovUrlAndStreamManager::OpenConnection(url, connection));

    // The same records in the newer form just before do not stand for the older one.
    EXPECT_THAT(StreamsOfFile(SaveAs(document, "old.QORPart")).at("ZYREX1/\3QORStorageProperty"),
                testing::Not(HasSubstr("QOROctetArray")));
    // Switched on just for the save in the older format; the save under a new name further down is
    // expected to use the newer one.
    QORTyxGetDwcProperty()->SetActive(true);
    ASSERT_EQ(QORTyxDocumentPersistService().StreamDocumentToUrlConnectionWithTova1Format(&document, connection.get()),
              S_OK);
    QORTyxGetDwcProperty()->SetActive(false);
    const auto hasOlderLinkTable = Contains(Key("ZYREX1/\3QORDocumentProperty"));
    EXPECT_THAT(StreamsOfFile(path), hasOlderLinkTable);
    EXPECT_THAT(StreamsOfFile(path).at("ZYREX1/\3QORStorageProperty"), HasSubstr("QOROctetArray"));
    // The file is named by the address it was written to, not by the memory it was written through.
    EXPECT_THAT(
        StreamsOfFile(path).at("\3QORStorageProperty"),
        testing::AllOf(HasSubstr("old.QORPart"), HasSubstr("QOROctetArray"), testing::Not(HasSubstr(kInMemoryMark))));
    // An ordinary save that follows has to build its records again, and not take over those of the
    // older format that the document wrote last.
    const auto renamed = StreamsOfFile(SaveAs(document, "new.QORPart"));
    EXPECT_THAT(renamed, testing::Not(hasOlderLinkTable));
    EXPECT_THAT(renamed.at("ZYREX1/\3QORStorageProperty"), testing::Not(HasSubstr("QOROctetArray")));

    const QORUuid uuid = RootUuid(document);
    RestartSession();
    EXPECT_EQ(GetData(Open("old.QORPart"), "A"), "a");
    EXPECT_EQ(RootUuid(Open("old.QORPart")), uuid);
}

TEST_F(OpenAndSave, AClosedFileTellsItsTypeIdentityAndProperties)
{
    QORDocument& written = NewDocument("fea");
    EXPECT_EQ(S_OK, QORTyxDocPropertyServices::SetValue(&written, "Designer", "Ada"));
    const std::string path = SaveAs(written, "a|b.fea");
    const QORUuid uuid = RootUuid(written);
    QORListValQORUnicodeString names;
    QORListValQORBaseUnknown_var sets;
    // Refused while the document is in session. The same call succeeds below, after the restart,
    // when the file is closed.
    EXPECT_EQ(QORTyxDocumentPropertiesServices().RetrievesPropertiesFromFile(path, names, sets, true), E_INVALIDARG);
    RestartSession();

    QORUnicodeString extension;
    QORUnicodeString type;
    EXPECT_EQ(QORTyxDocPathServices::RetrieveDocumentType(path, extension, type), S_OK);
    EXPECT_EQ(type, "fea");
    QORUuid stored = QORUuid::Null();
    EXPECT_EQ(QORGetIdentifierFromPath(path, stored), S_OK);
    EXPECT_EQ(stored, uuid);
    QORUnicodeString designer;
    EXPECT_EQ(QORTyxDocPropertyServices::GetValue(FileId(path, "fea").Get(), "Designer", designer), S_OK);
    EXPECT_EQ(designer, "Ada");
    EXPECT_EQ(QORTyxDocPropertyServices::GetValue(FileId(path, "fea").Get(), "Nobody", designer), E_FAIL);
    EXPECT_EQ(QORTyxDocumentPropertiesServices().RetrievesPropertiesFromFile(path, names, sets, true), S_OK);
    EXPECT_THAT(names.Items(), testing::ElementsAre("QORPreview", "QORSummaryInformation", "QORUserProperties"));
    // All the questions above were answered from the file, and none of them left a document open
    // behind it.
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(OpenAndSave, ASaveAfterOneThatFailedAtAFileStepWritesThePropertySetsAsTheDocumentHoldsThem)
{
    // The stored form of the sets, as a save writes them from what the document holds now.
    const auto heldForm = [](QORDocument& document) {
        QORListValQORUnicodeString names;
        QORListValQORIProperty_var sets;
        Require(QORTyxPropertyServices::ListPropertySets(&document, names, sets), "ListPropertySets");
        QORWQuvBinaryStream image;
        image.SetEndianness(QORQuvEndianness::Little);
        const auto& nameList = names.Items();
        image.WriteByte(1).WriteUShort(1).WriteSize(nameList.size());
        for (std::size_t i = 0; i < nameList.size(); ++i) {
            image.WriteString(nameList[i]);
            // Its name is written and counts in the number of sets, but neither a property count
            // nor values follow it here.
            if (nameList[i] == "QORPreview")  // in a stream of its own
                continue;
            const _SEQUENCE_Property properties = sets.Items()[i]->get_all_properties();
            image.WriteSize(properties.size());
            for (const Property& property : properties)
                image.WriteString(property.name).WriteCORBAAny(property.value);
        }
        const std::span<const std::uint8_t> bytes = image.GetMemoryBytes();
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string sets = "ZYREX1/"s + kPropertySetsStreamName;
    int number = 0;
    for (const FileOperation step :
         {FileOperation::OpenForReading, FileOperation::OpenForWriting, FileOperation::Read, FileOperation::Write,
          FileOperation::Sync, FileOperation::Rename, FileOperation::SyncFolder}) {
        SCOPED_TRACE(static_cast<int>(step));
        QORDocument& document = NewDocument();
        Require(QORTyxDocPropertyServices::SetValue(&document, "Designer", "Ada"), "SetValue");
        const std::string path = SaveAs(document, "failed" + std::to_string(++number) + ".QORPart");
        Require(QORDocumentServices::Save(document), "Save");  // one that the next may repeat
        // Changes the property sets and the content, so that the save that meets the fault has
        // both to write.
        Require(QORTyxDocPropertyServices::SetValue(&document, "Designer", "Bob"), "SetValue");
        AddData(document, "B", "b");
        {
            const FileFaults fullDisk(step, STG_E_MEDIUMFULL);
            static_cast<void>(QORDocumentServices::Save(document));  // which a step that it does not take lets succeed
        }
        // The first save has to bring "Bob" into the file even if the failed one had already
        // prepared it. The second checks that a save without changes leaves the stream as it is.
        // Any success code will do for both.
        for (int save = 0; save < 2; ++save) {  // the second has nothing to write
            EXPECT_TRUE(SUCCEEDED(QORDocumentServices::Save(document)));
            EXPECT_EQ(StreamsOfFile(path).at(sets), heldForm(document));
        }
    }
}

TEST_F(OpenAndSave, WhateverChangesTheSummaryOrTheUsersTextsBetweenTwoSavesTheFileOfTheSecondHoldsThemAsTheyWere)
{
    using Values = std::map<std::string, CORBAAny>;
    using Sets = std::map<std::string, Values>;
    // Turns the sets into maps, so that the order of sets and properties does not matter. A set
    // without properties gets no entry. The type of the second list is left open because the
    // function takes both the document's own list and one collected from the file.
    const auto setsOf = [](const std::vector<QORUnicodeString>& names, const auto& sets) {
        Sets found;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const QORIProperty_var set = sets[i].Get();
            if (names[i] == "QORPreview" || !set)  // in a stream of its own
                continue;
            for (const Property& property : set->get_all_properties())
                found[names[i].ConvertToChar()][property.name.ConvertToChar()] = property.value;
        }
        return found;
    };
    // Each way gets the document and the path by reference, because two of them replace one: the
    // save under another name moves the path, and the open puts a new document in place of the one
    // that the restart ended.
    const std::pair<const char*, std::function<void(QORDocument*&, std::string&)>> ways[] = {
        {"a text of the user's",
         [](QORDocument*& document, std::string&) {
             Require(QORTyxDocPropertyServices::SetValue(document, "Designer", "Bob"), "SetValue");
         }},
        {"a value defined in the summary",
         [](QORDocument*& document, std::string&) {
             QORTyxPropertyServices::RetrieveQORSummaryInformation(document, false)
                 ->define_property("Title", CORBAAny(QORUnicodeString("Second")));
         }},
        {"a value deleted from the summary",
         [](QORDocument*& document, std::string&) {
             QORTyxPropertyServices::RetrieveQORSummaryInformation(document, false)->delete_property("Title");
         }},
        {"a change of the document", [](QORDocument*& document, std::string&) { AddData(*document, "B", "b"); }},
        {"a change undone",
         [](QORDocument*& document, std::string&) {
             host::History history;
             Require(history.Begin("add"), "Begin");
             AddData(*document, "B", "b");
             Require(history.Undo(), "Undo");
         }},
        {"a change undone and redone",
         [](QORDocument*& document, std::string&) {
             host::History history;
             Require(history.Begin("add"), "Begin");
             AddData(*document, "B", "b");
             Require(history.Undo(), "Undo");
             Require(history.Redo(), "Redo");
         }},
        {"a save under another name",
         [&](QORDocument*& document, std::string& path) {
             path = SaveAs(*document, "elsewhere/" + std::filesystem::path(path).filename().string());
             Require(QORTyxDocPropertyServices::SetValue(document, "Designer", "Bob"), "SetValue");
         }},
        {"an open of the file",
         [&](QORDocument*& document, std::string& path) {
             RestartSession();
             document = &Open(std::filesystem::relative(path, m_folder.Path()).string());
             Require(QORTyxDocPropertyServices::SetValue(document, "Designer", "Bob"), "SetValue");
         }},
    };
    int number = 0;
    for (const auto& [way, change] : ways) {
        SCOPED_TRACE(way);
        QORDocument* document = &NewDocument();
        Require(QORTyxDocPropertyServices::SetValue(document, "Designer", "Ada"), "SetValue");
        QORTyxPropertyServices::RetrieveQORSummaryInformation(document, false)
            ->define_property("Title", CORBAAny(QORUnicodeString("First")));
        // Written each time: a save of a document that is not marked changed writes nothing.
        std::string path = SaveAs(*document, "summary" + std::to_string(++number) + ".QORPart");
        SaveAs(*document, std::filesystem::relative(path, m_folder.Path()).string());  // which the next may repeat
        change(document, path);
        // The name is worked out again from the path, which the change may have moved: the seventh
        // way turns "summary7.QORPart" into "elsewhere/summary7.QORPart".
        SaveAs(*document, std::filesystem::relative(path, m_folder.Path()).string());

        QORListValQORUnicodeString names;
        QORListValQORIProperty_var sets;
        Require(QORTyxPropertyServices::ListPropertySets(document, names, sets), "ListPropertySets");
        // Has to be taken before the restart, while the document is still there to be asked.
        const Sets held = setsOf(names.Items(), sets.Items());
        EXPECT_TRUE(held.contains("QORSummaryInformation"));
        RestartSession();
        // Read from the file, not from a document in session.
        std::vector<QORUnicodeString> storedNames;
        std::vector<QORIProperty_var> storedSets;
        for (const auto& [name, values] : held) {
            QORIProperty_var set;
            Require(QORGetDocumentPropertySet(FileId(path).Get(), name.c_str(), set.Out()),
                    "QORGetDocumentPropertySet");
            storedNames.emplace_back(name.c_str());
            storedSets.push_back(set);
        }
        EXPECT_EQ(DocumentCount(), 0);
        EXPECT_TRUE(setsOf(storedNames, storedSets) == held);
    }
}

TEST_F(OpenAndSave, PropertySetsThatCannotBeReadAreToldAndWrittenBackUnchanged)
{
    QORDocument& written = NewDocument();
    EXPECT_EQ(S_OK, QORTyxDocPropertyServices::SetValue(&written, "Designer", "Ada"));
    AddData(written, "A", "a");
    const std::string path = SaveAs(written, "sets.QORPart");
    RestartSession();
    const std::string sets = "ZYREX1/"s + kPropertySetsStreamName;
    std::string damaged = StreamsOfFile(path).at(sets);
    // Half of the stream is still there but breaks off inside the sets, so the open finds
    // something that it cannot read to the end.
    damaged.resize(damaged.size() / 2);
    EditFile(path, [&](QORStorage& root) { PutStream(*SubStorage(root, "ZYREX1"), kPropertySetsStreamName, damaged); });

    ClearIncidents();
    QORDocument& opened = Open("sets.QORPart");
    EXPECT_THAT(IncidentKeys(), Contains("ERR_TYX_0009"));
    // The open itself succeeds, but a new value is refused, since the sets it would join could not
    // be read.
    EXPECT_TRUE(FAILED(QORTyxDocPropertyServices::SetValue(&opened, "Designer", "Bob")));
    // Marks the document as changed, so that the save really writes the file and has to carry the
    // damaged stream along.
    AddData(opened, "B", "b");
    ASSERT_EQ(QORDocumentServices::Save(opened), S_OK);
    RestartSession();
    EXPECT_EQ(StreamsOfFile(path).at(sets), damaged);
    EXPECT_EQ(GetData(Open("sets.QORPart"), "B"), "b");
}

TEST_F(OpenAndSave, TheLightweightRepresentationIsReadWithoutLoadingIt)
{
    QORDocument& written = NewDocument();
    AddData(written, "A", "a");
    EXPECT_EQ(S_OK, DataContainer::Create(written, "QORVMZCont", "QORVMZCont")->SetData({'m', 'e', 's', 'h'}));
    // The container has data, but the document has no file yet, and the getter answers from the
    // stored stream alone.
    EXPECT_EQ(QORVMZStreamGetter(&written).GetStreamSize(), 0U);
    const std::string expected = StreamsOfFile(SaveAs(written, "a.QORPart")).at(DataStream(written, "QORVMZCont"));
    RestartSession();
    QORDocument& document = Open("a.QORPart");

    QORVMZStreamGetter getter(&document);
    std::string bytes(getter.GetStreamSize(), ' ');
    std::uint32_t size = 0;
    // A buffer one byte too small is not an error by the result: the call gives S_OK with a size
    // of 0. A caller has to look at the size to know whether it got the stream.
    EXPECT_EQ(getter.GetStream(bytes.size() - 1, bytes.data(), &size), S_OK);
    EXPECT_EQ(size, 0U);
    EXPECT_EQ(getter.GetStream(bytes.size(), bytes.data(), &size), S_OK);
    EXPECT_EQ(bytes, expected);

    void* allocated = nullptr;
    size = 0;
    // The other form allocates the buffer itself, and the caller has to free it with QORMemFree.
    ASSERT_EQ(QORVMZStreamGetter(&document).GetStream(&allocated, &size), S_OK);
    EXPECT_EQ(std::string(static_cast<char*>(allocated), size), expected);
    QORMemFree(allocated);

    QORVMZStreamGetter failing(&document);
    // The size is asked for before the fault is set up, so it is the reading of the stream that
    // fails and not the question for its length.
    bytes.assign(failing.GetStreamSize(), ' ');
    const FileFaults unreadable(FileOperation::Read, STG_E_READFAULT);
    EXPECT_TRUE(FAILED(failing.GetStream(bytes.size(), bytes.data(), &size)));
    // Neither the reads that succeeded nor the one that failed loaded the container into the
    // document.
    EXPECT_EQ(LoadedCount(document), 0);
}

TEST_F(OpenAndSave, SavingAllWritesEachDocumentOfACycleOnce)
{
    QORDocument* documents[] = {&NewDocument("QORProduct"), &NewDocument(), &NewDocument()};
    Feature* features[3];
    for (int i = 0; i < 3; ++i)
        features[i] = &AddFeature(*documents[i], "F", i);
    // Links the features in a ring, 0 to 1, 1 to 2 and, since (2 + 1) % 3 is 0, 2 back to 0. A
    // save that follows links without remembering where it has been would not come to an end.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(features[i]->SetLink("next", features[(i + 1) % 3]), S_OK);

    // The monitor counts the saves of the whole process.
    const auto savedSoFar = [] {
        unsigned position = QORTyxMonitor::DocumentSaved;
        QORTyxMonitor::Counter saved;
        QORTyxMonitor::NextValue(position, saved, 0);
        return saved.count;
    };
    const auto savedBefore = savedSoFar();

    // The others are written first, with the name that the first has until then.
    const std::string name = documents[0]->StorageName().ToStdString();
    int writes = 0;
    // Each file written takes its final name by one rename, so the renames count the files. All
    // steps are let through with S_OK.
    const FileFaults counting([&](FileOperation step, const std::string&) {
        writes += step == FileOperation::Rename;
        return S_OK;
    });
    ASSERT_EQ(QORDocumentServices::SaveAs(*documents[0], m_folder.Path(name), "", true), S_OK);
    EXPECT_EQ(writes, 3);
    for (QORDocument* document : documents)
        EXPECT_TRUE(document->StorageName().StartsWith(m_folder.Path()) && IsRegularFile(document->StorageName()));
    // Only the difference is compared, so saves made by tests that ran earlier in the process do
    // not matter.
    EXPECT_EQ(savedSoFar() - savedBefore, 3U);

    RestartSession();
    // Only the first document is opened by name; the other two come in as the links are followed.
    // Three steps lead back to the feature started from, and three documents in session show that
    // the first was not opened a second time.
    Feature* feature = &GetFeature(Open(name), "F");
    for (int step = 0; step < 3; ++step) {
        QORBaseUnknown_var next;
        ASSERT_EQ(feature->FollowLink("next", next), S_OK) << step;
        feature = QORSysDynamicCast<Feature>(next.Get());
    }
    EXPECT_EQ(feature, &GetFeature(Open(name), "F"));
    EXPECT_EQ(DocumentCount(), 3);
}

}  // namespace
