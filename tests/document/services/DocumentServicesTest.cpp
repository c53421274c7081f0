/*
 * Drives the document services through whole life cycles (create, find, open, save, export,
 * remove) with real files in the fixture's folder, and checks both the return codes and the state
 * left behind. Small extension classes at the top inject what the tests need: an initialisation
 * that throws, an exporter that just counts, and identifiers that fail to tell one part. Tests
 * that read back what was saved restart the session first, so that the data comes from disk and
 * not from documents still in memory; references and pointers into the old session must not be
 * used after that. Saving distinguishes S_OK for something written, S_FALSE for nothing to write,
 * and a failure code. Some failure tests end by checking that later modifications are still
 * noticed.
 */
#include "support/DocIds.h"
#include "support/LifeEventLog.h"
#include "support/PlainSessionTest.h"
#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "varnholt/base/reporting/QORIReporter.h"
#include "varnholt/base/support/QORStreamArea.h"
#include "varnholt/document/containers/ApplicativeContainers.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORIDataObject.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/services/QORTyxDocServices.h"
#include "varnholt/document/session/QORSessionEventsExt.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/storage/managers/QORStorageManager.h"

#include <filesystem>
#include <memory>
#include <ranges>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using namespace varnholt::test;
using varnholt::host::History;
using Lines = LifeEventLog::Lines;
using Services = QORDocumentServices;

namespace {

// Registered for the document type "Broken", so that creating such a document runs into an
// exception in the middle of its initialisation. The text "NoTemplate" is looked for again in the
// reported incident.
class BrokenInit : public QORInit {
    QOR_CLASS(BrokenInit, QORInit);

public:
    void Init(bool) override { throw QORInternalError("NoTemplate", "Test"); }
    QORBaseUnknown_var GetRootContainer(const char*) override { return nullptr; }
};
QOR_DEFINE_EXTENSION(BrokenInit, "Broken", QORExtensionKind::Data);
QOR_ANSWERS(BrokenInit, QORInit);

// Answers for drawings and accepts the format "txt". It leaves the stream untouched and counts the
// call, which is enough to tell an export from a save.
class TextExport : public QORIDataObject {
    QOR_CLASS(TextExport, QORIDataObject);

public:
    void ExportData(const char*, QORStreamArea*) override { ++exports; }
    std::vector<QORUnicodeString> ListFormats() override { return {"txt"}; }
    bool QueryGetData(const char* format) override { return QORUnicodeString(format) == "txt"; }

    // The count belongs to the process and is not reset between tests, so a further test that
    // exports a drawing would upset the one that expects exactly 1.
    static inline int exports = 0;
};
QOR_DEFINE_EXTENSION(TextExport, "QORDrawing", QORExtensionKind::Data);
QOR_ANSWERS(TextExport, QORIDataObject);

/// An identifier that cannot tell one of its parts, as an application's environment may hand out.
class ForgetfulDocId : public QORDocId {
    QOR_CLASS(ForgetfulDocId, QORDocId);

public:
    enum class Part { Identifier, Type, Environment };
    // Static because the identifiers are made inside the environment, where a test cannot reach
    // the single object. Set it before the save that is to fail.
    static inline Part lost = Part::Identifier;

    using QORDocId::QORDocId;
    HRESULT GetIdentifier(QORUnicodeString& identifier) override
    {
        return lost == Part::Identifier ? E_FAIL : QORDocId::GetIdentifier(identifier);
    }
    HRESULT GetType(QORUnicodeString& type) override { return lost == Part::Type ? E_FAIL : QORDocId::GetType(type); }
    HRESULT GetDocEnvironment(QORIDocEnvironment** environment) override
    {
        // The out pointer is set to null before the failure is returned, so a caller that looks at
        // it despite the code finds no stale address.
        if (lost != Part::Environment)
            return QORDocId::GetDocEnvironment(environment);
        *environment = nullptr;
        return E_FAIL;
    }
};

// Given to a document with SetDocEnvironment, it makes the document's identity unreadable in one
// part while the other two parts still answer as usual.
class ForgetfulEnvironment : public IdentifyingEnvironment {
    QOR_CLASS(ForgetfulEnvironment, IdentifyingEnvironment);

public:
    // Recovering succeeds whatever part is lost; the failure shows later, when that part is read
    // from the identifier.
    HRESULT RecoverDocId(const QORUnicodeString& identifier, const QORUnicodeString& type, QORIDocId** docId) override
    {
        *docId = new ForgetfulDocId(this, identifier, type);
        return S_OK;
    }
};

class DocumentServices : public SessionTest {
protected:
    /// Saves a part with the data "a" and "b", and starts a session without it.
    std::string WritePart(const char* relativePath = "p.QORPart", const char* type = "QORPart")
    {
        QORDocument& document = NewDocument(type);
        AddData(document, "a", "first");
        AddData(document, "b", "second");
        // The saved path is taken from SaveAs and not put together here, because the name may gain
        // an extension: "dir/p" with the type QORPart ends up as "dir/p.QORPart".
        const std::string path = SaveAs(document, relativePath);
        RestartSession();
        return path;
    }

    // Returns void because ASSERT_EQ needs that. A failed assertion leaves this helper but not the
    // test that called it.
    static void SetData(QORDocument& document, const char* userId, std::string_view bytes)
    {
        ASSERT_EQ(DataContainer::Open(document, userId)->SetData(QORBinary(varnholt::AsOctets(bytes))), S_OK);
    }

    /// A failure must not leave modifications uncounted.
    static void ExpectStampsToCount()
    {
        QORDocument& document = NewDocument();
        AddData(document, "probe", "0");
        // Adding data may have left the document modified. Clearing the flag makes sure that the
        // final check can be met by the SetData below alone.
        document.SetDirty(false);
        History history;
        EXPECT_EQ(S_OK, history.Begin("probe"));
        SetData(document, "probe", "1");
        EXPECT_TRUE(document.Dirty());
    }
};

TEST_F(DocumentServices, RunTheLifeOfASessionTwice)
{
    // Ends the session that is already there, so that the census starts without documents of the
    // fixture and can be compared with 0 at the end.
    EXPECT_EQ(Delete_Session(kSessionName), S_OK);
    const DocumentCensus census;
    // The second round expects the same names as the first, T1.T, T2.T and QORPart1.QORPart, so it
    // also shows that the numbering starts afresh with a new session.
    for (int round = 0; round < 2; ++round) {
        QORDocument& first = NewDocument("T");
        EXPECT_STREQ(QORSession::GetPtrSession()->Get_Id_Session(), "test session");
        // Created after the first document, which is why the events of T1.T are missing from the
        // expected lines.
        LifeEventLog log;
        NewDocument("T");
        AddFeature(NewDocument("QORPart"), "kept");
        EXPECT_EQ(log.Take(),
                  (Lines{"BeforeInit T2.T", "Initialize T2.T", "AfterInit T2.T", "BeforeInit QORPart1.QORPart",
                         "Initialize QORPart1.QORPart", "AfterInit QORPart1.QORPart"}));

        QORDocument* found = nullptr;
        EXPECT_EQ(Services::Remove(first), S_OK);
        EXPECT_EQ(log.Take(), Lines{"Remove T1.T"});
        // The reference may still be read after the removal: the object reports that it is null
        // and is not freed at once. The census below shows that it is gone when the session ends.
        EXPECT_TRUE(first.IsNull());
        EXPECT_EQ(Services::GetDocumentInSession("T1.T", found), E_FAIL);
        EXPECT_EQ(Services::GetDocumentInSession("T2.T", found), S_OK);

        EXPECT_EQ(Delete_Session(kSessionName), S_OK);
        // Two events for the two documents that were still in the session, T2.T and the part.
        EXPECT_EQ(log.Take().size(), 2u);
        EXPECT_EQ(census.Count(), 0u);
    }
}

TEST_F(DocumentServices, MakeFindAndRemoveTwentyThousandDocumentsParkingFew)
{
    EXPECT_EQ(Delete_Session(kSessionName), S_OK);
    const DocumentCensus census;
    constexpr int kCount = 20'000;
    std::vector<QORDocument*> documents;
    for (int i = 0; i < kCount; ++i)
        documents.push_back(&NewDocument("T"));
    // With 20,000 documents this is index 10,000, the one named T10001.T. It is in the middle so
    // that many removals come both before and after its own.
    QORDocument* current = documents[kCount / 2];
    QORSession::SetCurrentDoc(current);

    // Names count from 1 and the vector from 0, so documents[0] must be found as T1.T. Looking up
    // each one also makes a slow search by name noticeable.
    for (int i = 0; i < kCount; ++i) {
        QORDocument* found = nullptr;
        ASSERT_EQ(Services::GetDocumentInSession("T" + std::to_string(i + 1) + ".T", found), S_OK);
        ASSERT_EQ(found, documents[i]);
    }
    // The newest first, so that each new document gets the name of the one just removed.
    std::size_t mostParked = 0;
    for (QORDocument* document : std::views::reverse(documents)) {
        ASSERT_EQ(Services::Remove(*document), S_OK);
        QORDocument& next = NewDocument("T");  // an attach lets the session release what it parked
        // Removing the new document at once frees its name for the next round, and makes each
        // round park up to two documents instead of one.
        ASSERT_EQ(Services::Remove(next), S_OK);
        // The census counts the objects that exist and the list those in the session; the
        // difference is what has been removed but not yet freed.
        const auto inSession = static_cast<std::size_t>(ListDocuments2()->Size());
        mostParked = std::max(mostParked, census.Count() - inSession);
    }
    EXPECT_LE(mostParked, 1000u + 1);  // the current document stays parked as well
    // Without this lower bound the upper one would also hold if removed documents were freed at
    // once, and the test would no longer cover parking.
    EXPECT_GT(mostParked, 0u);
    EXPECT_TRUE(census.Has(current));
    EXPECT_EQ(ListDocuments()->Size(), 0);

    EXPECT_EQ(Delete_Session(kSessionName), S_OK);
    EXPECT_EQ(census.Count(), 0u);
}

TEST_F(DocumentServices, ReadBackWhatAnotherProcessSavedAndOpenAFileOnce)
{
    // The child gets a copy of the fixture, and so writes to the same folder, but nothing it holds
    // in memory reaches the parent. What the parent reads can therefore come from the file alone.
    if (const pid_t child = fork(); child == 0) {
        WritePart("dir/p");
        // _exit skips destructors and exit handlers, which would otherwise run in the child as
        // well as in the parent and could clean up what the parent still needs. The code is 1 if
        // an assertion failed in the child, and a crash gives a status other than 0 too.
        _exit(HasFailure());
    } else {
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_EQ(status, 0);
    }
    const std::string path = m_folder.Path("dir/p.QORPart");
    LifeEventLog log;
    QORDocument* document = nullptr;
    ASSERT_EQ(Services::Open(path, document), S_OK);
    EXPECT_EQ(log.Take(), Lines{"EndOpen " + path});

    QORHandle<DataContainer> unloaded;
    ASSERT_EQ(QORGetApplicativeContainer(unloaded.Out(), document, DataContainer::ClassId(), "b"), S_OK);
    // Opening leaves the data on disk. S_FALSE here is what gives the stream check below its
    // meaning: the bytes are asked for from a container that has not been loaded.
    EXPECT_EQ(unloaded->IsLoaded(), S_FALSE);
    QORStreamArea* area = nullptr;
    ASSERT_EQ(GetStreamFromContainer(unloaded.Get(), area), S_OK);
    const std::unique_ptr<QORStreamArea> stream(area);
    // The area and the bytes it points at are released separately, the bytes as an array, so each
    // has its own owner here.
    const std::unique_ptr<std::uint8_t[]> bytes(static_cast<std::uint8_t*>(area->Get()));
    // The stream may carry more in front of the data, so just its tail is compared.
    EXPECT_TRUE(std::string(bytes.get(), bytes.get() + area->length()).ends_with("second"));
    EXPECT_EQ(GetData(*document, "b"), "second");
    EXPECT_EQ(document->IsLocked(), 0);

    for (const std::string& spelling : {path, m_folder.Path("dir/../dir/p.QORPart")}) {
        QORDocument* again = nullptr;
        // Both spellings lead to the file that is already open, so the same document comes back
        // with S_FALSE. The request for read-only is not applied to it, as the check after the
        // loop shows.
        EXPECT_EQ(Services::Open(spelling, again, true), S_FALSE);
        EXPECT_EQ(again, document);
    }
    EXPECT_FALSE(document->DocReadOnly());

    // The three saves trace the codes: unchanged gives S_FALSE, marked as modified gives S_OK, and
    // the save itself clears the mark, so the next gives S_FALSE again.
    EXPECT_EQ(Services::Save(*document), S_FALSE);
    document->SetDirty(true);
    EXPECT_EQ(Services::Save(*document), S_OK);
    EXPECT_EQ(Services::Save(*document), S_FALSE);
}

TEST_F(DocumentServices, CarryUnloadedContainersThroughSuccessiveSaves)
{
    const std::string original = WritePart();
    QORDocument& document = Open("p.QORPart");
    // Just "a" is touched. "b" stays unloaded, so each save has to carry it over from the file
    // written before.
    SetData(document, "a", "changed");
    SaveAs(document, "q.QORPart");
    // With the first file gone, the second save can take "b" from q.QORPart alone; a document
    // still tied to p.QORPart would lose it here.
    std::filesystem::remove(original);
    SaveAs(document, "r.QORPart");
    // Checked before "b" is read, because reading it loads it. E_FAIL shows that the two saves did
    // not have to load everything.
    EXPECT_EQ(QORIsDocumentGloballyLoaded(&document), E_FAIL);
    EXPECT_EQ(GetData(document, "b"), "second");

    RestartSession();
    EXPECT_EQ(GetData(Open("r.QORPart"), "a"), "changed");
    EXPECT_EQ(GetData(Open("r.QORPart"), "b"), "second");
}

TEST_F(DocumentServices, CompleteAnOpenDocumentOnlyInTheGlobalLoadMode)
{
    WritePart();
    QORDocument& document = Open("p.QORPart");
    // Opening it a second time does not by itself load the rest; the change of mode before the
    // third opening makes the difference.
    Open("p.QORPart");
    EXPECT_EQ(QORIsDocumentGloballyLoaded(&document), E_FAIL);
    QORStorageManager::SetLoadMode(QORLoadMode::Global);
    Open("p.QORPart");
    EXPECT_EQ(QORIsDocumentGloballyLoaded(&document), S_OK);
}

TEST_F(DocumentServices, KeepAnOpenedDocumentFromTheListenersOfItsOpening)
{
    WritePart();
    QOREventSubscriber listener;
    // The callback runs while the opening is announcing its end. The list counts from 1, so [1] is
    // the document just opened. If the removal went through, the caller of Open would get a
    // document that is already null.
    listener.AddCallback(QORSession::GetPtrSession(), QORSessionEventsExt::EvtEndOpenNotification(),
                         [](auto...) { EXPECT_EQ(Services::Remove(*(*ListDocuments())[1]), E_FAIL); });
    EXPECT_FALSE(Open("p.QORPart").IsNull());
}

TEST_F(DocumentServices, RefuseToSaveReadOnlyAndVolatileDocuments)
{
    QORDocument* document = nullptr;
    ASSERT_EQ(Services::Open(WritePart(), document, true), S_OK);
    // An unchanged document would give S_FALSE, which does not count as failed, so the refusal
    // shows just when there is something to write.
    document->SetDirty(true);
    EXPECT_TRUE(FAILED(Services::Save(*document)));

    // The type decides: "QORPart" is turned down as an argument, while "fea" makes a volatile
    // document, which then refuses both ways of saving.
    EXPECT_EQ(QORTyxVolatileDocumentServices::New("QORPart", document), E_INVALIDARG);
    ASSERT_EQ(QORTyxVolatileDocumentServices::New("fea", document), S_OK);
    EXPECT_EQ(Services::Save(*document), E_FAIL);
    EXPECT_EQ(Services::SaveAs(*document, m_folder.Path("v")), E_FAIL);
}

TEST_F(DocumentServices, OnlyExportWhenAnotherTypeIsAskedFor)
{
    QORDocument& document = NewDocument("QORDrawing");
    // The format "txt" differs from the document's own type, so the call goes to the exporter. The
    // document keeps the name it had while new and still counts as unsaved.
    EXPECT_EQ(Services::SaveAs(document, m_folder.Path("d"), "txt"), S_OK);
    EXPECT_EQ(TextExport::exports, 1);
    EXPECT_EQ(document.StorageName(), "QORDrawing1.QORDrawing");
    EXPECT_FALSE(document.IsSaved());
}

TEST_F(DocumentServices, OpenCatalogsButNotAsDocuments)
{
    const std::string path = WritePart("c.feat", "feat");
    QORDocument* document = nullptr;
    // The same path is tried both ways: the refusal comes from the kind of document, not from the
    // file, since the next call opens it.
    EXPECT_EQ(Services::OpenDocument(path, document), E_FAIL);
    ASSERT_EQ(Services::Open(path, document), S_OK);
    EXPECT_EQ(GetData(*document, "a"), "first");
}

TEST_F(DocumentServices, LeaveADocumentAsItWasWhenItsSaveFails)
{
    for (const char* type : {"QORPart", "feat"}) {
        QORDocument& document = NewDocument(type);
        AddData(document, "a", "first");
        const std::string path = SaveAs(document, "d");
        SetData(document, "a", "changed");
        QORIDocId_var before;
        QORIDocId_var after;
        EXPECT_EQ(document.GetDocId(before.Out()), S_OK);

        // The folder "missing" does not exist, so the file cannot be created. By then the save may
        // already have begun to give the document its new identity, and the checks below make sure
        // that all of it is taken back.
        EXPECT_TRUE(FAILED(Services::SaveAs(document, m_folder.Path("missing/elsewhere"))));
        EXPECT_EQ(document.GetDocId(after.Out()), S_OK);
        EXPECT_EQ(document.StorageName(), path);
        EXPECT_EQ(QORDocIdServices::AreEqual(*before, *after), 1);
        // Fixes the return type at compile time: the answer is a number to compare with 1, not a
        // bool.
        static_assert(std::is_same_v<decltype(QORDocIdServices::AreEqual(*before, *after)), unsigned char>);
        EXPECT_EQ(GetDocumentFromStorageName(path), &document);
        EXPECT_TRUE(document.Dirty());
        // S_OK and not S_FALSE: the change made before the failed save is still pending and now
        // goes to the old file.
        EXPECT_EQ(Services::Save(document), S_OK);
    }
    ExpectStampsToCount();
}

// A failed save gives the document back the identity that it had: one whose identifier cannot tell what it was is not
// saved under a new name, and no file is written.
TEST_F(DocumentServices, RefuseASaveUnderANewNameWhenTheFormerIdentityCannotBeRead)
{
    using enum ForgetfulDocId::Part;
    const std::pair<ForgetfulDocId::Part, const char*> cases[] = {
        {Identifier, "identifier"}, {Type, "type"}, {Environment, "environment"}};
    for (const auto& [lost, part] : cases) {
        QORDocument& document = NewDocument();
        AddData(document, "a", "first");
        // Read before the environment is exchanged, so the later comparison is with the name from
        // when the identity could still be told in full.
        const QORUnicodeString name = document.StorageName();
        ForgetfulDocId::lost = lost;
        ASSERT_EQ(document.SetDocEnvironment(QORMakeRef<ForgetfulEnvironment>().Get()), S_OK);
        // Named after the lost part, so that a file left by one row cannot be mistaken for that of
        // another.
        const std::string path = m_folder.Path(part);

        EXPECT_TRUE(FAILED(Services::SaveAs(document, path))) << part;
        // The path has no extension and a save may add one, so both spellings must be absent.
        EXPECT_FALSE(std::filesystem::exists(path + ".QORPart") || std::filesystem::exists(path)) << part;
        EXPECT_EQ(document.StorageName(), name) << part;
        EXPECT_FALSE(document.IsSaved()) << part;
    }
}

TEST_F(DocumentServices, AddNoDocumentWhenAnOpenFails)
{
    const std::string truncated = WritePart();
    // Half a file starts like a proper one and breaks off, so the opening can fail after it has
    // begun. The other two rows fail because there is no file and because the content is plain
    // text.
    std::filesystem::resize_file(truncated, std::filesystem::file_size(truncated) / 2);
    QORDocument* document = nullptr;
    for (const std::string& path :
         {truncated, m_folder.Path("missing.QORPart"), m_folder.WriteFile("t.QORPart", "text")}) {
        const QORIReporter_var reporter = QORSession::GetPtrSession();
        // Cleared for each path, so that the message found below belongs to this failure and not
        // to the row before.
        EXPECT_EQ(reporter->Clear(), S_OK);
        EXPECT_TRUE(FAILED(Services::Open(path, document))) << path;
        EXPECT_EQ(document, nullptr);
        EXPECT_EQ(DocumentCount(), 0);
        EXPECT_FALSE(reporter->ListReportedInfos()->IsEmpty()) << path;
    }
    // An empty path is refused as an argument, with another code than a file that cannot be
    // opened.
    EXPECT_EQ(Services::Open("", document), E_INVALIDARG);
    // E_FAIL means that no opening is under way: the failed ones above have all ended theirs.
    EXPECT_EQ(QORIsOpenStarted(), E_FAIL);
    ExpectStampsToCount();
}

TEST_F(DocumentServices, RemoveANewDocumentWhoseInitialisationThrows)
{
    QORDocument* document = nullptr;
    EXPECT_EQ(Services::New("", document), E_FAIL);
    EXPECT_EQ(Services::New("Broken", document), E_FAIL);
    // Although New fails, it hands back the document that it had begun, already removed. Callers
    // must go by the return code, not by the pointer.
    EXPECT_TRUE(document->IsNull());
    EXPECT_EQ(DocumentCount(), 0);
    // One incident for the two failed calls: it is the one of the throwing initialisation, so the
    // empty type reported none.
    ASSERT_EQ(IncidentKeys(), Lines{"ERR_TYX_1013"});
    EXPECT_TRUE(Incidents()[0]->GetNLSMessage().Contains("NoTemplate"));
    ExpectStampsToCount();
}

TEST_F(DocumentServices, FollowDirtinessThroughUndoAndSave)
{
    WritePart();
    QORDocument& document = Open("p.QORPart");
    History history;
    EXPECT_EQ(S_OK, history.Begin("touch"));
    // Sets the mark without changing data. Undo must take back the mark as well, or the document
    // would be saved for nothing.
    document.SetDirty(true);
    EXPECT_EQ(S_OK, history.Undo());
    EXPECT_FALSE(document.Dirty());

    EXPECT_EQ(S_OK, history.Begin("change"));
    SetData(document, "a", "changed");
    EXPECT_TRUE(document.Dirty());
    EXPECT_EQ(S_OK, history.Undo());
    EXPECT_FALSE(document.Dirty());

    EXPECT_EQ(S_OK, history.Redo());
    // Saving here makes the changed state the clean one. Dirtiness is measured from the last save:
    // going back to "first" makes the document modified although it held that data when opened,
    // and going forward again makes it clean.
    ASSERT_EQ(Services::Save(document), S_OK);
    ASSERT_EQ(history.Undo(), S_OK);
    EXPECT_EQ(GetData(document, "a"), "first");
    EXPECT_TRUE(document.Dirty());
    EXPECT_EQ(S_OK, history.Redo());
    EXPECT_FALSE(document.Dirty());
}

TEST_F(DocumentServices, MakeTheDocumentsPointingAtOneThatTakesAnotherNameModified)
{
    // Each row saves the pointed document once more, after both were saved and the pointing one saved again: while
    // the pointing one holds the link that it made, or after both were opened again and its link was never followed.
    enum class Step { SaveAsElsewhere, SaveAsOntoItsFile, SaveInPlace, RenameAndSave, FailedSaveAs };
    enum class Pointing { Resolved, NeverFollowed };
    struct Case {
        Step step;
        // Whether the step gives the pointed document another name, which is what must make the
        // pointing one modified.
        bool renames;
    };
    constexpr Case kCases[] = {
        {Step::SaveAsElsewhere, true}, {Step::SaveAsOntoItsFile, false}, {Step::SaveInPlace, false},
        {Step::RenameAndSave, true},   {Step::FailedSaveAs, false},
    };
    for (const Pointing pointing : {Pointing::Resolved, Pointing::NeverFollowed}) {
        for (const Case& row : kCases) {
            // The tens tell the pointing and the units the step: RenameAndSave with NeverFollowed
            // is traced as 3 + 10 = 13.
            SCOPED_TRACE(static_cast<int>(row.step) + 10 * static_cast<int>(pointing));
            QORDocument* a = &NewDocument();
            QORDocument* b = &NewDocument();
            Require(AddFeature(*a, "F").SetLink("to", &AddFeature(*b, "G")), "SetLink");
            SaveAs(*a, "a.QORPart");
            const std::string firstPath = SaveAs(*b, "b.QORPart");
            ASSERT_TRUE(a->Dirty());  // its file names b by the name that b had while new
            ASSERT_EQ(Services::Save(*a), S_OK);
            ASSERT_FALSE(a->Dirty());
            if (pointing == Pointing::NeverFollowed) {
                RestartSession();
                // The restart ended the session that both pointers led into, so they have to be
                // set again before they are used.
                a = &Open("a.QORPart");
                b = &Open("b.QORPart");
            }

            // Gives the pointed document something to write; without it the save in place would
            // return S_FALSE.
            Require(GetFeature(*b, "G").SetValue(1), "SetValue");
            switch (row.step) {
            case Step::SaveAsElsewhere:
                SaveAs(*b, "moved/b.QORPart");
                break;
            case Step::SaveAsOntoItsFile:
                SaveAs(*b, "b.QORPart");
                break;
            case Step::SaveInPlace:
                ASSERT_EQ(Services::Save(*b), S_OK);
                break;
            case Step::RenameAndSave:
                // Just assigns the name; the file is written by the Save that follows, which must
                // notice that the name has changed.
                b->storageName(m_folder.Path("c.QORPart").c_str());
                ASSERT_EQ(Services::Save(*b), S_OK);
                break;
            case Step::FailedSaveAs:
                ASSERT_TRUE(FAILED(Services::SaveAs(*b, m_folder.Path("missing/b.QORPart"))));
                break;
            }
            EXPECT_EQ(a->Dirty(), row.renames);
            EXPECT_EQ(Services::Save(*a), row.renames ? S_OK : S_FALSE);

            // Copied before the restart, which ends the document that holds it.
            const std::string lastPath = b->StorageName().ToStdString();
            RestartSession();
            // After a rename the old file is removed, so a link still leading there cannot be
            // followed by accident. In the other rows it is the current file and has to stay.
            if (lastPath != firstPath)
                std::filesystem::remove(firstPath);
            Feature* pointed = Follow(GetFeature(Open("a.QORPart"), "F"), "to");
            ASSERT_NE(pointed, nullptr);
            EXPECT_EQ(pointed->GetDocument()->StorageName(), lastPath);
            // The next row writes a.QORPart and b.QORPart again, which would be refused if
            // documents with those files were still open.
            RestartSession();
        }
    }
}

TEST_F(DocumentServices, SaveTheChangedDocumentsThatAnUnchangedOnePointsAt)
{
    QORDocument* a = &NewDocument();
    QORDocument* b = &NewDocument();
    Require(AddFeature(*a, "F").SetLink("to", &AddFeature(*b, "G")), "SetLink");
    // The pointed document is saved first, so the other's file already holds its final name.
    // Saving it later in place then leaves the pointing one unmodified.
    SaveAs(*b, "b.QORPart");
    SaveAs(*a, "a.QORPart");
    Require(GetFeature(*b, "G").SetValue(7), "SetValue");
    ASSERT_FALSE(a->Dirty());
    ASSERT_TRUE(b->Dirty());

    // Without the flag the pointed document is left alone; with it, the same call reaches it even
    // though the document asked for is unchanged.
    EXPECT_EQ(Services::Save(*a, false), S_FALSE);
    EXPECT_TRUE(b->Dirty());
    EXPECT_EQ(Services::Save(*a, true), S_FALSE);  // a itself had nothing to save
    EXPECT_FALSE(b->Dirty());

    RestartSession();
    EXPECT_EQ(GetFeature(Open("b.QORPart"), "G").GetValue(), 7);
}

TEST_F(DocumentServices, RefuseToSaveOntoTheFileOfAnotherOpenDocument)
{
    QORDocument& a = NewDocument();
    QORDocument& b = NewDocument();
    AddData(a, "a", "first");
    AddData(b, "b", "second");
    const std::string aPath = SaveAs(a, "a.QORPart");
    const std::string bPath = SaveAs(b, "b.QORPart");
    // The folder has to exist for "dir/../b.QORPart" to lead to the file at all.
    m_folder.MakeFolder("dir");
    // Three spellings of one file: as saved, by way of another folder, and without the extension
    // that a save adds.
    for (const std::string& target : {bPath, m_folder.Path("dir/../b.QORPart"), m_folder.Path("b")}) {
        SCOPED_TRACE(target);
        const QORIReporter_var reporter = QORSession::GetPtrSession();
        EXPECT_EQ(reporter->Clear(), S_OK);
        EXPECT_EQ(Services::SaveAs(a, target), E_FAIL);
        EXPECT_EQ(a.StorageName(), aPath);
        EXPECT_EQ(b.StorageName(), bPath);
        const QORListPtrQORIReporterInfo& reported = *reporter->ListReportedInfos();
        ASSERT_EQ(reported.Size(), 1);
        const QORUnicodeString message = reported[1]->GiveInfo()->GetNLSMessage();
        // The message must name the target as the caller wrote it, not in the form it was resolved
        // to.
        EXPECT_TRUE(message.Contains(target.c_str()) && message.Contains("another open document")) << message;
    }
    EXPECT_EQ(Services::SaveAs(a, bPath, "txt"), E_FAIL);  // an export would overwrite it as well

    RestartSession();
    EXPECT_EQ(GetData(Open("a.QORPart"), "a"), "first");
    EXPECT_EQ(GetData(Open("b.QORPart"), "b"), "second");
}

TEST_F(DocumentServices, KeepWritingTheFileThatARelativePathNamedWhenItWasGiven)
{
    const std::filesystem::path home = std::filesystem::current_path();
    // The working directory belongs to the whole process. It is put back even when an assertion
    // leaves the test early, so later tests do not start in this folder.
    const varnholt::ScopeExit goHome([&] { std::filesystem::current_path(home); });
    std::filesystem::current_path(m_folder.MakeFolder("first"));
    // Read back from the system, which gives the path with links resolved; the path from the
    // folder helper could be spelled differently and fail the comparison.
    const std::string first = std::filesystem::current_path().string();
    const std::string second = m_folder.MakeFolder("second");

    QORDocument& saved = NewDocument();
    AddData(saved, "a", "first");
    ASSERT_EQ(Services::SaveAs(saved, "saved.QORPart"), S_OK);
    EXPECT_EQ(saved.StorageName(), first + "/saved.QORPart");
    ASSERT_EQ(Services::SaveAs(NewDocument(), "opened.QORPart"), S_OK);
    // From here on "saved.QORPart" would mean a file in the second folder. The Save must still
    // write to the first, which the check for an empty second folder confirms.
    std::filesystem::current_path(second);
    AddData(saved, "b", "changed");
    EXPECT_EQ(Services::Save(saved), S_OK);

    RestartSession();
    std::filesystem::current_path(first);
    QORDocument* opened = nullptr;
    ASSERT_EQ(Services::Open("opened.QORPart", opened), S_OK);
    EXPECT_EQ(opened->StorageName(), first + "/opened.QORPart");
    std::filesystem::current_path(second);
    AddData(*opened, "b", "changed");
    EXPECT_EQ(Services::Save(*opened), S_OK);

    EXPECT_TRUE(std::filesystem::is_empty(second));
    RestartSession();
    EXPECT_EQ(GetData(Open("first/saved.QORPart"), "b"), "changed");
    EXPECT_EQ(GetData(Open("first/opened.QORPart"), "b"), "changed");
}

TEST_F(DocumentServices, SaveAnUnchangedDocumentAfterTheNewDocumentsThatItPointsAtTookTheirNames)
{
    QORDocument* a = &NewDocument();
    QORDocument* b = &NewDocument();
    Require(AddFeature(*a, "F").SetLink("to", &AddFeature(*b, "G")), "SetLink");
    SaveAs(*a, "a.QORPart");  // its file names b by the name that b has while new
    ASSERT_FALSE(a->Dirty());

    // Saving all first gives the new document a file and thereby another name, which modifies the
    // pointing document. That is why the result is S_OK although it was unchanged when the call
    // began.
    EXPECT_EQ(Services::Save(*a, true), S_OK);
    EXPECT_FALSE(a->Dirty());
    EXPECT_FALSE(b->Dirty());
    EXPECT_EQ(Services::Save(*a, true), S_FALSE);

    const std::string bPath = b->StorageName().ToStdString();
    // Holds just when the file lies directly in the fixture's folder, next to the document that
    // points at it.
    EXPECT_EQ(bPath, m_folder.Path(std::filesystem::path(bPath).filename().string()));
    RestartSession();
    Feature* pointed = Follow(GetFeature(Open("a.QORPart"), "F"), "to");
    ASSERT_NE(pointed, nullptr);
    EXPECT_EQ(pointed->GetDocument()->StorageName(), bPath);
}

TEST_F(DocumentServices, WriteNoNewDocumentOntoTheFileThatAnotherTookUnderItsName)
{
    // A new document holds no file, so another may take the one that its name leads to; the new one may then not
    // write there: on its own its save is refused, and when a document that points at it saves all, it takes another
    // name, which no file has.
    enum class Way { ItsOwnSave, SaveAllOfOneThatPointsAtIt };
    for (const Way way : {Way::ItsOwnSave, Way::SaveAllOfOneThatPointsAtIt}) {
        SCOPED_TRACE(static_cast<int>(way));
        const std::filesystem::path home = std::filesystem::current_path();
        const varnholt::ScopeExit goHome([&] { std::filesystem::current_path(home); });
        // The name of a new document is relative, so it leads to a file in the working directory;
        // this makes that the fixture's folder.
        std::filesystem::current_path(m_folder.Path());

        QORDocument& fresh = NewDocument();
        QORDocument& other = NewDocument();
        QORDocument& pointing = NewDocument();
        AddData(fresh, "a", "first");
        AddData(other, "b", "second");
        Require(AddFeature(pointing, "F").SetLink("to", &AddFeature(fresh, "G")), "SetLink");
        // The path that the new document would write to if it were saved under its present name.
        const std::string taken = m_folder.Path(fresh.StorageName().ToStdString());
        ASSERT_EQ(Services::SaveAs(other, taken), S_OK);

        // The incident looked for below must come from the refused save, not from the preparation.
        ClearIncidents();
        if (way == Way::ItsOwnSave) {
            EXPECT_EQ(Services::Save(fresh), E_FAIL);
            const QORRef<QORError> held = FindIncident("ERR_TYX_0020");
            ASSERT_TRUE(held);
            EXPECT_THAT(held->GetNLSMessage().ToStdString(), testing::HasSubstr(taken));
            EXPECT_FALSE(fresh.IsSaved());
        } else {
            EXPECT_EQ(Services::SaveAs(pointing, m_folder.Path("pointing.QORPart"), {}, true), S_OK);
            EXPECT_TRUE(fresh.IsSaved());
            EXPECT_NE(fresh.StorageName().ToStdString(), taken);
        }
        // After a refused save this is still the name of the taken file, so it is opened just in
        // the other case.
        const std::string freshFile = std::filesystem::path(fresh.StorageName().ToStdString()).filename().string();

        RestartSession();
        EXPECT_EQ(GetData(Open(std::filesystem::path(taken).filename().string()), "b"), "second");
        if (way == Way::SaveAllOfOneThatPointsAtIt) {
            EXPECT_EQ(GetData(Open(freshFile), "a"), "first");
        }
        // Closes the documents before the next row, in which another document is saved onto the
        // taken name once more.
        RestartSession();
    }
}

}  // namespace
