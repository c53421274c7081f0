/*
 * Checks what can be asked about documents, their files and the links between them, through real
 * sessions and files in a test folder. Three small extensions registered first supply answers that
 * the tests depend on: a specification interface, link counters that a test can set, and an
 * environment without names. Many tests save a document, restart the session and then query the
 * file by identifier, so that nothing loaded earlier can give the answer. The later fixture adds
 * two linked documents and follows their relation through listing, unloading, broken links and
 * process exit.
 */
#include "support/DocIds.h"
#include "support/SessionTest.h"
#include "varnholt/clipboard/transfer/ClipboardDocuments.h"
#include "varnholt/document/containers/QORISpecObject.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORILinksManager.h"
#include "varnholt/document/object/QORIUnload.h"
#include "varnholt/document/services/QORDocDisplayNames.h"
#include "varnholt/document/services/QORDocumentIntrospectionServices.h"
#include "varnholt/document/services/QORDocumentPersistancyServices.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/services/QORTYXPrivateServices.h"
#include "varnholt/document/services/QORTyxAutoSaveManager.h"
#include "varnholt/document/services/QORTyxDocServices.h"
#include "varnholt/document/session/GubTyxSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/naming/link_table/QORLinkTableServices.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utime.h>
#include <vector>

using namespace varnholt::test;

namespace {

// Has no behaviour of its own. The registration below is what makes objects of type "Feature"
// answer to QORISpecObject.
class FeatureIsSpec : public QORISpecObject {
    QOR_CLASS(FeatureIsSpec, QORISpecObject);
};
QOR_DEFINE_EXTENSION(FeatureIsSpec, "Feature", QORExtensionKind::Data);
QOR_ANSWERS(FeatureIsSpec, QORISpecObject);

// Stands in as the links manager of "QORProduct" documents. Its answer lies in static members, so
// a test can change it without holding the instance that gets called.
class CountingModeler : public QORILinksManager {
    QOR_CLASS(CountingModeler, QORILinksManager);

public:
    // The list is overwritten even when the result is a failure, and the flag is ignored.
    HRESULT ListLinksCounters(QORRawCollint& listed, bool) override
    {
        listed = counters;
        return result;
    }

    // Static state outlives a test. The one test that changes these two leaves them as they start,
    // an empty list and S_OK, so later tests are not affected.
    static inline QORRawCollint counters;
    static inline HRESULT result = S_OK;
};
QOR_DEFINE_EXTENSION(CountingModeler, "QORProduct", QORExtensionKind::Data);
QOR_ANSWERS(CountingModeler, QORILinksManager);

/// An environment that makes identifiers and cannot name its documents.
class NamelessEnvironment : public IdentifyingEnvironment {
    QOR_CLASS(NamelessEnvironment, IdentifyingEnvironment);
};
// This is the name under which a test fetches the environment with FindEnvironment, so the two
// strings must agree.
QOR_DEFINE_EXTENSION(NamelessEnvironment, "Nameless", QORExtensionKind::Data);
QOR_ANSWERS(NamelessEnvironment, QORIDocEnvironment);

// Builds an identifier from a path alone. The file need not exist, and some tests pass the path of
// a missing one on purpose. A failure is recorded but does not stop the caller.
QORIDocId_var FileId(const std::string& path)
{
    QORIDocId_var id;
    EXPECT_EQ(QORTyxDocIdFinder::RecoverDocId("File", path, "QORPart", id.Out()), S_OK);
    return id;
}

using DocumentQueries = SessionTest;

TEST_F(DocumentQueries, ReadTheSummaryOfAFileWithoutLoadingIt)
{
    const std::string path = SaveAs(NewDocument(), "p");
    // Ends the session that made the document, so the queries below have just the file to read
    // from.
    RestartSession();

    QORUnicodeString level;
    QORUnicodeString version;
    EXPECT_EQ(S_OK, QORTyxPropertyServices::ComputesLastSaveVersionPropertyValue(level));
    EXPECT_EQ(QORDocumentServices::GetDocumentLastSaveVersion(FileId(path).Get(), version), S_OK);
    EXPECT_TRUE(version.StartsWith("<Version>6/<Version>")) << version;
    // The save level begins with the version text and goes on with a hot fix part, so the version
    // is a strict prefix of it.
    EXPECT_TRUE(level.StartsWith(version + "<HotFix>")) << level;

    QORIProperty_var set;
    // Both lookups fail in the same way: an unknown set in an existing file, then a known set in a
    // file that does not exist.
    EXPECT_EQ(QORGetDocumentPropertySet(FileId(path).Get(), "NoSuchSet", set.Out()), E_FAIL);
    EXPECT_EQ(QORGetDocumentPropertySet(FileId(path + "x").Get(), "QORSummaryInformation", set.Out()), E_FAIL);
    // Still zero after the queries above, which shows that they read the file without loading a
    // document.
    EXPECT_EQ(DocumentCount(), 0);

    // With the document loaded and its file deleted, the set can come from nowhere but memory.
    Open("p.QORPart");
    std::filesystem::remove(path);
    EXPECT_EQ(QORGetDocumentPropertySet(FileId(path).Get(), "QORSummaryInformation", set.Out()), S_OK);
}

TEST_F(DocumentQueries, TellWhichReleasesMustBeSavedAgain)
{
    QORDocument& document = NewDocument();
    unsigned char resave = 0;
    EXPECT_EQ(QORTyxDocServices::QORTyxGetDocumentReleaseSet(document, resave), S_OK);
    EXPECT_EQ(resave, 1) << "never saved";

    // Each row gives a recorded level, the result and the flag. Within version 5, release 203 asks
    // for a new save and release 20 does not. Version 7, an empty release number and tags with
    // misplaced slashes are refused.
    const std::tuple<const char*, HRESULT, unsigned char> levels[] = {
        {"<Version>5/<Version><Release>203/<Release>", S_OK, 1},
        {"<Version>5/<Version><Release>20/<Release>", S_OK, 0},
        {"<Version>6/<Version><Release>1/<Release>", S_OK, 1},
        {"<Version>7/<Version><Release>1/<Release>", E_FAIL, 0},
        {"<Version>6/<Version><Release>/<Release>", E_FAIL, 0},
        {"/<Version>6<Version>/<Release>1<Release>", E_FAIL, 0},
    };
    for (const auto& [level, result, expected] : levels) {
        // Changes the summary of the loaded document directly, so no row needs a save.
        QORTyxPropertyServices::RetrieveQORSummaryInformation(&document, false)
            ->define_property("LastSaveVersion", CORBAAny(QORUnicodeString(level)));
        EXPECT_EQ(QORTyxDocServices::QORTyxGetDocumentReleaseSet(document, resave), result) << level;
        // The flag is not reset between rows. Row three leaves it at 1, so the 0 expected in row
        // four shows that a failing call writes it too.
        EXPECT_EQ(resave, expected) << level;
    }
}

TEST_F(DocumentQueries, GiveTheRecordedSaveTimeOrElseThatOfTheFile)
{
    using Introspection = QORDocumentIntrospectionServices;
    const std::string unrecorded = SaveAs(NewDocument(), "unrecorded");
    // Gives the file a modification time that no real save would produce, so 1000 can be
    // recognised below as the time of the file.
    const utimbuf times{.actime = 0, .modtime = 1000};
    utime(unrecorded.c_str(), &times);

    QORDocument& document = NewDocument();
    Feature& feature = AddFeature(document, "f");
    GubTyxTransactionMgr& transactions = *GubTyxSession::GetSession()->GetTransactionMgr();
    // This document joins transaction 0 before it is saved, unlike the first one, whose answer
    // falls back on the file.
    EXPECT_EQ(transactions.CreateZeroTransaction(), S_OK);
    EXPECT_EQ(transactions.AddDocumentToTransactionByIdentifier(0, &document), S_OK);
    // The clock is the process's: the tests after this one find it running.
    const varnholt::ScopeExit restore([] { varnholt::SetCurrentTime({}); });
    varnholt::SetCurrentTime(QORTime(2000));
    SaveAs(document, "recorded");
    // Taken before the restart, while the feature is still loaded. It shows below that the name of
    // an object inside a document serves as well as a document identifier.
    const _SEQUENCE_octet linkName = QORILinkableObject_var(&feature)->GetName_B(QORNameKind::Complete);
    RestartSession();

    std::int64_t time = 0;
    const char* key = Introspection::kLastApplicationSaveTime;
    EXPECT_EQ(Introspection::GetPropertyByKeyAstime_t(FileId(unrecorded).Get(), "Other", time), E_INVALIDARG);
    EXPECT_EQ(Introspection::GetPropertyByKeyAstime_t(FileId(unrecorded).Get(), key, time), S_OK);
    EXPECT_EQ(time, 1000);
    EXPECT_EQ(Introspection::GetPropertyByKeyAstime_t(linkName, key, time), S_OK);
    // The file was written at the real time, so 2000 must be the time recorded from the clock set
    // above.
    EXPECT_EQ(time, 2000);
    // A missing file still gives S_OK and leaves the value alone: 2000 is what the previous query
    // put there. A caller must therefore set the variable beforehand to notice this case.
    EXPECT_EQ(Introspection::GetPropertyByKeyAstime_t(FileId(m_folder.Path("missing")).Get(), key, time), S_OK);
    EXPECT_EQ(time, 2000);
}

TEST_F(DocumentQueries, NameTheOlderModelFormatByItsFileType)
{
    QORIDocId_var id;
    ASSERT_EQ(QORTYXPrivateServices::GetDocIdFromDoc(NewDocument("Plurnmodel"), id.Out()), S_OK);
    EXPECT_EQ(varnholt::TypeOf(*id), "model");

    QORDocDisplayNames names(*id);
    names.SetDocShortName("short");
    // Detach empties the variable without dropping its reference, which leaves it free for
    // GetDocId to fill. The explicit Release further down drops one count by hand.
    names.Reinitialize(*id.Detach());
    names.GetDocId(id.Out());
    id->Release();
    EXPECT_EQ(varnholt::TypeOf(*id), "model");
    // Reinitialize has discarded the short name set before it.
    EXPECT_EQ(names.GetDocShortName(), "");
}

TEST_F(DocumentQueries, NameADocumentByItselfWhenItsEnvironmentCannot)
{
    QORDocument& document = NewDocument("Plurnmodel");
    // Set before the identifier is requested, because the environment decides its type: here it
    // stays "Plurnmodel" instead of becoming "model".
    ASSERT_EQ(document.SetDocEnvironment(QORDocEnvManager::FindEnvironment("Nameless").Get()), S_OK);
    QORIDocId_var id;
    ASSERT_EQ(QORTYXPrivateServices::GetDocIdFromDoc(document, id.Out()), S_OK);
    EXPECT_EQ(varnholt::TypeOf(*id), "Plurnmodel");

    QORUnicodeString name;
    // The failure code comes with a usable name, first the storage name and then, once one is set,
    // the display name. A caller that drops the name on failure loses this fallback.
    EXPECT_EQ(QORTYXPrivateServices::GetDocName(document, name), E_NOTIMPL);
    EXPECT_EQ(name, document.StorageName());
    document.displayName("Bracket");
    EXPECT_EQ(QORTYXPrivateServices::GetDocName(document, name), E_NOTIMPL);
    EXPECT_EQ(name, "Bracket");
}

TEST_F(DocumentQueries, ListTheSpecificationsOfLoadedContainers)
{
    QORDocument& original = NewDocument();
    AddFeature(original, "f");
    SaveAs(original, "p");
    RestartSession();

    QORDocument& document = Open("p.QORPart");
    QORListValQORBaseUnknown_var entities;
    EXPECT_EQ(QORTYXPrivateServices::GetPointingEntity(document, entities, false), S_OK);
    EXPECT_TRUE(entities.IsEmpty());
    // Fetching the feature loads its container. The same query, empty a moment ago although the
    // file holds the feature, now lists it.
    Feature& feature = GetFeature(document, "f");
    EXPECT_EQ(QORTYXPrivateServices::GetPointingEntity(document, entities, false), S_OK);
    EXPECT_EQ(entities, QORListValQORBaseUnknown_var{&feature});
}

TEST_F(DocumentQueries, OpenADocumentFileThatLiesInAStream)
{
    // The whole document file is copied as plain bytes into a stream of another storage, to be
    // opened there as a storage in its own right.
    const std::string bytes = ReadFile(SaveAs(NewDocument(), "p"));
    QORStoragePtr outer;
    QORStreamPtr stream;
    ASSERT_EQ(QORStorage::OpenRootStg(m_folder.Path("outer"), STGM_READWRITE, outer), S_OK);
    ASSERT_EQ(outer->OpenStream("inner", STGM_READWRITE, stream), S_OK);
    EXPECT_EQ(S_OK, stream->Write(bytes.data(), bytes.size()));

    QORStorage* root = nullptr;
    const auto open = QORDocumentPersistancyServices::UseStreamAsAStorageWithModeAndCopyMode;
    ASSERT_EQ(open(*stream, root, STGM_READ, QORSTGM_DEFAULT), S_OK);
    const QORStoragePtr inner(root);
    QORStoragePtr documentStorage;
    EXPECT_EQ(inner->OpenStorage("ZYREX1", STGM_READ, documentStorage), S_OK);
    // A second attempt on the same stream, made while the first storage is still held, is refused.
    EXPECT_EQ(open(*stream, root, STGM_READ, QORSTGM_DEFAULT), E_FAIL);
}

TEST(ByteOrder, IsReversedInEachWidth)
{
    // UnixFormat works in place and takes the width from the type of its argument. Four bytes are
    // reversed as a whole; swapping within pairs would give 0x02010403 instead.
    std::int16_t shortValue = 0x0102;
    std::int32_t longValue = 0x01020304;
    UnixFormat(shortValue);
    UnixFormat(longValue);
    EXPECT_EQ(shortValue, 0x0201);
    EXPECT_EQ(longValue, 0x04030201);
}

TEST(WarmStart, RefusesAndLeavesTheOctetsOfItsCallersAlone)
{
    // Neither 0 nor 1, so a yes or no answer written despite the failure would show.
    unsigned char active = 2;
    unsigned char available = 2;
    EXPECT_EQ(QORTyxWarmStartServices::IsActive(active), E_UNEXPECTED);
    EXPECT_EQ(QORTyxWarmStartServices::IsAvailable(available), E_UNEXPECTED);
    EXPECT_EQ(active, 2);
    EXPECT_EQ(available, 2);
    // Asking for a warm start has no effect: the getter of the same name still gives 0 below.
    QORTyxAutoSaveManager::QORWarmStartRunning(1);
    for (const unsigned char running :
         {QORTyxAutoSaveManager::QORAutoSaveRunning(), QORTyxAutoSaveManager::QORWarmStartRunning(),
          QORTyxAutoSaveManager::IsNewTransactionForWarmStart()})
        EXPECT_EQ(running, 0);
}

// Starts each test with a product whose one feature links to two features of a part. Two links
// between the same documents still make a single relation.
class LinkedDocuments : public SessionTest {
protected:
    void SetUp() override
    {
        // Must come first, since the documents below are created in the session it prepares.
        SessionTest::SetUp();
        part = &NewDocument();
        product = &NewDocument("QORProduct");
        user = &AddFeature(*product, "user");
        ASSERT_EQ(user->SetLink("one", &AddFeature(*part, "a")), S_OK);
        ASSERT_EQ(user->SetLink("two", &AddFeature(*part, "b")), S_OK);
    }

    // Plain pointers to documents of the current session. After RestartSession a test must reopen
    // the files and use what it gets back.
    QORDocument* part = nullptr;
    QORDocument* product = nullptr;
    Feature* user = nullptr;
};

TEST_F(LinkedDocuments, KnowWhoPointsAtWhom)
{
    EXPECT_TRUE(product->IsPointingAt(part));
    EXPECT_FALSE(product->IsPointedBy(part));
    // The list already holds the product, so an unconditional append would give it twice.
    QORListPtrQORDocument pointing{product};
    EXPECT_EQ(QORTYXPrivateServices::GetPointingDocs(*part, pointing), S_OK);
    EXPECT_EQ(pointing, QORListPtrQORDocument{product});

    // S_OK here means that a link to a clipboard document was found, and E_FAIL that there is
    // none.
    EXPECT_EQ(QORCheckLinksToClipBoard(product), E_FAIL);
    QORDocument& clip = NewDocument("QORSpecClip");
    QORTyxSetSourceDocument(&clip, part);
    EXPECT_EQ(S_OK, user->SetLink("pasted", &AddFeature(clip, "copy")));
    EXPECT_EQ(QORCheckLinksToClipBoard(product), S_OK);
}

// The documents already in the list come first, and each document is there once, however long the list is.
TEST_F(LinkedDocuments, GiveEachPointingDocumentOnceAfterThoseTheListHeld)
{
    // Linked after the product was, so it follows the product when the list starts empty.
    QORDocument* const other = &NewDocument("QORProduct");
    ASSERT_EQ(AddFeature(*other, "user").SetLink("one", &AddFeature(*part, "c")), S_OK);
    QORDocument* const x = &NewDocument();
    QORDocument* const y = &NewDocument();
    std::vector<QORDocument*> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(i % 3 == 0 ? x : i % 3 == 1 ? other : y);

    // Documents already held stay even if they do not point at the part, as x and y show, and
    // their repeats are dropped. In the second row two entries of one document shrink to one, and
    // the product is added behind it.
    const struct {
        std::vector<QORDocument*> held;
        std::vector<QORDocument*> expected;
    } rows[] = {
        {{}, {product, other}},
        {{other, other}, {other, product}},
        {{x, product, x, y}, {x, product, y, other}},
        {many, {x, other, y, product}},
    };
    for (const auto& row : rows) {
        QORListPtrQORDocument pointing(row.held);
        EXPECT_EQ(QORTYXPrivateServices::GetPointingDocs(*part, pointing), S_OK);
        EXPECT_EQ(pointing.Items(), row.expected) << row.held.size() << " held";
    }

    // The list that a document gives is emptied before it is filled again for the next one.
    EXPECT_EQ(part->IsPointedBy()->Items(), (std::vector<QORDocument*>{product, other}));
    EXPECT_TRUE(product->IsPointedBy()->IsEmpty());
    EXPECT_EQ(part->IsPointedBy()->Items(), (std::vector<QORDocument*>{product, other}));
}

// A host may keep its session until the process exits, and end it there, after the objects of each thread are gone.
TEST_F(LinkedDocuments, EndAsTheProcessExitsAfterAnotherSessionEnded)
{
    // Runs in a child process. Exit code 0 means the session was deleted in the exit handler, 1
    // that deleting failed, and 2 that the handler did not end the process.
    EXPECT_EXIT(
        {
            RestartSession();  // ends a session whose part is pointed at
            QORDocument& pointed = NewDocument();
            ASSERT_EQ(AddFeature(NewDocument("QORProduct"), "user").SetLink("one", &AddFeature(pointed, "a")), S_OK);
            std::atexit([] { std::_Exit(Delete_Session(kSessionName) == S_OK ? 0 : 1); });
            std::exit(2);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(LinkedDocuments, HeldKeepThePointedOneFromRemovalButNotFromUnloading)
{
    // Gives the part a file, from which following the link can load it again after the unload.
    SaveAs(*part, "p");
    product->AddRefForLock();
    EXPECT_EQ(QORDocumentServices::Remove(*part), E_FAIL);
    EXPECT_EQ(QORIUnload_var(part)->Unload(), S_OK);
    // The document object outlives its content, so the pointer can still be asked.
    EXPECT_TRUE(part->IsNull());

    const Feature* reloaded = Follow(*user, "one");
    ASSERT_NE(reloaded, nullptr);
    // Following the link brought the part back without adding a third document.
    EXPECT_EQ(DocumentCount(), 2);
}

TEST_F(LinkedDocuments, AreTriedAgainOnceBrokenLinksAreReset)
{
    const std::string path = SaveAs(*part, "p");
    SaveAs(*product, "asm");
    RestartSession();
    // Hides the file so that the link cannot be resolved. It is put back before the reset, and the
    // link then resolves without reopening the product.
    std::filesystem::rename(path, path + ".away");
    QORDocument& reopened = Open("asm.QORProduct");
    EXPECT_EQ(Follow(GetFeature(reopened, "user"), "one"), nullptr);

    std::filesystem::rename(path + ".away", path);
    EXPECT_EQ(QORResetDocumentBrokenLinks(&reopened), S_OK);
    EXPECT_NE(Follow(GetFeature(reopened, "user"), "one"), nullptr);
}

TEST_F(LinkedDocuments, LoseTheirRelationOnlyWhenNoLinkIsCounted)
{
    // Makes the modeler report the links that the product really has, so the relation must survive
    // the operation that follows.
    ASSERT_EQ(QORGetLinksCounters(product, CountingModeler::counters), S_OK);
    EXPECT_EQ(ProcessAfterOperation(part, QORDocumentOperation::GoesAway), S_OK);
    EXPECT_TRUE(product->IsPointingAt(part));

    // An empty list is not enough when the count itself fails: the error is passed on and the
    // relation stays. It ends once the list is empty and the call succeeds.
    CountingModeler::counters.RemoveAll();
    CountingModeler::result = E_ABORT;
    EXPECT_EQ(ProcessAfterOperation(product, QORDocumentOperation::LinksChanged), E_ABORT);
    EXPECT_TRUE(product->IsPointingAt(part));

    CountingModeler::result = S_OK;
    EXPECT_EQ(ProcessAfterOperation(part, QORDocumentOperation::GoesAway), S_OK);
    EXPECT_FALSE(product->IsPointingAt(part));
}

}  // namespace
