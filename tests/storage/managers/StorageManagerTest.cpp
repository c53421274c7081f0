/*
 * Checks how QORStorageManager and the path services read types, storages and write permission
 * from files on disk, and which documents come of it. The fixture opens a session and writes
 * compound files with a header record; a test then reaches the manager of a path through a
 * StorageManagerLease or the raw pointer from CreateStorageManager. Failures show in the returned
 * result or an empty list, and some also as incidents. Incidents outlast the manager that raised
 * them, so loops over several files depend on clearing them or on the order of the rows.
 */
#include "support/StoredFiles.h"
#include "support/platform/Reports.h"
#include "support/platform/TemporaryFolder.h"
#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/storage/managers/QORIDocumentProvider.h"
#include "varnholt/storage/managers/QORStorageData.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/properties/QORStorageProperty.h"
#include "varnholt/storage/services/QORTyxDocPathServices.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

using namespace varnholt;
using namespace varnholt::test;

namespace {

QOR_LATE_TYPE("Plain", "QORDocument");

class RasterProvider : public QORIDocumentProvider {
    QOR_CLASS(RasterProvider, QORIDocumentProvider);

public:
    // Answers S_OK even for a path it does not know and then leaves type as it was, so a caller
    // has to look at type, not at the result, to see whether there was an answer.
    HRESULT GetDocumentType(const QORUnicodeString& path, QORUnicodeString& type) override
    {
        if (path.EndsWith(".tif"))
            type = "Plain";
        return S_OK;
    }
};
// The scan.tif row further down gets its type through this registration, as neither its content
// nor its extension names one.
QOR_DEFINE_EXTENSION(RasterProvider, "QORRaster", QORExtensionKind::Code);
QOR_ANSWERS(RasterProvider, QORIDocumentProvider);

class StorageManager : public testing::Test {
protected:
    StorageManager() { QORSession::Create_Session("storage"); }
    ~StorageManager() override { QORSession::Delete_Session("storage"); }

    std::string FileWithHeader(const std::string& name, const char* objectType, const char* userId)
    {
        EditFile(folder.Path(name), [&](QORStorage& root) {
            PutRecord(*SubStorage(root, "ZYREX1"), QORStorageType::Document, objectType, userId);
            // This storage beside ZYREX1 does not count as a second document: good.x has it and
            // still yields a type, while the file with an added storage named Second does not.
            SubStorage(root, "Representations");
        });
        return folder.Path(name);
    }

    TemporaryFolder folder;
};

TEST_F(StorageManager, SettlesTheTypeFromTheHeader)
{
    struct Case {
        const char* file;
        const char* userId;
        const char* expected;
        // Empty where no type can be settled; the row then expects E_FAIL and an InvalidLoadHeader
        // incident.
        std::string type;
    };
    // The header's object type is A throughout. The user ids A and A_1 settle on A, even against
    // an expected B. User id B holds where the extension is B too (c.B), gives way to an expected
    // A (d.B) and fails with neither (e.C). A doubled suffix, as in f.C, fails as well.
    const Case cases[] = {
        {"a.B", "A", "B", "A"}, {"b.B", "A_1", "", "A"}, {"c.B", "B", "", "B"},
        {"d.B", "B", "A", "A"}, {"e.C", "B", "", ""},    {"f.C", "A_1_1", "", ""},
    };
    for (const Case& row : cases) {
        // Without this, f.C could pass on the incident that e.C raised.
        ClearIncidents();
        const StorageManagerLease manager(FileWithHeader(row.file, "A", row.userId));
        manager->SetDocumentType(row.expected);
        QORUnicodeString type;
        EXPECT_EQ(manager->GetTypeUnderlyingDoc(type), row.type.empty() ? E_FAIL : S_OK) << row.file;
        EXPECT_EQ(type, row.type) << row.file;
        EXPECT_EQ(static_cast<bool>(FindIncident("InvalidLoadHeader")), row.type.empty()) << row.file;
    }
}

TEST_F(StorageManager, ReadsAPartAsAShapeOnlyWhereADowngradeToShapesAllowsIt)
{
    using Action = DowngradeRunning::Action;
    host::StartModeler();  // which says whether documents are being downgraded
    // The downgrade changes the listed id and the stored user id to QORShape, while
    // GetTypeUnderlyingDoc answers QORPart in both rows.
    const std::tuple<Action, const char*, const char*> cases[] = {
        {Action::None, "QORPart", "QORPart_1"},
        {Action::ToShape, "QORShape", "QORShape"},
    };
    for (const auto& [action, listed, stored] : cases) {
        const StorageManagerLease manager(FileWithHeader("a.QORPart", "QORPart", "QORPart_1"));
        ASSERT_TRUE(SUCCEEDED(QORTyxSessionPrivateData::GetRef().SetDowngradeAction(action)));
        QORTyxGetDwcProperty()->SetActive(true);
        QORUnicodeString type;
        EXPECT_EQ(manager->GetTypeUnderlyingDoc(type), S_OK);
        EXPECT_EQ(type, "QORPart");
        EXPECT_THAT(manager->GetListIdUnderlyingDoc().Items(), testing::ElementsAre(listed));
        EXPECT_EQ(manager->GetRootStorageData().at(0)->GetStoragePropertyImpl()->GetObjectUserId(), stored);
        QORTyxGetDwcProperty()->SetActive(false);
    }
}

TEST_F(StorageManager, TellsTheTypeOfAFileWithoutOpeningADocument)
{
    const std::string twoDocuments = FileWithHeader("two.Plain", "A", "A");
    EditFile(twoDocuments, [](QORStorage& root) { SubStorage(root, "Second"); });
    // S_FALSE means that the extension was found but no type: either nothing knows .txt, or the
    // file holds two documents, in which case even .Plain does not decide. In good.x the header's
    // A wins over the extension x. A name without an extension is E_FAIL, and a folder counts as
    // no file.
    const std::tuple<std::string, HRESULT, const char*, const char*> cases[] = {
        {FileWithHeader("good.x", "A", "A"), S_OK, "x", "A"},
        {folder.WriteFile("text.Plain", "text"), S_OK, "Plain", "Plain"},
        {folder.WriteFile("scan.tif", "image"), S_OK, "tif", "Plain"},
        {folder.WriteFile("text.txt", "text"), S_FALSE, "txt", ""},
        {twoDocuments, S_FALSE, "Plain", ""},
        {folder.WriteFile("bare", "text"), E_FAIL, "", ""},
        {folder.Path(), kFileNotFound, "", ""},
    };
    for (const auto& [path, result, extension, type] : cases) {
        QORUnicodeString foundExtension;
        QORUnicodeString foundType;
        EXPECT_EQ(QORTyxDocPathServices::RetrieveDocumentType(path, foundExtension, foundType), result) << path;
        EXPECT_EQ(foundExtension + "/" + foundType, std::string(extension) + "/" + type);
        // The question must leave no manager registered for the path.
        EXPECT_EQ(QORStorageManager::GetStorageManager(path), nullptr);
    }
}

TEST_F(StorageManager, ATransactionFailsOnlyOnADamagedCompoundFile)
{
    const std::string good = FileWithHeader("good.x", "A", "A");
    const std::string truncated = ReadFile(good).substr(0, 600);
    // The same 600 bytes pass as .vmz and fail as .x, so the extension matters for a damaged file.
    // Plain text is no compound file and passes.
    const std::pair<std::string, bool> cases[] = {
        {good, true},
        {folder.WriteFile("text.x", "text"), true},
        {folder.WriteFile("truncated.vmz", truncated), true},
        {FileWithHeader("untyped.x", "", ""), false},
        {folder.WriteFile("truncated.x", truncated), false},
    };
    for (const auto& [path, succeeds] : cases) {
        // Looks at the rounds before this one, so untyped.x has to fail without ERR_TYX_0054. The
        // truncated.x row must stay last, since it raises that incident, which is checked after
        // the loop.
        EXPECT_FALSE(FindIncident("ERR_TYX_0054"));
        EXPECT_EQ(SUCCEEDED(StorageManagerLease(path)->OpenTransaction(QORStgTransaction::Load)), succeeds) << path;
    }
    EXPECT_TRUE(FindIncident("ERR_TYX_0054"));
}

TEST_F(StorageManager, MakesAReadOnlyDocumentForAReadOnlyFile)
{
    const std::string path = FileWithHeader("a.Plain", "Plain", "Plain");
    chmod(path.c_str(), S_IRUSR | S_IXUSR);
    // The lease is a temporary that ends with this statement, so the documents are used after it
    // is gone.
    const QORListPtrQORDocument documents = StorageManagerLease(path)->ProvideDocToLoad();
    ASSERT_EQ(documents.Size(), 1);
    // The list counts from 1, so this is its sole element.
    EXPECT_TRUE(documents[1]->DocReadOnly());
    EXPECT_TRUE(StorageManagerLease(folder.Path("missing.Plain"))->ProvideDocToLoad().IsEmpty());
}

TEST_F(StorageManager, MakesNoDocumentOfAClassThatIsNone)
{
    // File name, object type and user id are all the same class name, so the file offers no other
    // type to fall back on.
    for (const char* type : {"QORSession", "QORStorageProperty", "QORIUnload"})
        EXPECT_TRUE(StorageManagerLease(FileWithHeader(type, type, type))->ProvideDocToLoad().IsEmpty()) << type;
}

TEST_F(StorageManager, TakingThePathOfAnotherManagerDeletesThatOne)
{
    QORStorageManager* first = QORStorageManager::CreateStorageManager(FileWithHeader("a", "A", "A"));
    // Loads the data of a before the path changes; the B expected at the end shows that it was
    // dropped and read anew from b.
    EXPECT_EQ(S_OK, first->InitStorageData());
    // The returned pointer is not kept, because SetFilePath below deletes this manager.
    QORStorageManager::CreateStorageManager(FileWithHeader("b", "B", "B"));
    first->SetFilePath(folder.Path("b"));
    EXPECT_EQ(QORStorageManager::CreateStorageManager(folder.Path("b")), first);
    EXPECT_EQ(QORStorageManager::GetStorageManager(folder.Path("a")), nullptr);
    EXPECT_THAT(first->GetListIdUnderlyingDoc().Items(), testing::ElementsAre("B"));
}

TEST_F(StorageManager, KeepsTheIntegrityOctetAsGiven)
{
    QORStorageManager* manager = QORStorageManager::CreateStorageManager(folder.Path("a"));
    // Starting with 2 shows that the octet is not reduced to true or false, and a value always
    // differs from the one before, so a setter that does nothing is noticed.
    for (const unsigned char flag : {2, 0, 1}) {
        EXPECT_EQ(manager->SetPersistIntegrityFlag(flag), S_OK);
        EXPECT_EQ(manager->GetPersistIntegrityFlag(), flag);
    }
}

TEST_F(StorageManager, TakesTheArgumentsThatItsCallersPassAfterTheirOwnAndChangesNothingForThem)
{
    const std::string path = folder.Path("a");
    EditFile(path, [](QORStorage& root) { SubStorage(root, "ZYREX1"); });
    QORStorageManager* manager = QORStorageManager::CreateStorageManager(path, nullptr, 1);
    // A different last argument neither makes a second manager nor fails.
    EXPECT_EQ(QORStorageManager::CreateStorageManager(path, nullptr, 0), manager);
    QORStorage* storage = manager->GetDocumentStorage(STGM_READ, 7);
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(manager->CloseAStorage(storage, 7), S_OK);
    EXPECT_EQ(manager->ProvideDocToLoad("any name").Size(), 0) << "the file names no type";
    manager->remove();
}

TEST_F(StorageManager, TheTreeEndsWhenStoragesNestUnderOneName)
{
    const std::string path = folder.Path("deep");
    EditFile(path, [](QORStorage& root) {
        QORStoragePtr storage = SubStorage(root, "ZYREX1");
        // With the ZYREX1 made above, 41 storages lie inside one another, more than the 33 levels
        // that the tree goes down.
        for (int level = 0; level < 40; ++level)
            storage = SubStorage(*storage, "ZYREX1");
    });
    auto node = QORMakeRef<QORStorageData>(path);
    EXPECT_EQ(node->GetSubStorages().at(0)->GetStoragePath(), path + "|ZYREX1");
    EXPECT_EQ(node->GetSubStorages().at(0)->GetFatherData().Get(), node.Get());
    int depth = 0;
    // Moving on drops the test's hold on the node above, which is why the link to the father is
    // checked before this walk.
    for (; !node->GetSubStorages().empty(); ++depth)
        node = node->GetSubStorages().front();
    EXPECT_EQ(depth, 33);
    // The 33rd step lands on an end node with no path, no father and no storages below it,
    // although the file goes deeper.
    EXPECT_EQ(node->GetStoragePath(), "");
    EXPECT_FALSE(node->GetFatherData());
}

TEST_F(StorageManager, AnUnreadableStoragePropertyIsReportedWithoutTheInMemoryName)
{
    EditFile(folder.Path("a"), [](QORStorage& root) { SubStorage(root, "ZYREX1"); });
    QORRef<QORILockBytes2> lockBytes;
    // The bytes come from the file on disk, but the manager is given them under an in-memory name.
    // ZYREX1 has no record, so its property cannot be read; the storage is still listed.
    EXPECT_EQ(S_OK, QORCreateFileILockBytes2(folder.Path("a"), lockBytes));
    EXPECT_EQ(StorageManagerLease("/003Buffer12", lockBytes.Get())->GetRootStorageData().size(), 1U);
    const QORRef<QORError> error = FindIncident("ERR_TYX_0009");
    ASSERT_TRUE(error);
    // RootStorage stands in the message where the in-memory name would otherwise be.
    EXPECT_THAT(error->GetNLSParametersArray(), testing::ElementsAre("RootStorage|ZYREX1"));
}

}  // namespace
