/*
 * Takes documents through their life in a session: naming, change of environment, listeners,
 * locks, dirty state, unloading, removal and undo. Most tests make a document by name alone, while
 * those that need a saved file, features or a removal through the life cycle work in the fuller
 * SessionTest. A rename passes through the document's private data, which tells its listeners
 * before and after. The tests for exhausted memory repeat an action, failing a later allocation
 * each time, until it succeeds, and check the state after each attempt. Switches that are read
 * once per process are tested in a fresh one.
 */
#include "support/DocIds.h"
#include "support/LifeEventLog.h"
#include "support/PlainSessionTest.h"
#include "support/SessionTest.h"
#include "support/platform/FailingAllocations.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/Reports.h"
#include "support/platform/ScopedSwitches.h"
#include "support/platform/TemporaryFolder.h"
#include "varnholt/base/diagnostics/QORTyxMonitor.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/notifications/QORIDocModificationEvents.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORIDocRoots.h"
#include "varnholt/document/object/QORIDocument.h"
#include "varnholt/document/object/QORIModifiedBySynchro.h"
#include "varnholt/document/object/QORINavigateObject.h"
#include "varnholt/document/object/QORIPersistent.h"
#include "varnholt/document/object/QORIUnload.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/services/QORTyxDocServices.h"
#include "varnholt/document/session/QORSessionEventsExt.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/naming/link_table/QORIDocLinkManager.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/platform/events/QORCallbackManager.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/platform/trace/QORFepXmlTraces.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/undo/manager/UndoRedoTypes.h"

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

using namespace varnholt::test;
using Lines = LifeEventLog::Lines;
using Stamps = QORTyxDocUpdateStampServices;

namespace {

/// Knows only the names that begin with "vault:".
class VaultEnvironment : public IdentifyingEnvironment {
    QOR_CLASS(VaultEnvironment, IdentifyingEnvironment);

public:
    // A refusal sets the out pointer to null and returns E_FAIL, so both ways of checking agree.
    // An accepted id names this environment as its own.
    HRESULT RecoverDocId(const QORUnicodeString& identifier, const QORUnicodeString& type, QORIDocId** id) override
    {
        *id = identifier.StartsWith("vault:") ? new QORDocId(this, identifier, type) : nullptr;
        return *id ? S_OK : E_FAIL;
    }
};

QORRef<QORDocId> VaultId(const char* name)
{
    // Builds the id directly, so the name does not go through the prefix check of RecoverDocId.
    // Each call makes an environment of its own.
    return QORMakeRef<QORDocId>(QORMakeRef<VaultEnvironment>().Get(), name, "T");
}

/// Answers the life cycle for a type of document in its stead, and counts the removals that it is asked for.
class DrawingLifeCycle : public LifeCycleObject {
    QOR_CLASS(DrawingLifeCycle, LifeCycleObject);

public:
    void remove(int mode) override
    {
        // The mode is noted before the call is passed on to the document itself, without which the
        // document would never go. The cast relies on this extension being registered for types of
        // document only.
        modes.push_back(mode);
        static_cast<QORDocument*>(GetImpl())->remove(mode);
    }

    // One list for the whole process, shared with the derived class for sketches. A test therefore
    // clears it first or compares it with its former size.
    static inline std::vector<int> modes;
};
QOR_DEFINE_EXTENSION(DrawingLifeCycle, "QORDrawing", QORExtensionKind::Data);
QOR_ANSWERS(DrawingLifeCycle, LifeCycleObject);

/// The same, for sketches, once it is registered.
class SketchLifeCycle : public DrawingLifeCycle {
    QOR_CLASS(SketchLifeCycle, DrawingLifeCycle);
};

using Document = PlainSessionTest;
using UpdateStamp = PlainSessionTest;
using RemovedDocument = SessionTest;
using SavedDocument = SessionTest;

// The life cycle asks a document to go through what answers for it, be it the document or an extension of its type.
TEST_F(RemovedDocument, GoesThroughWhatAnswersTheLifeCycleForIt)
{
    DrawingLifeCycle::modes.clear();
    // The references are held here so that IsNull can still be asked after the removal.
    const QORRef<QORDocument> part = &NewDocument("QORPart"), drawing = &NewDocument("QORDrawing");
    // Those that go with the session, of both types in turn, go each through its own.
    const QORRef<QORDocument> kept = &NewDocument("QORDrawing");
    NewDocument("QORPart");
    const QORRef<QORDocument> keptToo = &NewDocument("QORDrawing");
    const QORRef<QORDocument> lastPart = &NewDocument("QORPart");
    EXPECT_EQ(QORDocumentServices::Remove(*part), S_OK);
    EXPECT_TRUE(part->IsNull());
    // A part has no extension that answers for it, so its removal leaves no mode in the list.
    EXPECT_TRUE(DrawingLifeCycle::modes.empty());

    // The service asks for the removal, and the life cycle, having authorised it, carries it out.
    EXPECT_EQ(QORDocumentServices::Remove(*drawing), S_OK);
    EXPECT_TRUE(drawing->IsNull());
    EXPECT_EQ(DrawingLifeCycle::modes, (std::vector<int>{0, 1}));

    RestartSession();
    EXPECT_TRUE(kept->IsNull());
    EXPECT_TRUE(keptToo->IsNull());
    EXPECT_TRUE(lastPart->IsNull());
    // The end of the session adds a single removal with mode 1 for each of the two drawings left;
    // the two parts add nothing.
    EXPECT_EQ(DrawingLifeCycle::modes, (std::vector<int>{0, 1, 1, 1}));
}

// What answers the life cycle for a type may be registered while the session ends: the documents of that type that go
// afterwards go through it.
TEST_F(RemovedDocument, GoesThroughAnAnswerRegisteredWhileTheSessionEnds)
{
    // The registration stays for the life of the process, so it is made in a fresh one.
    EXPECT_IN_A_FRESH_PROCESS({
        NewDocument("QORSketch");
        NewDocument("QORSketch");
        QOREventSubscriber listener;
        const std::vector<int> formerModes = DrawingLifeCycle::modes;
        bool registered = false;
        listener.AddCallback(
            QORSession::GetPtrSession(), QORSessionEventsExt::EvtRemoveDocumentNotification(), [&](auto...) {
                // The notification comes for each document that goes, but the registration is made
                // at the first one only. Of the two sketches just one is then recorded, which is
                // why the list ends one longer than before.
                if (!std::exchange(registered, true))
                    QORFillDictionary::RegisterExtension<SketchLifeCycle, LifeCycleObject>("QORSketch");
            });
        RestartSession();
        EXPECT_TRUE(registered);
        EXPECT_EQ(DrawingLifeCycle::modes.size(), formerModes.size() + 1);
    });
}

TEST_F(Document, IsKnownToLinksByAKeyThatDependsOnItsEnvironment)
{
    // In the file environment the key is the last part of the path in lower case, so /Dir/Gear.T
    // gives gear.t. A catalog keeps its whole path, also lowered. An id of the vault environment
    // further down keeps its name as it is, capitals included.
    EXPECT_EQ(QORTyxWDoc(*Make("/Dir/Gear.T")).GetDocLinkableId(), "gear.t");
    EXPECT_EQ(QORTyxWDoc(*Make("/Dir/Std.feat", "feat")).GetDocLinkableId(), "/dir/std.feat");

    QORDocument* moved = Make("/Dir/Shaft.T");
    // Copied before the identity changes, so that the two names can be compared afterwards.
    const _SEQUENCE_octet formerName = QORTyxWDoc(*moved).GetDocLinkableName();
    EXPECT_EQ(moved->SetDocId(VaultId("vault:/Shaft").Get()), S_OK);
    EXPECT_EQ(QORTyxWDoc(*moved).GetDocLinkableId(), "vault:/Shaft");
    EXPECT_NE(QORTyxWDoc(*moved).GetDocLinkableName(), formerName);
    // The session finds the document by its new name, so its own index has followed the change.
    EXPECT_EQ(GetDocumentFromStorageName("vault:/Shaft"), moved);
}

TEST_F(Document, TellsItsListenersBeforeAndAfterARenaming)
{
    struct Listener : QORDocEntityListener {
        void OnDocIdChange(bool before) override
        {
            // The lock flag is expected to be set during every notification; a line ending in "
            // unlocked" would show one where it is not.
            const bool locked = data->Has(QORDocumentPrivateData::Flag::ListenerLock);
            heard.push_back((before ? "before " : "after ") + data->GetIdentifierKey().ToStdString()
                            + (locked ? "" : " unlocked"));
            // The exchange disarms the listener before it renames, otherwise the inner rename
            // would call it again without end. It is evaluated only in the half chosen by
            // renameBefore, so the other half leaves the listener armed.
            if (before == renameBefore && std::exchange(renameAgain, false)) {
                data->GetDocument()->storageName(before ? "inner.T" : "newer.T");  // a notification inside this one
                // The inner notification ends while the outer one is still running, so it has to
                // leave the lock as it found it instead of clearing it.
                if (!data->Has(QORDocumentPrivateData::Flag::ListenerLock))
                    heard.push_back("unlocked by the inner notification");
            }
        }
        QORDocumentPrivateData* data = nullptr;
        bool renameAgain = false;
        bool renameBefore = false;
        Lines heard;
    } listener;
    QORDocument* document = Make("old.T");
    listener.data = document->GetPrivateData();
    listener.data->SetListener(&listener);

    document->storageName("new.T");
    // The same name again is no change: the expected lines hold only one pair for new.t.
    document->storageName("new.T");
    listener.renameAgain = true;
    document->storageName("next.T");
    EXPECT_FALSE(listener.data->Has(QORDocumentPrivateData::Flag::ListenerLock));
    // The last two lines come from the inner rename. It starts in the "after next.t" call, so its
    // "before" still shows next.t and its "after" shows newer.t.
    EXPECT_EQ(listener.heard,
              (Lines{"before old.t", "after new.t", "before new.t", "after next.t", "before next.t", "after newer.t"}));

    // Renamed inside the first notification, it keeps the inner name: the identity made for the outer one is dropped.
    listener.heard.clear();
    listener.renameAgain = listener.renameBefore = true;
    document->storageName("outer.T");
    // The listener is a local of this test, while the document lives on until the session ends, so
    // it has to be taken out.
    listener.data->RemoveListener(&listener);
    EXPECT_EQ(document->storageName(), "inner.T");
    EXPECT_EQ(listener.data->GetIdentifierKey().ToStdString(), "inner.t");
    EXPECT_EQ(GetDocumentFromStorageName("inner.T"), document);
    EXPECT_EQ(GetDocumentFromStorageName("outer.T"), nullptr);
    // The order is outer before, inner before, inner after, outer after. The outer rename still
    // tells its second half, with the key that the inner one left.
    EXPECT_EQ(listener.heard, (Lines{"before newer.t", "before newer.t", "after inner.t", "after inner.t"}));
}

TEST_F(Document, TellsItsListenersInTheOrderTheyCameHoweverManyComeAndGo)
{
    struct Listener : QORDocEntityListener {
        void OnDocIdChange(bool before) override { heard->push_back(std::to_string(number) + (before ? "<" : ">")); }
        int number = 0;
        Lines* heard = nullptr;
    };
    struct Case {
        int listeners;
        std::vector<int> leaving;  ///< by number, in this order
        std::vector<int> comingBack;
    };
    const Case cases[] = {
        {1, {}, {}},
        {1, {0}, {0}},
        {2, {0}, {0}},  // as many as a document keeps in place
        {2, {1, 0}, {1, 0}},
        {3, {1}, {1}},  // one more: all of them move out
        {3, {0, 1, 2}, {2, 0}},
        {8, {0, 7}, {7}},
        {9, {4, 0}, {0, 4}},                                    // one more than are searched in order
        {20, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 19}, {2, 0}},  // more than half leave: the empty places close
        {40, {3, 5, 7}, {5}},
    };
    for (const Case& row : cases) {
        Lines heard;
        // Sized once and never grown, because the document is given the addresses of the elements.
        std::vector<Listener> listeners(static_cast<std::size_t>(row.listeners));
        QORDocumentPrivateData* const data = Make("listened.T")->GetPrivateData();
        std::vector<int> expected;
        for (int number = 0; number < row.listeners; ++number) {
            listeners[number].number = number;
            listeners[number].heard = &heard;
            data->SetListener(&listeners[number]);
            expected.push_back(number);
        }
        for (const int number : row.leaving) {
            data->RemoveListener(&listeners[number]);
            // Those that stay keep their order, and one that comes back goes to the end. With 9
            // listeners, {4, 0} leaving and {0, 4} coming back, the order becomes 1, 2, 3, 5, 6,
            // 7, 8, 0, 4.
            std::erase(expected, number);
        }
        for (const int number : row.comingBack) {
            data->SetListener(&listeners[number]);
            expected.push_back(number);
        }

        data->GetDocument()->storageName("renamed.T");
        Lines expectedHeard;
        // Every listener hears the first half before any hears the second: 2 and then 0 give "2<",
        // "0<", "2>", "0>".
        for (const char* side : {"<", ">"}) {
            for (const int number : expected)
                expectedHeard.push_back(std::to_string(number) + side);
        }
        EXPECT_EQ(heard, expectedHeard) << row.listeners << " listeners";
        for (const int number : expected)
            data->RemoveListener(&listeners[number]);
        // With all listeners gone, a further rename must reach none of them, including those that
        // left and came back.
        heard.clear();
        data->GetDocument()->storageName("again.T");
        EXPECT_EQ(heard, Lines{}) << row.listeners << " listeners";
        data->GetDocument()->remove();
    }
}

TEST_F(Document, StopsAListenerThatLeavesOrBringsAnotherWhileItIsTold)
{
    // The set is walked in place while it is told, so no listener may leave or come until the walk ends: neither in a
    // set searched in order nor in an indexed one, nor one that would take the set across the bound between the two.
    struct Listener : QORDocEntityListener {
        void OnDocIdChange(bool before) override
        {
            // Acts in the first half only, and only while an action is set.
            if (before && act)
                act();
        }
        std::function<void()> act;
    };
    struct Case {
        int listeners;
        const char* act;
    };
    // With 2 listeners a third would move them all out of the document's own places, and with 8 a
    // ninth would turn the set into an indexed one. With 9, one that leaves takes the count back
    // to 8.
    for (const Case row : {Case{1, "leaves"}, Case{2, "brings"}, Case{2, "drops"}, Case{8, "brings"}, Case{9, "leaves"},
                           Case{9, "drops"}}) {
        SCOPED_TRACE(std::to_string(row.listeners) + " listeners, the first " + row.act);
        // One more than are registered: the last is the newcomer for the case that brings one.
        std::vector<Listener> listeners(static_cast<std::size_t>(row.listeners) + 1);
        QORDocumentPrivateData* const data = Make("listened.T")->GetPrivateData();
        for (int number = 0; number < row.listeners; ++number)
            data->SetListener(&listeners[number]);
        const std::string act = row.act;
        listeners.front().act = [&] {
            if (act == "leaves")
                data->RemoveListener(&listeners.front());
            else if (act == "drops")
                data->RemoveListener(&listeners[1]);
            else
                data->SetListener(&listeners.back());
        };
        // The statement runs in a child process, which is the one that dies. In this process
        // neither the name nor the set has changed, so the loop below still finds all its
        // listeners there.
        EXPECT_DEATH(data->GetDocument()->storageName("renamed.T"), "AssertionFailed:!_ListenerLock");
        listeners.front().act = nullptr;
        for (int number = 0; number < row.listeners; ++number)
            data->RemoveListener(&listeners[number]);
        data->GetDocument()->remove();
    }
}

TEST_F(Document, RefusesAListenerThatIsThereAlreadyOrThatLeavesWithoutBeingThere)
{
    struct Listener : QORDocEntityListener {
        void OnDocIdChange(bool) override {}
    };
    for (const int present : {0, 1, 2, 3, 9}) {
        SCOPED_TRACE(std::to_string(present) + " listeners");
        // The extra element at the end is never registered; it is the stranger that tries to
        // leave.
        std::vector<Listener> listeners(static_cast<std::size_t>(present) + 1);
        QORDocumentPrivateData* const data = Make("listened.T")->GetPrivateData();
        for (int number = 0; number < present; ++number)
            data->SetListener(&listeners[number]);
        // With no listener present there is none to add twice, and the index would be -1.
        if (present > 0) {
            EXPECT_DEATH(data->SetListener(&listeners[present - 1]), "AssertionFailed:!old");
        }
        EXPECT_DEATH(data->RemoveListener(&listeners[present]), "AssertionFailed:old==&Sol");
        for (int number = 0; number < present; ++number)
            data->RemoveListener(&listeners[number]);
        // A set that has been emptied refuses as one that never held anything does. With 0 present
        // this is the stranger once more.
        EXPECT_DEATH(data->RemoveListener(&listeners.front()), "AssertionFailed:old==&Sol");
        data->GetDocument()->remove();
    }
}

// Whichever allocation fails, a document made while memory runs out is in the session or gone: none is left that the
// session does not know and would not let go of as it ends.
TEST_F(Document, MadeWhileMemoryRunsOutIsInTheSessionOrGone)
{
    // The fixture's census is compared with the session's own list after each failed allocation,
    // so a document that exists outside the session shows as a difference.
    const auto inSession = [] { return static_cast<std::size_t>(ListDocuments()->Size()); };
    const int failures = RetriedUntilMemoryLasts(
        [] { Make("made.T"); },
        [&](int failing) { EXPECT_EQ(census.Count(), inSession()) << "allocation " << failing; });
    // Without a single failure the comparison above would have proved nothing.
    EXPECT_GT(failures, 0);
    EXPECT_EQ(census.Count(), inSession());
}

TEST_F(Document, KeepsItsListenersAsTheyWereWhenMemoryRunsOutAsOneComes)
{
    // Whichever allocation fails, the listener that came is not in the set, and those that were are told in their
    // order: as the first one comes, as the set grows past those searched in order, and as an indexed set grows.
    struct Listener : QORDocEntityListener {
        void OnDocIdChange(bool before) override
        {
            // Only the first half is noted, so one rename gives one entry per listener.
            if (before)
                heard->push_back(std::to_string(number));
        }
        int number = 0;
        Lines* heard = nullptr;
    };
    for (const int present : {0, 2, 8, 16}) {
        SCOPED_TRACE(std::to_string(present) + " listeners");
        Lines heard;
        std::vector<Listener> listeners(static_cast<std::size_t>(present) + 1);
        Lines expected;
        QORDocumentPrivateData* const data = Make("listened.T")->GetPrivateData();
        // Runs to present inclusive, so the newcomer gets its number and its list too, though only
        // those before it are registered.
        for (int number = 0; number <= present; ++number) {
            listeners[number].number = number;
            listeners[number].heard = &heard;
            if (number < present) {
                data->SetListener(&listeners[number]);
                expected.push_back(std::to_string(number));
            }
        }
        Listener& coming = listeners.back();
        int names = 0;
        // Each call takes a name not used before, since a rename to the current name tells nobody.
        // The list is returned as a copy, because the next call clears it.
        const auto rename = [&] {
            heard.clear();
            data->GetDocument()->storageName(("renamed" + std::to_string(++names) + ".T").c_str());
            return heard;
        };
        bool inserted = false;
        // The first allocation fails, then the second, and so on until the insertion gets through.
        // The bound of 20 ends the loop if it never does, and the assertion after it reports that.
        for (int failing = 1; !inserted && failing < 20; ++failing) {
            try {
                // Lives only inside the try block, so memory is available again when the rename
                // below checks the set.
                const FailingAllocations noMemory(failing);
                data->SetListener(&coming);
                inserted = true;
            } catch (const std::bad_alloc&) {
            }
            if (!inserted) {
                EXPECT_EQ(rename(), expected) << "allocation " << failing << " failed";
            }
        }
        ASSERT_TRUE(inserted);
        expected.push_back(std::to_string(present));
        // The newcomer is told last, after all those that were there, however many attempts its
        // insertion took.
        EXPECT_EQ(rename(), expected);
        for (Listener& listener : listeners)
            data->RemoveListener(&listener);
        EXPECT_EQ(rename(), Lines{});
        data->GetDocument()->remove();
    }
}

// Whichever allocation fails while a saved document is renamed, it either stays as it was and no listener hears of it,
// or takes its new name whole, in its identity and in the session too, and every listener hears both notifications.
// A failure that reaches the caller comes out as std::bad_alloc.
TEST_F(SavedDocument, RenamedWhileMemoryRunsOutStaysAsItWasOrTakesTheNameWhole)
{
    struct Listener : QORDocEntityListener {
        void OnDocIdChange(bool before) override
        {
            // The key seen is reduced to a number here, which keeps the expected value short and
            // takes no string from the heap while allocations are being failed.
            const QORUnicodeString& key = data->GetIdentifierKey();
            heard.push_back({before, key == *oldKey ? 0 : key == *newKey ? 1 : 2});
        }
        QORDocumentPrivateData* data = nullptr;
        const QORUnicodeString* oldKey = nullptr;
        const QORUnicodeString* newKey = nullptr;
        std::vector<std::pair<bool, int>> heard;  // before, then which key: 0 the old one, 1 the new one
    };
    // Reads the identity twice, as text and from its byte sequence, and requires both to carry the
    // same name. A rename that updated only one of them would show here.
    const auto identityOf = [](QORDocumentPrivateData& data) {
        QORUnicodeString identifier;
        EXPECT_EQ(data.GetIdentifier(identifier), S_OK);
        _SHAREDSEQUENCE_octet format, environment, type, named;
        EXPECT_EQ(QORSplitDocIdSequence(data.GetDocIdSequence(), format, environment, type, named), S_OK);
        EXPECT_EQ(varnholt::AsChars(named), identifier.View());
        return identifier.ToStdString();
    };
    int failures = 0;
    // Round n fails the n-th allocation, and the loop ends with the first round whose rename
    // finishes without reaching it. That last round is counted too, so failures ends as the number
    // of rounds.
    for (bool failed = true; failed; ++failures) {
        SCOPED_TRACE(failures + 1);
        QORDocument& document = NewDocument();
        // Each round has its own document and file names, gear0 and moved0, then gear1 and moved1,
        // so no round finds what another has left.
        const std::string suffix = std::to_string(failures) + ".QORPart";
        const std::string path = SaveAs(document, "gear" + suffix), moved = m_folder.Path("moved" + suffix);
        QORDocumentPrivateData& data = *document.GetPrivateData();
        ASSERT_EQ(identityOf(data), path);
        const QORUnicodeString oldKey = data.GetIdentifierKey(), newKey = QORUnicodeString("moved" + suffix).Lowered();
        std::vector<Listener> listeners(3);
        for (Listener& listener : listeners) {
            listener.data = &data;
            listener.oldKey = &oldKey;
            listener.newKey = &newKey;
            // Room is made beforehand, so that the listener's own push_back does not allocate
            // inside the failing stretch and take the failure meant for the rename.
            listener.heard.reserve(4);
            data.SetListener(&listener);
        }

        bool reported = false;
        try {
            const FailingAllocations failure(failures + 1);
            document.storageName(moved.c_str());
            // Asked while the object still exists. It covers a failure that was absorbed on the
            // way: the rename returned normally, but a later allocation remains to be tried.
            failed = failure.HasFailed();
        } catch (const std::bad_alloc&) {
            failed = reported = true;
        }
        // The name decides which of the two permitted outcomes is checked. From here on everything
        // has to agree with it: identity, key, the session's lookup and what the listeners heard.
        const bool renamed = document.storageName() != path;
        EXPECT_TRUE(renamed || reported) << "a rename that did not happen reports its failure";
        const std::string name = renamed ? moved : path;
        EXPECT_EQ(document.storageName(), name);
        EXPECT_EQ(identityOf(data), name);
        EXPECT_EQ(data.GetIdentifierKey(), renamed ? newKey : oldKey);
        EXPECT_EQ(GetDocumentFromStorageName(name), &document);
        // The other name must lead nowhere, so the session holds neither both entries nor the
        // wrong one.
        EXPECT_EQ(GetDocumentFromStorageName(renamed ? path : moved), nullptr);
        using Heard = std::vector<std::pair<bool, int>>;
        for (Listener& listener : listeners) {
            // After a rename each listener has heard the old key before and the new key after.
            // Otherwise it has heard nothing, not even the first half.
            EXPECT_EQ(listener.heard, renamed ? (Heard{{true, 0}, {false, 1}}) : Heard{});
            data.RemoveListener(&listener);
        }
    }
    // More than 3 rounds means that at least three of them met a failure.
    EXPECT_GT(failures, 3);
}

TEST_F(Document, SavedWithDataManagementContainersKeepsItsEnvironmentButTakesANewName)
{
    QORDocument* document = Make("p.T");
    EXPECT_EQ(document->UpdateProperties(), S_OK);
    // The value is empty: it is the presence of the property that changes how the document
    // behaves.
    QORTyxPropertyServices::RetrieveQORSummaryInformation(document, false)
        ->define_property("PDM_Document_Save_On_File_With_PDM_Containers", CORBAAny());

    // A change of environment alone is refused. An id from another environment is accepted for its
    // name, but the document stays in the file environment, as the type name below shows.
    EXPECT_EQ(document->SetDocEnvironment(QORMakeRef<VaultEnvironment>().Get()), E_FAIL);
    EXPECT_EQ(document->SetDocId(VaultId("vault:p").Get()), S_OK);
    QORIDocEnvironment_var environment;
    EXPECT_EQ(document->GetDocEnvironment(environment.Out()), S_OK);
    EXPECT_STREQ(environment->GetImpl()->IsA(), "File");
    EXPECT_EQ(document->StorageName(), "vault:p");
}

TEST_F(Document, TakesTheFullPathOfACatalogsIdentifierAndThePathOfAnyOtherAsItsName)
{
    QORDocument* document = Make("p.T");
    QORIDocEnvironment* file = QORTyxGetFileDocEnvironment();
    // One kind after the other: a kind refused once is still told apart from the next.
    for (const auto& [path, type, name] :
         {std::tuple("/x/p.QORPart", "", "/x/p.QORPart"), std::tuple("/x/duv.feat", "feat", "/x/duv.feat"),
          std::tuple("/y/q.QORPart", "", "/y/q.QORPart"), std::tuple("/y/c.feat", "feat", "/y/c.feat")}) {
        // The id is recovered through the file environment, as for a document on disk, and the
        // same document takes all four in turn.
        QORRef<QORIDocId> id;
        ASSERT_EQ(file->RecoverDocId(path, type, &id.Out()), S_OK);
        EXPECT_EQ(document->SetDocId(id.Get()), S_OK);
        EXPECT_EQ(document->StorageName(), name);
    }
}

// Whichever allocation fails as a document takes another environment, it either keeps its environment with the identity
// that this one gives, and the failure comes out as std::bad_alloc, or it takes the new one with the new identity.
TEST_F(Document, TakesAnotherEnvironmentWithTheIdentityThatItGivesOrKeepsBoth)
{
    const QORRef<QORIDocEnvironment> vault = QORMakeRef<VaultEnvironment>().Get();
    // Gets the identity through the document's public id, both as text and as a sequence made
    // afresh. The checks below compare it with what the private data holds.
    const auto identityOf = [](QORDocument& document) {
        QORIDocId_var id;
        EXPECT_EQ(document.GetDocId(id.Out()), S_OK);
        QORUnicodeString identifier;
        EXPECT_EQ(id->GetIdentifier(identifier), S_OK);
        _SEQUENCE_octet sequence;
        EXPECT_EQ(QORCreateSequenceFromDocId(sequence, id.Get()), S_OK);
        return std::pair(identifier, std::string(varnholt::AsChars(sequence)));
    };
    int failures = 0;
    for (bool failed = true; failed; ++failures) {
        SCOPED_TRACE(failures + 1);
        // Begins with "vault:" so that the new environment accepts it, and has a capital so that
        // the key tells the two environments apart: the file environment gives vault:p0, the vault
        // vault:P0.
        const std::string name = "vault:P" + std::to_string(failures);
        QORDocument& document = *Make(name);
        QORDocumentPrivateData& data = *document.GetPrivateData();
        data.GetDocIdSequence();  // kept from now on, so that it must follow the environment

        bool reported = false;
        // Starts as a failure, so that a call that never returned cannot pass for a success.
        HRESULT result = E_UNEXPECTED;
        try {
            const FailingAllocations failure(failures + 1);
            result = document.SetDocEnvironment(vault.Get());
            failed = failure.HasFailed();
        } catch (const std::bad_alloc&) {
            failed = reported = true;
        }
        QORIDocEnvironment_var environment;
        EXPECT_EQ(document.GetDocEnvironment(environment.Out()), S_OK);
        // Compared as objects: two interface pointers to one object need not be equal as pointers.
        const bool moved = QORComCmp(environment.Get(), vault.Get());
        EXPECT_TRUE(moved || reported) << "an environment that was not taken reports its failure";
        EXPECT_TRUE(reported || result == S_OK);
        const auto [identifier, sequence] = identityOf(document);
        QORUnicodeString held;
        EXPECT_EQ(data.GetIdentifier(held), S_OK);
        EXPECT_EQ(held, identifier);
        // The stored sequence has to match one made from the present id, so a sequence left over
        // from the former environment fails here.
        EXPECT_EQ(varnholt::AsChars(data.GetDocIdSequence()), sequence);
        EXPECT_EQ(data.GetIdentifierKey(), moved ? QORUnicodeString(name) : QORUnicodeString(name).Lowered());
    }
    EXPECT_GT(failures, 3);
}

TEST_F(Document, IsReadOnlyWhenItsFileCannotBeWritten)
{
    const TemporaryFolder folder;
    const std::string path = folder.WriteFile("p.T", "");
    chmod(path.c_str(), 0444);
    EXPECT_TRUE(Make(path)->ComputeReadOnly());
    // A path where no file exists does not count as read-only.
    EXPECT_FALSE(Make(folder.Path("missing.T"))->ComputeReadOnly());
}

TEST_F(Document, TakesTheLowBitOfTheReadOnlyFlagAndTellsItsSaveLockAsANumber)
{
    QORDocument* document = Make("p");
    // 2 is 10 in binary and clears the flag although it is not zero, while 3 is 11 and sets it.
    for (const auto& [given, readOnly] : {std::pair<unsigned char, bool>{1, true}, {2, false}, {3, true}, {0, false}}) {
        document->SetReadOnly(given);
        EXPECT_EQ(document->DocReadOnly(), readOnly) << int(given);
    }

    // Fixes the type as a number: a bool would compare equal to 0 and 1 just the same.
    static_assert(std::is_same_v<decltype(document->GetLockSaveState()), short>);
    EXPECT_EQ(document->GetLockSaveState(), 0);
    document->LockSave();
    EXPECT_EQ(document->GetLockSaveState(), 1);
}

TEST_F(Document, TurnsTheWindowsMeterWhenItsLastEditorCloses)
{
    QORDocument* document = Make("ISTO:p");
    document->SetWindowsMeter(3);
    document->IncreaseEditorMeter(2);
    // The editors go from 2 to 0, and at that moment the windows meter changes its sign, from 3 to
    // -3.
    document->IncreaseEditorMeter(-2);
    EXPECT_EQ(document->WindowsMeter(), -3);
    // A document with this kind of name is embedded, and it counts as saved although no save was
    // made.
    EXPECT_TRUE(document->IsEmbedded() && document->IsSaved());
}

TEST_F(Document, CountsOneSaveEachTimeItBecomesSaved)
{
    const auto saves = [] {
        unsigned position = QORTyxMonitor::DocumentSaved;
        QORTyxMonitor::Counter counter;
        QORTyxMonitor::NextValue(position, counter, 0);
        return counter.count;
    };
    QORDocument* document = Make("p");
    // The counter is not reset for the test, so only the difference is compared.
    const std::uint32_t before = saves();
    document->SetSaveFlag(false);
    document->SetSaveFlag(true);
    // Already saved, so this adds nothing; nor does the return to unsaved below. Only the step
    // from unsaved to saved counts.
    document->SetSaveFlag(true);
    EXPECT_TRUE(document->IsSaved());
    document->SetSaveFlag(false);
    EXPECT_FALSE(document->IsSaved());
    EXPECT_EQ(saves() - before, 1u);
}

TEST_F(Document, WithoutAModelerReportsThatItCannotBeLoaded)
{
    QORIPersistent_var(Make("p.T"))->Load("p.T", false);
    // Asserted rather than expected, because the next line reads the first incident. The list also
    // shows that the failure is reported once only.
    ASSERT_EQ(IncidentKeys(), Lines{"ERR_TYX_1155"});
    EXPECT_EQ(Incidents()[0]->GetNLSMessage(),
              "The document p.T cannot be loaded: nothing is installed that reads the type T.");
}

TEST_F(Document, OfATypeThatIsNoDocumentIsLoggedButMade)
{
    // Set up before the type is declared and the document made, so that it catches the message
    // whichever of them writes it.
    const LogCapture log;
    QORObject::DefType("Teapot", "QORObject");
    Make("t", "Teapot");
    EXPECT_TRUE(log.Contains("Invalid OM Inheritance : This is not a QORDocument Teapot;Teapot"));
}

TEST_F(Document, AnswersItsNamesRootsAndSynchronisationMark)
{
    QORDocument* document = Make("/dir/p.T");
    EXPECT_EQ(QORIDocument_var(document)->GetDocument(), document);
    // The identificator is the file name without its folder.
    EXPECT_EQ(*QORINavigateObject_var(document)->GetIdentificators(), QORListValQORUnicodeString{"p.T"});

    const QORIDocRoots_var roots = document;
    // A document that was never given roots answers with no list rather than an empty one.
    EXPECT_FALSE(roots->GiveDocRoots());
    const auto root = QORMakeRef<QORBaseUnknown>();
    roots->FeedDocRoots(root);
    // Feeding the same root again leaves a single entry.
    roots->FeedDocRoots(root);
    EXPECT_EQ(roots->GiveDocRoots()->Size(), 1);

    const QORIModifiedBySynchro_var synchro = document;
    QORTyxDocDirtyStatus status{};
    EXPECT_EQ(synchro->SetModifiedBySynchro(), S_OK);
    EXPECT_EQ(synchro->SetModifiedBySynchro(), S_FALSE);
    EXPECT_EQ(QORGetDocumentDirtyStatus(*document, status), S_OK);
    EXPECT_EQ(status, QORTyxDocDirtyStatus::ModifiedBySynchro);
    // A real modification takes precedence over the synchronisation mark in the reported status.
    document->SetDirty(true);
    EXPECT_EQ(QORGetDocumentDirtyStatus(*document, status), S_OK);
    EXPECT_EQ(status, QORTyxDocDirtyStatus::Modified);

    const QORIModifiedBySynchro_var catalog = Make("c.feat", "feat");
    // A catalog accepts the call but does not take the mark, so asking for it afterwards fails.
    EXPECT_EQ(catalog->SetModifiedBySynchro(), S_OK);
    EXPECT_EQ(catalog->IsModifiedBySynchro(), E_FAIL);
}

TEST_F(Document, IsShownByTheNameGivenItElseByItsPath)
{
    QORDocument* document = Make("/dir/p.T");
    EXPECT_EQ(document->DisplayName(), "/dir/p.T");
    document->displayName("Bracket, left");
    EXPECT_EQ(document->DisplayName(), "Bracket, left");
    document->displayName("/dir/p.T");
    EXPECT_EQ(document->DisplayName(), "/dir/p.T");
}

TEST_F(Document, LockedSurvivesRemovalAndGoesWithItsLastLock)
{
    // Locks are told to listeners in the development stage only, and the log below depends on it.
    varnholt::SetDevelopmentStage(true);
    LifeEventLog log;
    QORDocument& document = *Make("p");
    bool flush = true;
    EXPECT_EQ(QORUnLockDocument(document), E_FAIL);
    document.AddRefForLock();
    // The count returns to zero here without the document going: IsRemovable still answers S_OK.
    // QORUnLockDocument, used further down, removes the document with its last lock.
    document.ReleaseForLock(false);
    EXPECT_EQ(document.IsRemovable(flush), S_OK);
    EXPECT_FALSE(flush);
    EXPECT_EQ(log.Take(), (Lines{"Lock p", "Unlock p"}));

    EXPECT_EQ(QORLockDocument(document), S_OK);
    EXPECT_EQ(QORLockDocument(document), S_OK);
    // Two locks are held. They make the document unremovable and Remove fails. The first unlock
    // leaves it alive, and the second takes the count to zero and the document with it.
    EXPECT_EQ(document.IsRemovable(flush), S_FALSE);
    EXPECT_EQ(QORDocumentServices::Remove(document), E_FAIL);
    EXPECT_EQ(QORUnLockDocument(document), S_OK);
    EXPECT_FALSE(document.IsNull());
    EXPECT_EQ(QORUnLockDocument(document), S_OK);
    EXPECT_TRUE(document.IsNull());
}

TEST_F(Document, RemovedIsStillWholeForListenersAndInertAfterwards)
{
    QORDocument* document = Make("p");
    // Has the property made now, so that the calls after the removal meet a document that once had
    // it.
    document->GetDocumentProperty(true);
    const QORIDocModificationEvents_var events = document;
    QOREventSubscriber listener;
    Lines heard;
    listener.AddSubscription(
        events.Get(), events->EvtFirstModificationNotification(), [&](auto...) { heard.push_back("modified"); },
        "QORIDocModificationEvents");
    listener.AddCallback(session, QORSessionEventsExt::EvtRemoveDocumentNotification(), [&](auto...) {
        static_assert(std::is_same_v<decltype(document->IsUnderRemove()), int>);
        // During the notification the removal is already counted, but the document is not yet
        // null, so a listener can still use it.
        if (document->IsUnderRemove() == 1 && !document->IsNull() && QORDocument::GetNumDocUnderRemove() == 1)
            heard.push_back("going");
    });
    const auto modify = [&] {
        events->GetCallbackManager()->DispatchCallbacks(events->EvtFirstModificationNotification(), nullptr, document);
    };

    modify();
    document->remove();
    // The second removal does nothing: "going" is expected once. The second modify() is silent
    // too, as the subscription no longer reaches the listener.
    document->remove();
    modify();
    EXPECT_EQ(heard, (Lines{"modified", "going"}));

    bool flush = false;
    QORRawCollint indexes;
    EXPECT_EQ(QORDocument::GetNumDocUnderRemove(), 0);
    // The private data is gone from here on. The calls below have to answer with 0 or a failure
    // instead of reaching for it.
    EXPECT_EQ(document->GetPrivateData(), nullptr);
    EXPECT_EQ(document->AddRefForLock(), 0);
    EXPECT_EQ(document->IsRemovable(flush), E_FAIL);
    EXPECT_EQ(Stamps::TouchNonUndoableUpdateStamp(document), E_FAIL);
    EXPECT_EQ(QORIDocLinkManager_var(document)->GetIndexList(indexes), E_FAIL);
    EXPECT_TRUE(FAILED(QORDocumentServices::SaveAs(*document, "never-written")));
}

TEST_F(Document, IsUntiedWithoutALinkTable)
{
    QORDocument* document = Make("p");
    EXPECT_EQ(QORIUnload_var(document)->UntieDocument(), S_OK);
    EXPECT_EQ(document->IsLocked(), 0);
    // Untying must not create the property just to find that there is nothing to untie.
    EXPECT_EQ(document->GetDocumentProperty(false), nullptr);
}

TEST_F(Document, IsUnloadedUnlessLockedOrInsideATransaction)
{
    QORDocument* document = Make("p");
    const QORIUnload_var unload = document;
    {
        // Each block ends what stands in the way before the next attempt. The results differ:
        // E_UNEXPECTED inside a transaction, E_FAIL under a lock, and S_FALSE once the document
        // has already been unloaded.
        const varnholt::ScopedLifeCycleTransaction running(QORLifeCycleOperation::REMOVE);
        EXPECT_EQ(unload->Unload(), E_UNEXPECTED);
    }
    {
        const varnholt::DocumentLock lock(document);
        EXPECT_EQ(unload->Unload(), E_FAIL);
    }
    EXPECT_EQ(unload->Unload(), S_OK);
    EXPECT_EQ(unload->Unload(), S_FALSE);
}

TEST_F(Document, KeepsItsLockWhereverTheLockIsMoved)
{
    QORDocument* first = Make("p");
    QORDocument* second = Make("p");
    std::vector<varnholt::DocumentLock> locks;
    for (int i = 0; i < 20; ++i)  // the vector moves its locks as it grows
        locks.emplace_back(i % 2 ? second : first);
    // Even positions lock the first document and odd ones the second, ten each. A move that also
    // took a lock, or dropped one, would change these counts.
    EXPECT_EQ(first->IsLocked(), 10);
    EXPECT_EQ(second->IsLocked(), 10);

    varnholt::DocumentLock kept = std::move(locks.front());
    // The moved-from lock names no document, so it has nothing to release when it is assigned to
    // or destroyed.
    EXPECT_EQ(locks.front().GetDocument(), nullptr);
    EXPECT_EQ(kept.GetDocument(), first);
    locks.front() = std::move(locks.back());  // the moved-from lock holds nothing, so nothing is dropped here
    EXPECT_EQ(second->IsLocked(), 10);
    kept = std::move(locks[1]);  // drops the lock on the first document, takes one on the second
    EXPECT_EQ(first->IsLocked(), 9);
    varnholt::DocumentLock& same = kept;
    // A move onto itself must not drop the lock that it is about to take over.
    kept = std::move(same);
    EXPECT_EQ(kept.GetDocument(), second);

    // Releases the nine locks left on the first document, at positions 2 to 18, and nine on the
    // second, at position 0 and at 3 to 17. Only kept remains, on the second.
    locks.clear();
    EXPECT_EQ(first->IsLocked(), 0);
    EXPECT_EQ(second->IsLocked(), 1);
    EXPECT_EQ(QORIUnload_var(second)->Unload(), E_FAIL);  // the one lock left still keeps it
    EXPECT_EQ(QORIUnload_var(first)->Unload(), S_OK);
}

using Untie = SessionTest;

TEST_F(Untie, LetsGoOfTheLinksOnTheDocumentAndGivesBackItsLock)
{
    QORDocument& target = NewDocument();
    QORDocument& source = NewDocument();
    Feature& anchor = AddFeature(target, "anchor");
    const QORIUnload_var unload = &target;
    // Nothing points to the document yet, and untying it succeeds all the same.
    EXPECT_EQ(unload->UntieDocument(), S_OK);

    Feature& pointing = AddFeature(source, "source");
    ASSERT_EQ(pointing.SetLink("target", &anchor), S_OK);
    ASSERT_TRUE(target.IsPointedBy(&source));
    // Taken so that the count can be checked afterwards: the release below returns 0 only if
    // untying has given back every lock it took and left this one alone.
    target.AddRefForLock();
    EXPECT_EQ(unload->UntieDocument(), S_OK);
    EXPECT_TRUE(target.IsPointedBy()->IsEmpty());
    EXPECT_EQ(target.ReleaseForLock(false), 0);

    // The link itself was kept and only its binding undone. Following it finds the same anchor and
    // enters the source among those that point to the target again.
    EXPECT_EQ(Follow(pointing, "target"), &anchor);  // the link binds again when it is followed
    EXPECT_TRUE(target.IsPointedBy(&source));
}

// The undo engine reads its debugging switches once per process, so the test runs in a fresh one, where the switch is
// set before the session starts.
struct DocumentUnderUndoDebugging : PlainSessionTest {
    DocumentUnderUndoDebugging()
    {
        // The constructor runs before SetUp starts the session. The fixture is built in the parent
        // process too, which must stay without the switch.
        if (IsTheFreshProcess())
            setenv("SessionUndoRunningDebugWarning", "1", 1);
    }
};

TEST_F(DocumentUnderUndoDebugging, RegistersOthersForUndoOnlyWithoutSessionUndo)
{
    // While session undo runs, AddDocForUndo only logs a warning and registers nothing. With it
    // off, other is given twice and the document itself once, and the list ends with one entry: a
    // repeat and the document itself are left out. The switch is set back before the session ends.
    EXPECT_IN_A_FRESH_PROCESS({
        QORDocument* document = Make("p");
        QORDocument* other = Make("q");
        const LogCapture log;
        document->AddDocForUndo(other);
        EXPECT_TRUE(log.Contains("171"));
        EXPECT_TRUE(document->GetDocsForUndo().empty());

        QORSessionUndoRunning = 0;
        for (QORDocument* added : {other, other, document})
            document->AddDocForUndo(added);
        EXPECT_EQ(document->GetDocsForUndo().size(), 1u);
        other->AddDocForUndo(document);
        QORSessionUndoRunning = 1;
    });
}

TEST_F(Document, TracesItsLife)
{
    const TemporaryFolder folder;
    QORFepXmlTraces::StartTrace(folder.Path());
    QORDocument& document = *Make("/dir/p.T");
    EXPECT_EQ(QORLockDocument(document), S_OK);
    // This is the last lock, so the document goes with it. That is why the removal appears in the
    // trace before the line for the unlocking.
    EXPECT_EQ(QORUnLockDocument(document), S_OK);
    // The session is ended before the file is read, so that the closing tag is there to be found.
    QORSession::Delete_Session(kName);

    const std::string trace = ReadFile(folder.Path("Traces.xml"));
    std::size_t position = 0;
    for (const char* text : {"FullName=\"/dir/p.T\"", "has been created", "has been locked 1", "has been removed",
                             "has been unlocked 0", "</Traces>"}) {
        // Each search starts where the former text was found, so the texts have to appear in this
        // order.
        position = trace.find(text, position);
        ASSERT_NE(position, std::string::npos) << text << " in " << trace;
    }
}

// Each lock and unlock is told to the session's listeners in the development stage only, and traced with the count
// that it leaves while the traces run, whichever of the two is on; an unlock of an unlocked document tells nothing.
TEST_F(Document, TellsEachChangeOfItsLockCountInTheDevelopmentStageAndTracesItWhileTracesRun)
{
    for (const bool development : {false, true}) {
        for (const bool tracing : {false, true}) {
            SCOPED_TRACE(testing::Message() << "development " << development << ", tracing " << tracing);
            // Set for one combination only and undone at the end of the round, so the four
            // combinations do not affect one another.
            const ScopedDevelopmentStage stage(development);
            const TemporaryFolder folder;
            if (tracing)
                QORFepXmlTraces::StartTrace(folder.Path());
            LifeEventLog log;
            QORDocument& document = *Make("p");
            EXPECT_EQ(document.AddRefForLock(), 1);
            EXPECT_EQ(document.AddRefForLock(), 2);
            EXPECT_EQ(document.ReleaseForLock(false), 1);
            EXPECT_EQ(document.ReleaseForLock(false), 0);
            // The count is already 0 and stays there. This call must leave neither an event nor a
            // line in the trace, which is why four lines are expected for five calls.
            EXPECT_EQ(document.ReleaseForLock(false), 0);
            EXPECT_EQ(log.Take(), development ? (Lines{"Lock p", "Lock p", "Unlock p", "Unlock p"}) : Lines{});
            // Stopped before the file is read, so that all its lines have been written.
            QORFepXmlTraces::StopTrace();

            const std::string trace = tracing ? ReadFile(folder.Path("Traces.xml")) : std::string();
            std::size_t position = 0;
            for (const char* text :
                 {"has been locked 1", "has been locked 2", "has been unlocked 1", "has been unlocked 0"}) {
                position = trace.find(text, position);
                EXPECT_EQ(position != std::string::npos, tracing) << text << " in " << trace;
                // Steps past the match just found. When nothing was found the search returns to
                // the start, since npos is no position to search from.
                position = position == std::string::npos ? 0 : position + 1;
            }
            if (tracing) {
                // Looks for a second "unlocked 0" behind the first, which the extra release would
                // have left.
                EXPECT_EQ(trace.find("has been unlocked 0", trace.find("has been unlocked 0") + 1), std::string::npos);
            }
            // ReleaseForLock(false) lets the count reach zero without removing the document.
            EXPECT_FALSE(document.IsNull());
        }
    }
}

TEST_F(UpdateStamp, IsExchangedAndResetBySaving)
{
    QORDocument* document = Make("p");
    // The 9 is neither of the stamps expected, so the 0 must have been written by the call. The
    // touch takes the stamp from 0 to 1, and the exchange below hands back that 1 and puts 0 in
    // its place.
    std::uint32_t previous = 9;
    EXPECT_EQ(Stamps::TouchUpdateStamp(document, previous), S_OK);
    EXPECT_EQ(previous, 0u);
    EXPECT_EQ(Stamps::SwapUpdateStamp(document, 0, previous), S_OK);
    EXPECT_EQ(previous, 1u);
    // With the stamp back at 0 the document is clean, although it was touched before.
    EXPECT_FALSE(document->Dirty());

    document->SetDirty(true);
    EXPECT_TRUE(document->Dirty());
    document->SetDirty(false);
    EXPECT_FALSE(document->Dirty());

    // 2 is neither answer, so the 1 expected below shows that the call wrote its result.
    unsigned char touched = 2;
    EXPECT_EQ(Stamps::TouchUpdateStamp(document, touched), S_OK);
    EXPECT_EQ(touched, 1);
    EXPECT_EQ(Stamps::DeactivateUpdateStampStorage(document), S_OK);
    // With the storage deactivated the touch is no error: it returns S_FALSE and reports 0 for not
    // touched.
    EXPECT_EQ(Stamps::TouchUpdateStamp(document, touched), S_FALSE);
    EXPECT_EQ(touched, 0);
}

TEST_F(UpdateStamp, RefusesEveryTouchWhileItsDocumentIsBeingRemoved)
{
    QORDocument* document = Make("p");
    QOREventSubscriber listener;
    std::vector<HRESULT> touches;
    std::uint32_t stampWhileGoing = 9;
    listener.AddCallback(session, QORSessionEventsExt::EvtRemoveDocumentNotification(), [&](auto...) {
        unsigned char touched = 2;
        std::uint32_t previous = 0;
        // The type of the second argument chooses between the two forms of TouchUpdateStamp: an
        // octet for whether it touched, a 32-bit number for the former stamp. Both are tried, as
        // is the form without a result.
        touches = {Stamps::TouchNonUndoableUpdateStamp(document), Stamps::TouchUpdateStamp(document, touched),
                   Stamps::TouchUpdateStamp(document, previous)};
        stampWhileGoing = document->GetPrivateData()->GetUpdateStamp();
    });
    // Takes the stamp to 1 before the removal. Finding 1 again during the removal shows that the
    // refused touches have changed nothing.
    EXPECT_EQ(Stamps::TouchNonUndoableUpdateStamp(document), S_OK);

    document->remove();
    EXPECT_EQ(touches, (std::vector<HRESULT>{E_FAIL, E_FAIL, E_FAIL}));
    EXPECT_EQ(stampWhileGoing, 1u);
    EXPECT_EQ(Stamps::TouchNonUndoableUpdateStamp(document), E_FAIL);
    EXPECT_EQ(Stamps::TouchNonUndoableUpdateStamp(nullptr), E_FAIL);
}

TEST_F(UpdateStamp, StandsStillUntilEveryDeactivationIsUndone)
{
    QORDocument* document = Make("p");
    // There is no deactivation to undo yet, so this fails and must not count in advance against
    // the two that follow.
    EXPECT_EQ(Stamps::ActivateUpdateStampStorage(document), E_FAIL);
    EXPECT_EQ(Stamps::DeactivateUpdateStampStorage(document), S_OK);
    EXPECT_EQ(Stamps::DeactivateUpdateStampStorage(document), S_OK);
    // One of the two deactivations is still in force, which S_FALSE reports. The second activation
    // returns S_OK, and only then does a touch work again.
    EXPECT_EQ(Stamps::ActivateUpdateStampStorage(document), S_FALSE);
    EXPECT_EQ(Stamps::TouchNonUndoableUpdateStamp(document), S_FALSE);
    EXPECT_EQ(Stamps::ActivateUpdateStampStorage(document), S_OK);
    EXPECT_EQ(Stamps::TouchNonUndoableUpdateStamp(document), S_OK);

    // An active persistence context holds the stamp still in the same way as a deactivation. It is
    // put back at the end, so that the session does not go on with it.
    EXPECT_EQ(QORTyxSessionPrivateData::GetRef().SetPLMPersistContext(QORPLMActiveContext{1}, nullptr), S_OK);
    EXPECT_EQ(Stamps::TouchNonUndoableUpdateStamp(document), S_FALSE);
    EXPECT_EQ(QORTyxSessionPrivateData::GetRef().SetPLMPersistContext(QORPLMNoPersistAction, nullptr), S_OK);
}

// The older mode is read once per process, so it is set in a fresh one.
TEST_F(UpdateStamp, CannotBeSwitchedOffInTheOlderMode)
{
    // Set in this process and inherited by the fresh one, which reads it there for the first time.
    setenv("GWINPhase1", "", 1);
    // The deactivation is accepted and returns S_OK, but it has no effect: the touch after it
    // returns S_OK, where in the usual mode it would return S_FALSE.
    EXPECT_IN_A_FRESH_PROCESS({
        int on = 0;
        EXPECT_EQ(Stamps::IsOldDocDirtyStatusOn(on), S_OK);
        EXPECT_EQ(on, 1);
        QORDocument* document = Make("p");
        EXPECT_EQ(Stamps::DeactivateUpdateStampStorage(document), S_OK);
        EXPECT_EQ(Stamps::TouchNonUndoableUpdateStamp(document), S_OK);
    });
}

}  // namespace
