/*
 * Drives QORTyxStorageManager and QORTyxStorageHelper over a small compound file that the fixture
 * writes afresh for a test. A manager is found again by its key within a session, and creating or
 * retrieving it takes a share that has to be given back; the first two tests count those shares.
 * The later ones open storages through a manager or a helper and look at what was opened, and at
 * the error key and abort flag left behind. The fixture starts the session before a manager is
 * made and ends it after the test body.
 */
#include "support/StoredFiles.h"
#include "support/platform/Reports.h"
#include "support/platform/TemporaryFolder.h"
#include "varnholt/base/reporting/QORReporter.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/storage/managers/QORTyxStorageHelper.h"
#include "varnholt/storage/managers/QORTyxStorageManager.h"
#include "varnholt/storage/managers/StorageReports.h"

#include <gtest/gtest.h>

using namespace varnholt;
using namespace varnholt::test;
using Context = QORTyxRootStgContext;
using OnError = QORTyxOnRootStorageError;

namespace {

class RootStorageManager : public testing::Test {
protected:
    RootStorageManager()
    {
        QORSession::Create_Session("storage");
        // The file holds one stream, ZYREX1/X/Data with the content x; the expectations on X and
        // on stream paths below rest on that.
        EditFile(path, [](QORStorage& file) { PutStream(*SubStorage(*SubStorage(file, "ZYREX1"), "X"), "Data", "x"); });
    }
    ~RootStorageManager() override { QORSession::Delete_Session("storage"); }

    static QORTyxStorageManagerPtr ManagerOf(const std::string& file, Context context = Context::Unspecified)
    {
        return QORTyxStorageManagerPtr(QORTyxStorageManager::CreateTyxStorageManager(file, file, context));
    }

    static std::string SessionErrorKey() { return GetSaveLoadError() ? GetSaveLoadError()->GetMsgId() : ""; }

    // Members are initialized in this order and before the constructor body: path asks folder for
    // its name, and the body writes to path. They are destroyed after the destructor body, so the
    // session ends while the folder is still there.
    TemporaryFolder folder;
    const std::string path = folder.Path("file");
    QORStorage* root = nullptr;
};

// Shares through the test: ManagerOf makes 1, the first retrieval 2, the reset 1, the second
// retrieval 2, and two calls of Remove bring it to 0, after which the key finds nothing.
TEST_F(RootStorageManager, IsSharedByItsKeyUntilTheLastShareGoes)
{
    const LogCapture log;
    QORTyxStorageManagerPtr first = ManagerOf(path, Context::Document);
    QORTyxStorageManager* second = nullptr;
    ASSERT_EQ(QORTyxStorageManager::RetrieveTyxStorageManager(path, second), S_OK);
    EXPECT_EQ(second, first.get());
    first.reset();
    EXPECT_TRUE(log.Records().empty());

    // The manager was made for Document. Asking for FileDescriptor is logged as a mismatch but
    // still answers S_OK and takes a share, which is why two Remove calls follow.
    ASSERT_EQ(QORTyxStorageManager::RetrieveTyxStorageManager(path, second, Context::FileDescriptor), S_OK);
    EXPECT_TRUE(log.Contains("does not fullfil the correct context"));
    EXPECT_EQ(S_OK, second->Remove());
    EXPECT_EQ(S_OK, second->Remove());
    EXPECT_EQ(QORTyxStorageManager::RetrieveTyxStorageManager(path, second), E_FAIL);
}

// Nothing holds a share once a session has ended: the managers left are let go of, and the log says so, so that the
// leak checker sees a share that was never given back. The next session opens the file anew, and the share given back
// late ends its own manager and leaves the new one registered.
TEST_F(RootStorageManager, IsLetGoOfOnceTheSessionHasEnded)
{
    QORTyxStorageManagerPtr left = ManagerOf(path);
    {
        const LogCapture log;
        QORSession::Delete_Session("storage");
        EXPECT_TRUE(log.Contains(LogKind::Check, "no QORTyxStorageManager left"));
    }
    QORSession::Create_Session("storage");
    QORTyxStorageManager* found = nullptr;
    EXPECT_EQ(QORTyxStorageManager::RetrieveTyxStorageManager(path, found), E_FAIL);
    QORTyxStorageManagerPtr next = ManagerOf(path);
    left.reset();
    ASSERT_EQ(QORTyxStorageManager::RetrieveTyxStorageManager(path, found), S_OK);
    EXPECT_EQ(found, next.get());
    // The share from the retrieval and the one in next both go back before the session ends; one
    // left over would bring the message that the last line rules out.
    EXPECT_EQ(found->Remove(), S_OK);
    next.reset();
    const LogCapture log;
    QORSession::Delete_Session("storage");
    // The fixture's destructor deletes a session of this name, so there has to be one again.
    QORSession::Create_Session("storage");
    EXPECT_FALSE(log.Contains("no QORTyxStorageManager left")) << "the new one was given back";
}

TEST_F(RootStorageManager, CountsOpeningsAndClosesTheChildrenWithTheDocumentStorage)
{
    const QORTyxStorageManagerPtr manager = ManagerOf(path);
    ASSERT_EQ(manager->OpenRootStorageForSave(root), S_OK);
    QORStorage* same = nullptr;
    EXPECT_EQ(manager->OpenRootStorageForRead(same, OnError::Report), S_OK);
    EXPECT_EQ(same, root);
    EXPECT_EQ(manager->GetRootStorageForSave(same), S_OK);

    QORStorage* document = nullptr;
    EXPECT_EQ(S_OK, manager->RetrieveZYREX1Storage(STGM_READ, document));
    ASSERT_EQ(manager->RetrieveZYREX1Storage(STGM_READWRITE, document), S_OK);
    EXPECT_EQ(manager->GetOpenedStorage("ZYREX1", same), S_OK);
    EXPECT_EQ(same, document);
    // release() gives up the pointer, so closing X is now up to the manager, which does it along
    // with the parent ZYREX1.
    EXPECT_EQ(S_OK, manager->RegisterStorageToManager(SubStorage(*document, "X").release(), STGM_READWRITE));

    // ZYREX1 was retrieved twice, so the first close leaves X open (1) and the second takes X with
    // it (0). GetOpenedStorage above added no opening.
    for (const bool staysOpen : {true, false}) {
        EXPECT_EQ(manager->CloseAStorage("ZYREX1"), S_OK);
        // 2 is neither answer, so a call that leaves its result unwritten fails the comparison.
        unsigned char isOpen = 2;
        EXPECT_EQ(S_OK, manager->IsStorageAlreadyOpened("X", STGM_READ, isOpen));
        EXPECT_EQ(isOpen, staysOpen ? 1 : 0);
    }
    EXPECT_EQ(manager->CloseAStorage("X"), E_FAIL);
    // The root was opened twice, for save and for read, yet one call ends both openings.
    EXPECT_EQ(manager->CloseAllStorages(false), S_OK);
    EXPECT_EQ(manager->GetRootStorageForSave(same), E_FAIL);
}

TEST_F(RootStorageManager, NamesTheReasonWhyTheRootCannotBeOpened)
{
    // An empty key marks a code that sets no session error; the open still returns that code, and
    // ReportAndAbort still aborts the transfer.
    const std::pair<HRESULT, const char*> cases[] = {
        {STG_E_ACCESSDENIED, "ERR_TYX_0005"},
        {STG_E_INVALIDNAME, "ERR_TYX_0006"},
        {STG_E_MEDIUMFULL, "ERR_TYX_0070"},
        {STG_E_LOCKVIOLATION, "ERR_TYX_0053"},
        {STG_E_DOCFILECORRUPT, "ERR_TYX_0054"},
        {STG_E_SHAREVIOLATION, ""},
        {STG_E_FILENOTFOUND, ""},
    };
    for (const auto& [code, key] : cases) {
        const FileFaults fault(FileOperation::OpenForReading, code);
        for (const OnError choice : {OnError::Silent, OnError::Report, OnError::ReportAndAbort}) {
            // The round before may have left an error key and the abort flag, and a silent open
            // must show neither.
            ResetTransferState();
            EXPECT_EQ(ManagerOf(path)->OpenRootStorageForRead(root, choice), code);
            EXPECT_EQ(SessionErrorKey(), choice == OnError::Silent ? "" : key);
            EXPECT_EQ(IsTransferAborted(), choice == OnError::ReportAndAbort);
        }
    }
}

TEST_F(RootStorageManager, ABadHeaderIsDamageOnlyInACompoundFile)
{
    std::string badHeader = ReadFile(path);
    // Bytes 8 to 39 are overwritten and the first eight kept, so the file still counts as a
    // compound file, though a damaged one. Plain text fails to open too, but without a key.
    badHeader.replace(8, 32, 32, 'x');
    for (const auto& [content, key] :
         {std::pair<std::string, std::string>{"plain text", ""}, {badHeader, "ERR_TYX_0054"}}) {
        EXPECT_TRUE(
            FAILED(ManagerOf(folder.WriteFile("other", content))->OpenRootStorageForRead(root, OnError::Report)));
        EXPECT_EQ(SessionErrorKey(), key);
    }
}

TEST_F(RootStorageManager, TheHelperOpensTheLastStorageOfAStoragePath)
{
    // The second value is the stream's path as seen from the opened storage. Without an inner path
    // that storage is ZYREX1, hence X/Data; |ZYREX1|X leads one level deeper, hence Data; empty
    // pieces between bars are skipped. X does not lie directly under the root, so |X yields no
    // streams.
    const std::pair<std::string, const char*> cases[] = {
        {"", "X/Data"}, {"|ZYREX1|X", "Data"}, {"||ZYREX1|", "X/Data"}, {"|X", nullptr}};
    for (const auto& [inner, onlyStream] : cases) {
        QORTyxStorageHelper helper(path + inner);
        QORStorage* storage = helper.GetStorage(STGM_READ);
        EXPECT_EQ(storage ? StreamsOf(*storage) : Streams(), (onlyStream ? Streams{{onlyStream, "x"}} : Streams()));
    }
}

TEST_F(RootStorageManager, TheHelperTakesAFilePathWithABarAsOnePiece)
{
    const std::string barred = path + "|second";
    const std::string before = ReadFile(path);
    // The plain constructor would take what follows the bar as a storage inside the existing file;
    // ForFile keeps the bar as part of the file name.
    QORTyxStorageHelper helper = QORTyxStorageHelper::ForFile(barred);
    PutStream(*helper.GetStorage(STGM_READWRITE), "New", "n");
    EXPECT_EQ(helper.Commit(), S_OK);
    // The helper is still alive here, so the stream has to be in the file once Commit returns, not
    // after the destructor. GetStorage handed out ZYREX1, hence the prefix.
    EXPECT_EQ(StreamsOfFile(barred), (Streams{{"ZYREX1/New", "n"}}));
    EXPECT_EQ(ReadFile(path), before);
}

}  // namespace
