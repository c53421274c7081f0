/*
 * Follows a session from its creation to its end: only one exists at a time, documents enter it
 * through Make, removed ones stay parked until a later arrival purges them, and Delete_Session
 * removes the rest, tells the listeners and runs the registered calls. Other tests cover the open
 * and save brackets, the broken links and the errors a session keeps, and what a dead session
 * still answers. The fixture provides the session named kName and a census of the documents in
 * memory, which shows what has really been released. Tests that end the process, or need a switch
 * that is read once, do their work in a child process.
 */
#include "support/LifeEventLog.h"
#include "support/PlainSessionTest.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/Reports.h"
#include "varnholt/base/reporting/QORReporter.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/OnSessionDestruction.h"
#include "varnholt/document/session/QORISaveLoadError.h"
#include "varnholt/document/session/QORSessionEventsExt.h"
#include "varnholt/document/session/QORTyxNameFolder.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/names/QORLinkCreationError.h"
#include "varnholt/platform/identifiers/QORIxoDevStatus.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/system/Process.h"
#include "varnholt/platform/system/SoftwareLevel.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <type_traits>

using namespace varnholt::test;
using Lines = LifeEventLog::Lines;

namespace {

class Session : public PlainSessionTest {
protected:
    // Makes all the documents before it removes the first. A purge is set off by a document that
    // enters, so taking turns could release some of them halfway and spoil the counts of the
    // callers.
    static void MakeAndRemove(int count)
    {
        std::vector<QORDocument*> documents;
        for (int i = 0; i < count; ++i)
            documents.push_back(Make("gone" + std::to_string(i)));
        for (QORDocument* document : documents)
            document->remove();
    }
};

// Written by the registered calls, whose lambdas capture nothing and so can reach only names
// outside the test, and by the attached objects as they are removed.
std::string calls;

TEST_F(Session, IsTheOnlyOneAndAnswersToItsNameAlone)
{
    // Has to exist before the refused creation, whose message it is to catch.
    const LogCapture log;
    EXPECT_EQ(QORSession::Create_Session("second"), nullptr);
    EXPECT_TRUE(log.Contains("Cannot create session, a session already exist"));

    QORSession* found = nullptr;
    // Asking for the name of the running session gives that session with S_FALSE. Any other name
    // fails and also clears found, so a caller is not left with the pointer from before.
    EXPECT_EQ(Create_Session(kName, found), S_FALSE);
    EXPECT_EQ(found, session);
    EXPECT_EQ(Create_Session("second", found), E_FAIL);
    EXPECT_EQ(found, nullptr);

    // A name that is not the session's deletes nothing; the session is still there on the next
    // line.
    QORSession::Delete_Session("PLAIN");
    EXPECT_EQ(GetPtrSession(found), S_OK);
    QORSession::Delete_Session(session->Get_Id_Session());
    EXPECT_EQ(GetPtrSession(found), E_FAIL);
}

TEST_F(Session, EndsWithDocumentsThenAttachedObjectsBetweenTheRegisteredCalls)
{
    struct Attached : LifeCycleObject {
        // Writes down whether the documents had already gone when the session removed this object,
        // so a wrong order shows up as "too-early" in the string compared below.
        void remove(int) override { calls += ListDocuments()->IsEmpty() ? "attached " : "too-early "; }
    };
    const auto attached = QORMakeRef<Attached>();
    const auto detached = QORMakeRef<Attached>();
    // One object is attached twice, yet "attached " is expected once: a second attachment adds
    // nothing. The detached one must not be heard of at all.
    for (QORBaseUnknown* object : {attached.Get(), attached.Get(), detached.Get()})
        session->Attach_Object(object);
    session->Detach_Object(detached.Get());
    session->Detach_Object(nullptr);
    // The lock does not keep the document: the census below is 0 after the session has ended.
    Make("locked")->AddRefForLock();

    // Static because its address is registered for each session end, including those after this
    // test has returned.
    static QORBaseUnknown* kept = new QORBaseUnknown;
    QORTyxReleaseOnSessionDestruction(&kept, TYX_CALL_EACH_TIME | TYX_CALL_AFTER);
    QORTyxCallOnSessionDestruction([] { calls += "each "; }, TYX_CALL_EACH_TIME | TYX_CALL_AFTER);
    QORTyxCallOnSessionDestruction([] { calls += "once "; }, TYX_CALL_ONCE | TYX_CALL_AFTER);
    QORTyxCallOnSessionDestruction([] { calls += "before" + std::to_string(ListDocuments()->Size()) + ' '; },
                                   TYX_CALL_EACH_TIME | TYX_CALL_BEFORE);

    QORSession::Delete_Session(kName);
    // The document is still counted in "before1", then the attached object goes, then the calls
    // for afterwards run. The one registered with TYX_CALL_ONCE runs ahead of the other, although
    // it was registered later.
    EXPECT_EQ(std::exchange(calls, {}), "before1 attached once each ");
    EXPECT_EQ(kept, nullptr);
    EXPECT_EQ(census.Count(), 0u);

    QORSession::Create_Session(kName);
    QORSession::Delete_Session(kName);
    // In the second session the call registered once is gone and the other two run again, now with
    // no document to count. The exchange above emptied the string for this comparison.
    EXPECT_EQ(calls, "before0 each ");
}

TEST_F(Session, RefusesARegistrationWithContradictoryFlags)
{
    // The death test registers in a child process, so nothing is added to the calls of this one.
    EXPECT_DEATH(QORTyxCallOnSessionDestruction([] {}, TYX_CALL_ONCE | TYX_CALL_BEFORE | TYX_CALL_AFTER),
                 "AssertionFailed:.*TYX_CALL_BEFORE");
}

TEST_F(Session, DeletedQuicklyLeavesItsDocumentsInMemory)
{
    // Runs in the child process of EXPECT_EXIT and answers through the exit code: 7 if the session
    // is gone while its document is still alive, 1 otherwise. The session of the parent is
    // untouched.
    const auto deleteQuickly = [] {
        const QORDocument* document = Make("left");
        QORSession::Delete_Session(kName, 0, true);
        // Leaves without running exit handlers or static destructors, so nothing can alter the
        // state or the exit code after the check.
        std::_Exit(!QORSession::GetPtrSession() && !document->IsNull() ? 7 : 1);
    };
    EXPECT_EXIT(deleteQuickly(), testing::ExitedWithCode(7), "");
}

TEST_F(Session, LeftAliveFailsAnOtherwiseGoodRunUnderTheTestHarness)
{
    // Only both variables together turn a session left alive into a failure. With the first alone,
    // exit code 0 stays 0; with both it becomes 100. A run that fails anyway keeps its own code,
    // here 3.
    setenv("PESK_GWIN_IN", "in", 1);
    EXPECT_EXIT(QORExit(0), testing::ExitedWithCode(0), "");
    setenv("PESK_GWIN_OUT", "out", 1);
    EXPECT_EXIT(QORExit(0), testing::ExitedWithCode(100), "QORSession has not been deleted");
    EXPECT_EXIT(QORExit(3), testing::ExitedWithCode(3), "");
}

TEST_F(Session, ReleasesTheOlderHalfOfAThousandParkedDocumentsButNotTheCurrentOne)
{
    QORDocument* current = Make("current");
    QORDocument* last = Make("last");
    QORSession::SetCurrentDoc(current);
    current->remove();
    // Together with current this parks 999 documents, one too few for a purge, so "a" releases
    // nothing: 999 parked, last and "a" make 1001.
    MakeAndRemove(998);
    Make("a");
    EXPECT_EQ(census.Count(), 1001u);

    last->remove();
    // Removing last brought the parked documents to 1000, so this arrival releases the older half.
    // current is the oldest of those 500 but stays as the session's current document, so 499 go
    // and 501 remain, beside "a" and "b".
    Make("b");
    EXPECT_EQ(census.Count(), 501u + 2);
    EXPECT_TRUE(current->IsNull());
    EXPECT_TRUE(last->IsNull());
    EXPECT_EQ(ListDocuments()->Size(), 2);
}

TEST_F(Session, ReleasesTheOldestParkedDocumentsFirstFromOnePurgeToTheNext)
{
    std::vector<QORDocument*> removed;
    // Goes on numbering where the previous call stopped, so an index in removed is also the age of
    // the document: the smaller, the earlier it was parked.
    const auto makeAndRemove = [&](int count) {
        const std::size_t first = removed.size();
        for (int i = 0; i < count; ++i)
            removed.push_back(Make("gone" + std::to_string(first + i)));
        for (std::size_t i = first; i < removed.size(); ++i)
            removed[i]->remove();
    };
    // Checks that, from index from on, exactly the documents from oldest on are still in memory.
    // Those before from were released earlier, and new documents may have been given their
    // addresses, so the census cannot be asked about them.
    const auto keptFrom = [&](std::size_t from, std::size_t oldest) {
        for (std::size_t i = from; i < removed.size(); ++i) {
            if (census.Has(removed[i]) != (i >= oldest))
                return ::testing::AssertionFailure() << "removed document " << i;
        }
        return ::testing::AssertionSuccess();
    };

    // Of the 1000 parked documents the purge keeps the newest 500, numbers 500 to 999.
    makeAndRemove(1000);
    Make("a");
    EXPECT_TRUE(keptFrom(0, 500));

    // 600 more make 1100 parked. Again 500 stay, so numbers 500 to 1099 go: first the rest of the
    // earlier batch, then the oldest 100 of this one.
    makeAndRemove(600);
    Make("b");
    EXPECT_TRUE(keptFrom(500, 1100));
}

TEST_F(Session, KeepsOneParkedDocumentInTheDevelopmentStage)
{
    varnholt::SetDevelopmentStage(true);
    QORDocument* overReleased = Make("fragile");
    QORDocument* newest = Make("newest");
    overReleased->remove();
    // One Release more than the references taken. It goes unnoticed here and is reported only when
    // the purge reaches the document, which is why the capture may start later.
    overReleased->Release();
    newest->remove();

    testing::internal::CaptureStderr();
    Make("next");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("OverRelease detected on QORDocument \"fragile\""),
              std::string::npos);
    // In this stage two parked documents are enough for a purge, and only the newer stays:
    // "newest" and "next" are what is counted.
    EXPECT_EQ(census.Count(), 2u);
    EXPECT_TRUE(census.Has(newest));
}

// The switch is read once per process, so it is set in a fresh one.
TEST_F(Session, KeepsAllParkedDocumentsWhenThePurgeIsSwitchedOff)
{
    // The value "0" is what switches the purge off here. All 1000 parked documents then stay
    // beside "next", where a purge would have left 501 in all.
    setenv("TYX_NO_QORDOCUMENT_RETENTION", "0", 1);
    EXPECT_IN_A_FRESH_PROCESS({
        MakeAndRemove(1000);
        Make("next");
        EXPECT_EQ(census.Count(), 1001u);
    });
}

TEST_F(Session, KnowsWhichOfItsDocumentsPointAtOthers)
{
    QORDocument* assembly = Make("asm");
    QORDocument* part = Make("part");
    QORDocument* screw = Make("screw");
    screw->SetSaveFlag(true);  // as saved: a document with unsaved work stays when its last pointing one lets it go
    QORDocument* drawing = Make("drawing");
    assembly->GetDocumentProperty(true)->CreateDocumentLinkRelation(part, false);
    assembly->GetDocumentProperty(true)->CreateDocumentLinkRelation(screw, false);
    drawing->GetDocumentProperty(true)->CreateDocumentLinkRelation(part, false);
    // assembly points at two documents but is listed once, and the order is that in which the
    // documents began to point at others.
    EXPECT_EQ(session->ListPointingDocuments(), (std::vector{assembly, drawing}));

    // screw loses the only document that pointed at it and is removed. part is let go by drawing
    // but is still held by assembly, so it stays; drawing points at nothing any more and leaves
    // the list.
    assembly->GetDocumentProperty(false)->RemoveDocumentLinkRelation(screw, false);
    drawing->GetDocumentProperty(false)->RemoveDocumentLinkRelation(part, false);
    EXPECT_TRUE(screw->IsNull());
    EXPECT_FALSE(part->IsNull());
    EXPECT_EQ(session->ListPointingDocuments(), std::vector{assembly});

    // Removing a document that points at others must also take it off the list, which would
    // otherwise keep a dead one.
    assembly->remove();
    EXPECT_TRUE(assembly->IsNull());
    EXPECT_EQ(session->ListPointingDocuments(), std::vector<QORDocument*>{});
}

TEST_F(Session, AnnouncesOnlyTheOutermostBrackets)
{
    LifeEventLog log;
    int prohibited = 0;
    // Reads the setting while the listeners are being told, because it holds only for that time: 1
    // during the notification, and 0 again once QOREndOpen has returned.
    log.AddCallback(session, QORSessionEventsExt::EvtEndOpenNotification(), [&](auto...) {
        prohibited = QORBindParameters::GetDefaultParams(QORParameterKind::LoadProhibited);
    });

    Make("outside");
    EXPECT_EQ(QORStartOpen(), S_OK);
    Make("a");
    EXPECT_EQ(QORStartOpen(), S_OK);
    Make("gone")->remove();
    Make("b");
    // Closes only the inner bracket: nothing is announced and the opening still counts as started.
    // The outer end then names "a" and "b" together. "outside" came before the bracket and "gone"
    // left within it, so neither is named.
    EXPECT_EQ(QOREndOpen(), S_OK);
    EXPECT_EQ(QORIsOpenStarted(), S_OK);
    EXPECT_EQ(QOREndOpen(), S_OK);
    EXPECT_EQ(log.Take(), (Lines{"Remove gone", "EndOpen a b"}));
    EXPECT_EQ(prohibited, 1);
    EXPECT_EQ(QORBindParameters::GetDefaultParams(QORParameterKind::LoadProhibited), 0);

    EXPECT_EQ(QORStartSave(), S_OK);
    // The inner start and the inner end are silent, so the log has a single StartSave after three
    // calls. Each Take empties the log for the next comparison.
    EXPECT_EQ(QORStartSave(), S_OK);
    EXPECT_EQ(QOREndSave(), S_OK);
    EXPECT_EQ(log.Take(), Lines{"StartSave"});
    EXPECT_EQ(QOREndSave(), S_OK);
    EXPECT_EQ(log.Take(), Lines{"EndSave"});
    EXPECT_EQ(QORIsSaveStarted(), E_FAIL);
}

TEST_F(Session, IsNotNeededForABracket)
{
    QORSession::Delete_Session(kName);
    EXPECT_EQ(QORStartSave(), S_OK);
    // Deletes a session of this name, if there is one, in the middle of the bracket. The end of
    // the bracket must still be accepted.
    QORSession::Delete_Session("DefaultSession");
    EXPECT_EQ(QOREndSave(), S_OK);
    EXPECT_EQ(QORStartOpen(), S_OK);
    EXPECT_EQ(QOREndOpen(), S_OK);
    // Unlike a bracket, a broken link needs a session to be noted in.
    EXPECT_EQ(QORTyxRegisterBrokenLink("lost"), E_FAIL);
}

TEST_F(Session, NotesEachBrokenLinkOnceInEitherStore)
{
    // The flag chooses where broken links are kept. "lost" counts as new again in the second
    // round, so the two stores know nothing of each other, and only with the flag set does the
    // session itself have it.
    for (const bool inSession : {false, true}) {
        QORIxoDevStatus::env().brokenLinksInSession = inSession;
        EXPECT_EQ(QORTyxRegisterBrokenLink("lost"), S_OK);
        EXPECT_EQ(QORTyxRegisterBrokenLink("lost"), S_FALSE);
        EXPECT_EQ(QORTyxRegisterBrokenLink(""), S_OK);
        EXPECT_EQ(session->GetBrokenLinksSize(), inSession ? 1u : 0u);
        EXPECT_EQ(session->LocateBrokenLink("lost"), inSession ? 1 : 0);
    }
    static_assert(std::is_same_v<decltype(QORTyxSessionPrivateData::Get()->LocateBrokenLink("")), unsigned char>);
}

TEST_F(Session, KeepsTheFirstSaveLoadErrorThatIsNoWarningAndReportsAll)
{
    // Each step gives the error that is set and the one that must be kept after it. A warning
    // keeps its place only until a real error comes: W1 stays when W2 arrives, gives way to E1,
    // and E1 then stays when E2 arrives.
    const std::tuple<const char*, QORErrorType, const char*> steps[] = {
        {"W1", QORErrorType::Warning, "W1"},
        {"W2", QORErrorType::Warning, "W1"},
        {"E1", QORErrorType::Critical, "E1"},
        {"E2", QORErrorType::Critical, "E1"},
    };
    for (const auto& [key, type, kept] : steps) {
        const auto error = QORMakeRef<QORSaveLoadError>(key, "Catalog");
        error->SetInformationOnErrorType(type);
        varnholt::SetSaveLoadError(error);
        EXPECT_STREQ(varnholt::GetSaveLoadError()->GetMsgId(), kept);
    }
    varnholt::ClearSaveLoadError();
    EXPECT_EQ(varnholt::GetSaveLoadError(), nullptr);

    // Setting 0 reports nothing, setting 2 reports ERR_TYX_0014. With the four errors set above
    // that makes five reports; ClearSaveLoadError emptied only the kept error and not the list of
    // reports.
    session->SetDataTransferAborted(0);
    session->SetDataTransferAborted(2);
    EXPECT_EQ(session->IsDataTransferAborted(), 2) << "the flag is kept as given";
    EXPECT_EQ(IncidentKeys(), (Lines{"W1", "W2", "E1", "E2", "ERR_TYX_0014"})) << "only a set flag is an error";
    const QORRef<QORError> aborted = FindIncident("ERR_TYX_0014");
    EXPECT_STREQ(aborted->GetMsgCatalog(), "QORDVSaveLoadError");
    EXPECT_EQ(aborted->GetInformationOnErrorType(), QORErrorType::Error);
    EXPECT_EQ(QORIReporter_var(session)->ListReportedInfos()->Size(), 5);
    // The reports belong to the session and go with it.
    QORSession::Delete_Session(kName);
    EXPECT_EQ(IncidentKeys(), Lines{});
}

// However many documents it takes, beside some parked before, the end tells of each removal in the order of the
// session's list; a document is found by its name until it has left and not after, and all are released but the one
// that a caller holds, dead and with its name. No name is left in the folder.
TEST_F(Session, EndsALargeSessionFindingEachDocumentByItsNameUntilItLeaves)
{
    /// At each removal, whether the document that goes and the one that went before are found by their names.
    class Lookups : public QOREventSubscriber {
    public:
        Lookups()
        {
            const QORIDocLifeEvents_var events = QORSession::GetPtrSession();
            const auto heard = [this](auto, auto, QORNotification* notification, auto) {
                const QORDocument* going = dynamic_cast<QORDocumentNotification&>(*notification).GiveDocument();
                names.push_back(going->storageName());
                // Runs while the document is on its way out, when its name must still lead to it.
                // The next line asks for the one that went before, whose name must lead nowhere.
                // Either fault adds one to misses.
                misses += GetDocumentFromStorageName(going->StorageName()) != going;
                misses += !previous.IsEmpty() && GetDocumentFromStorageName(previous) != nullptr;
                // Comes last, since the check above still needs the name from the removal before.
                // At the first removal there is none and that check is skipped.
                previous = going->StorageName();
            };
            AddSubscription(events.Get(), events->EvtRemoveDocumentNotification(), heard,
                            QORIDocLifeEvents::ClassName());
        }

        std::vector<std::string> names;
        int misses = 0;

    private:
        QORUnicodeString previous;
    };

    // These are removed before the listener subscribes, so their names do not occur in its list,
    // but the end of the session has to release them too.
    MakeAndRemove(5);
    constexpr int kCount = 300;  // more than a block of parked documents holds
    std::vector<std::string> names;
    for (int i = 0; i < kCount; ++i) {
        names.push_back("/d/Doc" + std::to_string(i) + ".T");
        Make(names.back());
    }
    // The one reference that outlasts the session, and so the 1 in the census below.
    const QORRef<QORDocument> held = GetDocumentFromStorageName(names[7]);
    ASSERT_TRUE(held);
    const auto lookups = QORMakeRef<Lookups>();

    QORSession::Delete_Session(kName);
    EXPECT_EQ(lookups->names, names);
    EXPECT_EQ(lookups->misses, 0);
    EXPECT_EQ(census.Count(), 1u);
    EXPECT_TRUE(held->IsNull());
    EXPECT_EQ(held->storageName(), names[7]);
    // The folder is empty although held still has its name, so a document does not depend on the
    // folder for it once the session is gone.
    EXPECT_EQ(QORTyxNameFolder::Size(), 0u);
}

// A document that a listener makes while the session ends goes after those that were there, and so does one made as
// that one goes; none is left alive.
TEST_F(Session, EndsWithTheDocumentsMadeWhileItEnds)
{
    /// Makes a document as some of the documents go.
    class Maker : public QOREventSubscriber {
    public:
        // The map goes from the name of a document that leaves to the name of the one to be made
        // at that moment; other names make nothing.
        explicit Maker(std::map<std::string, std::string> making)
            : m_making(std::move(making))
        {
            const QORIDocLifeEvents_var events = QORSession::GetPtrSession();
            const auto heard = [this](auto, auto, QORNotification* notification, auto) {
                const std::string going =
                    dynamic_cast<QORDocumentNotification&>(*notification).GiveDocument()->storageName();
                names.push_back(going);
                if (const auto making = m_making.find(going); making != m_making.end())
                    made.push_back(Make(making->second));
            };
            AddSubscription(events.Get(), events->EvtRemoveDocumentNotification(), heard,
                            QORIDocLifeEvents::ClassName());
        }

        std::vector<std::string> names;
        // Holds references so that the late documents can still be asked, after the session has
        // ended, whether they are dead.
        std::vector<QORRef<QORDocument>> made;

    private:
        std::map<std::string, std::string> m_making;
    };

    Make("/d/a.T");
    Make("/d/b.T");
    Make("/d/c.T");
    // late.T is made as a.T goes and later.T as c.T goes; both wait behind the three that were
    // there. last.T is made as late.T goes, and so follows later.T, which was already waiting.
    const auto maker = QORMakeRef<Maker>(std::map<std::string, std::string>{
        {"/d/a.T", "/d/late.T"}, {"/d/c.T", "/d/later.T"}, {"/d/late.T", "/d/last.T"}});

    QORSession::Delete_Session(kName);
    EXPECT_EQ(maker->names,
              (std::vector<std::string>{"/d/a.T", "/d/b.T", "/d/c.T", "/d/late.T", "/d/later.T", "/d/last.T"}));
    ASSERT_EQ(maker->made.size(), 3u);
    for (const QORRef<QORDocument>& made : maker->made)
        EXPECT_TRUE(made->IsNull()) << made->storageName();
    // Gives up the test's own references first; otherwise the three late documents would still be
    // counted.
    maker->made.clear();
    EXPECT_EQ(census.Count(), 0u);
}

// A listener that makes a document at every removal cannot hold the end of the session: once a removal has made as
// many documents as it took, those are left.
TEST_F(Session, EndsThoughAListenerMakesADocumentAtEveryRemoval)
{
    // Works in a child process because documents are left alive at the end, and answers with exit
    // code 7 if all went as expected.
    const auto endAndExit = [] {
        class Maker : public QOREventSubscriber {
        public:
            Maker()
            {
                const QORIDocLifeEvents_var events = QORSession::GetPtrSession();
                const auto heard = [this](auto, auto, QORNotification*, auto) {
                    Make("/d/late" + std::to_string(++made) + ".T");
                };
                AddSubscription(events.Get(), events->EvtRemoveDocumentNotification(), heard,
                                QORIDocLifeEvents::ClassName());
            }

            int made = 0;
        };
        Make("/d/a.T");
        Make("/d/b.T");
        const auto maker = QORMakeRef<Maker>();
        QORSession::Delete_Session(kName);
        // The removal took a.T and b.T and each made one more, so as many came as went and the
        // session stops there. A count above 2 would mean that the late documents had been removed
        // as well, each making another.
        std::_Exit(maker->made == 2 && !QORSession::GetPtrSession() ? 7 : 1);
    };
    EXPECT_EXIT(endAndExit(), testing::ExitedWithCode(7), "");
}

TEST_F(Session, LeavesTheReferencesOfACallerToItDeadUntilTheyAreReleased)
{
    // One reference is to an interface and one to the object itself; both have to stay usable
    // after the session has ended.
    QORIReporter_var reporter = session;
    QORRef<QORSession> held = session;
    EXPECT_EQ(QORTyxRegisterBrokenLink("lost"), S_OK);
    Make("left");
    QORSession::Delete_Session(kName);
    EXPECT_EQ(QORSession::GetPtrSession(), nullptr);
    EXPECT_EQ(census.Count(), 0u);
    // The dead session still answers, but with empty lists, no links and no context, so a caller
    // that holds it needs no check of its own before asking.
    EXPECT_TRUE(reporter->IsNull());
    EXPECT_EQ(reporter->ListReportedInfos()->Size(), 0);
    EXPECT_EQ(held->SessionToDocuments()->Size(), 0);
    EXPECT_EQ(held->GetBrokenLinksSize(), 0u);
    EXPECT_EQ(held->GetContext(), nullptr);

    // Letting go of the old session in the middle of a new one leaves the new one whole.
    session = QORSession::Create_Session(kName);
    QORDocument* document = Make("new");
    // These are the last references to the old session, so it is destroyed while the new one is in
    // use. Its end must not clear the pointer to the current session or touch the new document.
    reporter = nullptr;
    held = nullptr;
    EXPECT_EQ(QORSession::GetPtrSession(), session);
    EXPECT_FALSE(session->IsNull());
    EXPECT_EQ(ListDocuments()->Size(), 1);
    // The old session had "lost" as well; S_OK and not S_FALSE shows that the new one did not take
    // it over.
    EXPECT_EQ(QORTyxRegisterBrokenLink("lost"), S_OK);
    document->remove();
    EXPECT_TRUE(document->IsNull());
}

TEST_F(Session, AnswersEachCallOnceDeadWithNothingAndLeavesTheNextSessionAlone)
{
    struct Attached : LifeCycleObject {
        explicit Attached(bool& gone)
            : gone(gone)
        {
        }
        // Tells the test that no reference is left, which cannot be seen from outside once the
        // test has given up its own.
        ~Attached() override { gone = true; }
        void remove(int) override {}
        bool& gone;
    };
    bool attachedGone = false;  // outlives the dead session, which would otherwise free what it attached last
    const QORRef<QORSession> dead = session;
    const QORRef<QORDocument> document = Make("held");
    const QORIReporter_var reporter = session;  // made before the end, the other interfaces after it
    const QORIDocLifeEvents_var events = session;
    QORSession::Delete_Session(kName);
    // A second session runs beside the dead one, so that a call that wrongly reaches the current
    // session leaves a trace that the loop below can find.
    session = QORSession::Create_Session(kName);
    // The interfaces can still be obtained from a session that is dead; only their calls have no
    // effect.
    const QORISaveLoadError_var saveLoad = dead.Get();
    const QORILinkCreationError_var linkCreation = dead.Get();
    ASSERT_TRUE(saveLoad && linkCreation);
    const auto error = QORMakeRef<QORSaveLoadError>("E1", "Catalog");

    // Each entry is a name for the failure message and a call that checks its own answers. What
    // must hold after every call is checked once, in the loop at the end.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"Attach_DocumentToSession", [&] { dead->Attach_DocumentToSession(document.Get()); }},
        {"Delete_DocumentFromSession", [&] { dead->Delete_DocumentFromSession(document.Get()); }},
        {"SessionToDocuments", [&] { EXPECT_EQ(dead->SessionToDocuments()->Size(), 0); }},
        {"SessionToDocuments2", [&] { EXPECT_EQ(dead->SessionToDocuments2()->Size(), 0); }},
        {"MakeRoomForDocuments", [&] { dead->MakeRoomForDocuments(100); }},
        {"GetListOfPointedDocument", [&] { EXPECT_EQ(dead->GetListOfPointedDocument(document.Get()), nullptr); }},
        {"NotePointingDocument",
         [&] {
             dead->NotePointingDocument(document.Get());
             EXPECT_EQ(dead->ListPointingDocuments(), std::vector<QORDocument*>{});
             dead->ForgetPointingDocument(document.Get());
         }},
        {"Attach_Object",
         [&] {
             // Attaches, detaches and attaches again, then drops the test's only reference. The
             // object must be destroyed at that point, so the dead session may have taken none.
             auto attached = QORMakeRef<Attached>(attachedGone);
             dead->Attach_Object(attached.Get());
             dead->Detach_Object(attached.Get());
             dead->Attach_Object(attached.Get());
             attached = nullptr;
             EXPECT_TRUE(attachedGone) << "kept by a session that will never remove it";
         }},
        {"SetDataTransferAborted",
         [&] {
             dead->SetDataTransferAborted(true);
             EXPECT_FALSE(dead->IsDataTransferAborted());
         }},
        {"AddBrokenLink",
         [&] {
             EXPECT_EQ(dead->AddBrokenLink(nullptr), E_FAIL);
             // Registering must fail for either store, so that a link of the dead session does not
             // end up in the one outside the sessions either.
             for (const bool inSession : {false, true}) {
                 QORIxoDevStatus::env().brokenLinksInSession = inSession;
                 EXPECT_EQ(QORTyxRegisterBrokenLink(dead.Get(), "lost"), E_FAIL);
             }
             dead->InsertBrokenLink("lost");
             EXPECT_FALSE(dead->LocateBrokenLink("lost"));
             dead->RemoveBrokenLink("lost");
             dead->RemoveAllBrokenLinks();
             EXPECT_EQ(dead->GetBrokenLinksSize(), 0u);
             EXPECT_FALSE(dead->GetBrokenLinksIterator().Next());
         }},
        {"GetContext", [&] { EXPECT_EQ(dead->GetContext(), nullptr); }},
        {"Get_Id_Session", [&] { EXPECT_STREQ(dead->Get_Id_Session(), kName); }},
        {"ReportError",
         [&] {
             // Tries the reporter obtained while the session was alive and one obtained from the
             // dead session, since both must refuse.
             for (const QORIReporter_var& dying : {reporter, QORIReporter_var(dead.Get())}) {
                 QORIReporterInfo_var info;
                 EXPECT_EQ(dying->ReportError(info, "held", error.Get()), E_FAIL);
                 EXPECT_EQ(dying->ReportMessage(info, "held", 1, "ERR_1", "Catalog"), E_FAIL);
                 EXPECT_FALSE(dying->ReportErrorOn(document.Get(), error.Get()));
                 EXPECT_FALSE(dying->ReportMessageOn(document.Get(), 1, "ERR_1", "Catalog"));
             }
             QORIReporterInfo_var info;
             // Puts an error into the running session on purpose. The dead one must neither list
             // it nor clear it, although its Clear answers S_OK. The running session then clears
             // it itself, because the loop expects no reports after the call.
             ASSERT_EQ(QORIReporter_var(session)->ReportError(info, "next", error.Get()), S_OK);
             EXPECT_EQ(reporter->ListReportedInfos()->Size(), 0) << "the errors of the next session";
             EXPECT_EQ(reporter->Clear(), S_OK);
             EXPECT_EQ(IncidentKeys(), Lines{"E1"}) << "cleared by a dead session";
             EXPECT_EQ(QORIReporter_var(session)->Clear(), S_OK);
         }},
        {"SetSaveLoadError",
         [&] {
             saveLoad->SetSaveLoadError(QORAddRefed(error.Get()));
             EXPECT_EQ(saveLoad->GetSaveLoadError(), nullptr);
         }},
        {"SetLinkCreationError",
         [&] {
             linkCreation->SetLinkCreationError(QORMakeRef<QORLinkCreationError>("E1", "Catalog").Detach());
             EXPECT_EQ(linkCreation->GetLinkCreationError(), nullptr);
         }},
        {"AddSubscription",
         [&] {
             LifeEventLog log;
             // The listener fails the test if it is ever called. The removal that follows raises
             // this event in the running session, so a subscription that went there by mistake
             // would be heard.
             log.AddSubscription(
                 events.Get(), events->EvtRemoveDocumentNotification(),
                 [](auto...) { ADD_FAILURE() << "heard from a dead session"; }, QORIDocLifeEvents::ClassName());
             Make("removed")->remove();
             // Taking back subscriptions that the dead session never accepted must do no harm.
             log.RemoveSubscriptionsOn(events.Get(), events->EvtRemoveDocumentNotification(),
                                       QORIDocLifeEvents::ClassName());
             log.RemoveInterfaceSubscriptions(events.Get(), QORIDocLifeEvents::ClassName());
         }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        call();
        // From here to the end of the loop: the dead session must not have come back to life, and
        // the running one must be as empty as before, without reports, documents or broken links.
        EXPECT_TRUE(dead->IsNull());
        EXPECT_EQ(IncidentKeys(), Lines{}) << "reported in the next session";
        EXPECT_EQ(QORIReporter_var(session)->ListReportedInfos()->Size(), 0);
        EXPECT_EQ(ListDocuments()->Size(), 0);
        EXPECT_EQ(session->GetBrokenLinksSize(), 0u);
        // Starts the next call with no reports, so that one failure is not blamed on the calls
        // after it.
        EXPECT_EQ(QORIReporter_var(session)->Clear(), S_OK);
    }
}

}  // namespace
