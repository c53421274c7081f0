/*
 * Removes documents that point at each other and checks which go, in what order, and what happens
 * when a removal is refused, comes too late or runs out of memory. A removal builds a graph of
 * entities: computing it brings in the documents that point at a root and those that it points at,
 * decides which may go, and committing carries the requests out. The later tests drive the graph,
 * its sorting functions, its entity table and its trace writer directly, with small entity classes
 * in place of documents. Sessions are restarted between rounds so that leftovers of one do not
 * count in the next.
 */
#include "LifeCycleTest.h"
#include "support/Reported.h"
#include "support/Tripwire.h"
#include "support/platform/FailingAllocations.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORIUnload.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/lifecycle/graph/CatalogOrder.h"
#include "varnholt/lifecycle/transactions/QORITyxLifeCycleDelegate.h"
#include "varnholt/lifecycle/transactions/QORTyxLifeCycleRootsBag.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"

#include <algorithm>
#include <functional>
#include <map>
#include <new>
#include <random>
#include <string_view>
#include <vector>

namespace varnholt::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using Document = QORRef<QORDocument>;

class DocumentRemoval : public LifeCycleTest {
protected:
    /// The documents stand for work that the user saved: one that holds unsaved work does not merely follow another.
    static Document Make(const char* name, const char* type = "QORPart")
    {
        QORDocument& document = NewDocument(type);
        document.storageName(name);
        AddFeature(document, "anchor");
        // Marked last, so that the feature added above does not count as unsaved work.
        AsSaved(document);
        return &document;
    }

    static void Link(const Document& from, const Document& to)
    {
        // Each call adds another source feature, so one document can point at several. The target
        // must come from Make, which gives it the anchor.
        ASSERT_EQ(AddFeature(*from, "source").SetLink("target", &GetFeature(*to, "anchor")), S_OK);
        AsSaved(*from);
    }

    // Sets the flags alone and writes no file; a test that needs a real one calls SaveAs.
    static void AsSaved(QORDocument& document)
    {
        document.SetSaveFlag(true);
        document.SetDirty(false);
    }

    // The action runs when the document goes, which may be as late as the restart of the session,
    // so whatever it captures by reference must live until then.
    static void OnRemovalOf(const Document& document, std::function<void()> action)
    {
        AddTripwire(*document, std::move(action));
    }

    // Only validates, so the document is still there afterwards. It must be one that cannot go, as
    // the refusal is checked too; the entity is found because the document was added as a root.
    static LockInfo WhyStays(const Document& document)
    {
        QORLifeCycleGraph graph(REMOVE);
        EXPECT_EQ(S_OK, graph.AddRoot(document.Get()));
        EXPECT_EQ(S_OK, graph.Compute(VALIDATE));
        EXPECT_FALSE(graph.AreAllAuthorized());
        return graph.GetEntity(document.Get(), false)->GetLockInfo();
    }
};

TEST_F(DocumentRemoval, TakesWhatItPointsAtUnlessSomethingElseHoldsThat)
{
    const Document a = Make("a"), b = Make("b"), c = Make("c"), d = Make("d");
    Link(a, b);
    Link(b, c);
    Link(d, c);
    d->AddRefForLock();

    // Removing a takes b, which nothing else points at, but c stays because the locked d points at
    // it too: two documents are left. The lock belongs to d alone, so c itself shows none.
    EXPECT_EQ(QORDocumentServices::Remove(*a), S_OK);
    EXPECT_TRUE(a->IsNull() && b->IsNull());
    EXPECT_EQ(DocumentCount(), 2);
    EXPECT_EQ(WhyStays(c), LockInfo::NoLock);
    EXPECT_EQ(WhyStays(d), LockInfo::AddRef);

    // With false the lock is released without removing the document, so that the editor count can
    // be tried as the next reason to stay.
    d->ReleaseForLock(false);
    d->IncreaseEditorMeter(1);
    EXPECT_EQ(WhyStays(d), LockInfo::Editor);
    d->IncreaseEditorMeter(-1);
    // Removal also goes against the direction of the links: d points at c and nothing holds it any
    // more, so it goes along with c.
    EXPECT_EQ(QORDocumentServices::Remove(*c), S_OK);
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_EQ(m_log.Text(), "");
}

// A part that an assembly points at goes with the assembly once nothing else holds it, but not with the user's unsaved
// work in it: a part that was never saved, or that changed since its save, stays in the session with its features,
// and saves. So does a part that would take along another document with unsaved work, which points at it too.
TEST_F(DocumentRemoval, LeavesInSessionADocumentThatItPointsAtWithUnsavedWork)
{
    enum class Part { New, SavedAndChanged, Saved, SavedAndPointedAtByANewAssembly };
    enum class Removal { Remove, LastUnlock };
    const std::tuple<const char*, Part, bool> kCases[] = {
        {"a new part", Part::New, true},
        {"a part changed since its save", Part::SavedAndChanged, true},
        {"a part as it was saved", Part::Saved, false},
        {"a part as it was saved, that a new assembly points at too", Part::SavedAndPointedAtByANewAssembly, true},
    };
    for (const auto& [description, kind, stays] : kCases) {
        for (const Removal removal : {Removal::Remove, Removal::LastUnlock}) {
            SCOPED_TRACE(testing::Message()
                         << description << (removal == Removal::Remove ? ", removed" : ", unlocked"));
            // A fresh session for each combination, as a part that stayed from the round before
            // would still be there.
            RestartSession();
            QORDocument& part = NewDocument();
            Feature& bolt = AddFeature(part, "bolt", 7);
            if (kind != Part::New)
                SaveAs(part, "part.QORPart");
            if (kind == Part::SavedAndChanged)
                Require(bolt.SetValue(8), "SetValue");
            // The assembly is as unsaved as a new part, but it is the root of the removal, and
            // unsaved work does not keep a root.
            const Document assembly = &NewDocument("QORProduct");
            Require(AddFeature(*assembly, "fits", 1).SetLink("to", &bolt), "SetLink");
            const Document other = kind == Part::SavedAndPointedAtByANewAssembly ? &NewDocument("QORProduct") : nullptr;
            if (other)
                Require(AddFeature(*other, "fits", 1).SetLink("to", &bolt), "SetLink");

            if (removal == Removal::Remove) {
                EXPECT_EQ(QORDocumentServices::Remove(*assembly), S_OK);
            } else {
                assembly->AddRefForLock();
                // Releasing the last lock with true asks for the removal, which is the second way
                // into the same rules.
                assembly->ReleaseForLock(true);
            }
            EXPECT_TRUE(assembly->IsNull());
            EXPECT_EQ(!part.IsNull(), stays);
            EXPECT_FALSE(other && other->IsNull());
            // The second half of the condition keeps the lines below from reading a part that went
            // against expectation; that has been reported just above.
            if (!stays || part.IsNull())
                continue;
            EXPECT_EQ(GetFeature(part, "bolt").GetValue(), kind == Part::SavedAndChanged ? 8 : 7);
            SaveAs(part, "kept.QORPart");
            RestartSession();
            // Reading the value back from the file shows that the part was still whole when it was
            // saved, not merely present.
            EXPECT_EQ(GetFeature(Open("kept.QORPart"), "bolt").GetValue(), kind == Part::SavedAndChanged ? 8 : 7);
        }
    }
    m_log.Clear();
}

TEST_F(DocumentRemoval, ThatIsRefusedSaysWhichDocumentStays)
{
    const Document pointed = Make("pointed"), pointing = Make("pointing");
    Link(pointing, pointed);
    // A lock on either document stops the removal: pointed cannot go without pointing, which
    // points at it. The report names pointed both times, as it is the one whose removal was asked
    // for.
    for (const Document& locked : {pointed, pointing}) {
        ClearIncidents();
        locked->AddRefForLock();
        EXPECT_EQ(QORDocumentServices::Remove(*pointed), E_FAIL);
        EXPECT_EQ(DocumentCount(), 2);
        EXPECT_THAT(Reported(), ElementsAre(AllOf(HasSubstr("\"pointed\""), HasSubstr("stays in the session"))));
        // Released with false, so that both documents are still there for the second pass.
        locked->ReleaseForLock(false);
    }
    m_log.Clear();
}

TEST_F(DocumentRemoval, AGraphWhoseRootsShareAPointedDocumentRemovesItOnce)
{
    const Document a = Make("a"), b = Make("b"), shared = Make("shared");
    Link(a, shared);
    Link(b, shared);

    QORLifeCycleGraph graph(REMOVE);
    ASSERT_EQ(graph.AddRoot(a.Get()), S_OK);
    ASSERT_EQ(graph.AddRoot(b.Get()), S_OK);
    // No Compute comes before, so the commit has to compute the graph itself. The shared document
    // may go because both documents that point at it are in the same graph.
    EXPECT_EQ(graph.Commit(), S_OK);
    EXPECT_TRUE(a->IsNull() && b->IsNull() && shared->IsNull());
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(DocumentRemoval, RootsThatComeTooLateGoWithTheNextGraph)
{
    const Document a = Make("a"), pointed = Make("pointed"), late = Make("late"), unlocked = Make("unlocked");
    Link(a, pointed);
    unlocked->AddRefForLock();
    // This runs in the middle of the commit, when the order of the first graph is already fixed.
    // Both requests must be put off, hence the check that late is still there.
    OnRemovalOf(a, [&] {
        late->remove();
        unlocked->ReleaseForLock(true);
        EXPECT_FALSE(late->IsNull());
    });

    const ScopedLifeCycleTransaction transaction(REMOVE);
    EXPECT_EQ(transaction->AddRootEntity(a.Get()), S_OK);
    EXPECT_EQ(transaction->AddRootEntity(a.Get()), S_FALSE);
    EXPECT_EQ(transaction->AddRootEntity(unlocked.Get()), S_OK);
    // A null entity and an object of no known kind are refused with different results, and neither
    // spoils the transaction.
    EXPECT_EQ(transaction->AddRootEntity(nullptr), E_UNEXPECTED);
    EXPECT_EQ(transaction->AddRootEntity(QORMakeRef<QORBaseUnknown>().Get()), E_INVALIDARG);
    EXPECT_EQ(transaction->Compute(VALIDATE), S_OK);
    // The lock on unlocked still holds at this point; it is released during the commit, by the
    // action above.
    EXPECT_FALSE(transaction->AreAllAuthorized());
    EXPECT_EQ(transaction->AddRootEntity(pointed.Get()), S_OK);  // and the first graph takes it all the same
    // A second transaction while one is open ends the process with an assertion. The death test
    // runs it in a child process, so the open transaction here is not touched.
    EXPECT_DEATH(QORLifeCycleTransaction::Create(REMOVE), "AssertionFailed:!_CurrentTransaction");

    EXPECT_EQ(transaction->Commit(), S_OK);
    // Both graphs have run by now: the first took a and pointed, the next one late and unlocked.
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(DocumentRemoval, CatalogsGoLastAndPointingOnesFirst)
{
    const Document base = Make("base", "feat"), derived = Make("derived", "feat"), part = Make("part");
    for (const Document& catalog : {base, derived})
        catalog->GetPrivateData()->Set(QORDocumentPrivateData::Flag::Catalog);
    // The chain is part to derived to base, and base alone is asked to go. It brings in the two
    // others, which must be gone before it.
    Link(derived, base);
    Link(part, derived);

    const std::string trace =
        TraceOf([&] { EXPECT_EQ(S_OK, QORLifeCycleTransaction::ExecuteTransaction(base.Get(), REMOVE)); });
    // The part is no catalog and goes first; of the two catalogs, derived points at base and so
    // precedes it. Base is the root and comes last.
    EXPECT_THAT(
        RequestsIn(trace),
        ElementsAre(
            AllOf(HasSubstr("Rank[0] tag[2] Root[N] Request[Remove]=[Y] Local[Y] Lock[Forced] Null[N] Document[0x"),
                  HasSubstr("part<")),
            AllOf(HasSubstr("Rank[1]"), HasSubstr(">derived<")),
            AllOf(HasSubstr("Root[Y]"), HasSubstr(" Catalog[0x"), HasSubstr(">base<"))));
    EXPECT_THAT(trace,
                testing::StartsWith("title\r\n\r\n\n\n Comments        : >*** AFTER COMPUTE GRAPH OPERATION (FULL)"));
    EXPECT_THAT(trace, HasSubstr("   + Prereq[2] "));
}

// The stage is production, as in the field: the checks are not left to the development stage.
TEST_F(DocumentRemoval, EachCommitTellsOfADocumentThatPointsAtOneAlreadyGoneBeforeAndAfter)
{
    const Document pointing = Make("pointing"), gone = Make("gone"), other = Make("other");
    ASSERT_FALSE(QORTyxAreDevelopmentChecksActive());
    // The link is made while the target still counts as present; the flag is set afterwards.
    pointing->GetDocumentProperty(true)->CreateDocumentLinkRelation(gone.Get(), false);
    // Marked gone past the life cycle, which would have taken the pointing document's link to it.
    gone->GetPrivateData()->Set(QORDocumentPrivateData::Flag::Removed);
    ASSERT_TRUE(gone->IsNull());

    // The removed document has nothing to do with the broken link, so the check must look beyond
    // the documents of the graph. It runs twice, before and after the commit, hence two messages.
    EXPECT_EQ(QORDocumentServices::Remove(*other), S_OK);
    EXPECT_EQ(m_log.Text(),
              "varnholt abend: Before commit of the Life Cycle Graph, a document is pointing an already deleted "
              "document.\n"
              "varnholt abend: After commit of the Life Cycle Graph, a document is pointing an already deleted "
              "document.\n");
    gone->GetPrivateData()->Set(QORDocumentPrivateData::Flag::Removed, false);
}

TEST_F(DocumentRemoval, AnUnloadLeavesThePointingDocument)
{
    const Document pointing = Make("pointing"), pointed = Make("pointed");
    SaveAs(*pointed, "pointed.QORPart");
    Link(pointing, pointed);
    // A removal of pointed would take pointing along, as with c and d in the first test; an unload
    // takes the one document.
    EXPECT_EQ(QORIUnload_var(pointed)->Unload(), S_OK);
    EXPECT_TRUE(pointed->IsNull());
    EXPECT_FALSE(pointing->IsNull());
}

TEST_F(DocumentRemoval, TheEndOfTheSessionTakesEvenLockedDocuments)
{
    bool removed = false;
    {
        // The references die with this block, so that the restart meets the documents without a
        // holder other than the lock. The flag is declared outside, as the action writes to it
        // after the block has ended.
        const Document a = Make("a"), b = Make("b");
        Link(a, b);
        Link(b, a);
        a->AddRefForLock();
        OnRemovalOf(a, [&] { removed = true; });
    }
    RestartSession();
    EXPECT_TRUE(removed);
}

// Links die with the document that holds them, so that the documents that they point at need not unbind them first.
TEST_F(DocumentRemoval, TheEndOfTheSessionRemovesEachDocumentBeforeThoseThatItPointsAt)
{
    struct Shape {
        std::vector<const char*> made;  // in this order
        std::vector<std::pair<const char*, const char*>> links;
        std::vector<std::string> removed;
    };
    // Documents are taken in the order they were made, but each waits for those that point at it.
    // With x, c, b, a made and a and b pointing at c, x goes first, then c has to wait for a and
    // b, which gives x, a, b, c. In the cycle of a and b, a waits for b, whose own wait for a is
    // cut, so b goes before a.
    const Shape shapes[] = {
        {{"part1", "part2", "assembly"},
         {{"assembly", "part1"}, {"assembly", "part2"}},
         {"assembly", "part1", "part2"}},
        {{"c", "b", "a"}, {{"a", "b"}, {"b", "c"}}, {"a", "b", "c"}},
        {{"a", "b", "c"}, {{"a", "b"}, {"b", "c"}}, {"a", "b", "c"}},
        {{"x", "c", "b", "a"}, {{"a", "c"}, {"b", "c"}}, {"x", "a", "b", "c"}},
        {{"a", "b", "c"}, {{"a", "b"}, {"b", "a"}}, {"b", "a", "c"}},  // a cycle is cut where it closes
    };
    for (const Shape& shape : shapes) {
        // Declared outside the block below, since the actions append to it during the restart,
        // after the map of documents is gone.
        std::vector<std::string> removed;
        {
            std::map<std::string, Document> documents;
            for (const char* name : shape.made) {
                documents[name] = Make(name);
                OnRemovalOf(documents[name], [&removed, name] { removed.emplace_back(name); });
            }
            for (const auto& [from, to] : shape.links)
                Link(documents[from], documents[to]);
        }
        RestartSession();
        EXPECT_EQ(removed, shape.removed) << shape.made.front() << " first";
    }
}

/// What the trace of a graph shows of each document, section by section, one letter for each document: the graph's
/// entities (G), those computed (C), each computed one (E) with its prerequisites (P) and what its going lets go (Q),
/// those that go (A), and the requests in the order carried out (R).
std::string OrdersIn(const std::string& trace)
{
    constexpr std::pair<const char*, char> kSections[] = {
        {"##Graph##", 'G'},      {"##Computed##", 'C'}, {"   + Prereq[", 'P'}, {"   + Propag[", 'Q'},
        {"##Authorized##", 'A'}, {"##DoRemove##", 'R'}, {" tag[", 'E'}};
    std::string orders;
    char last = 0;
    for (std::size_t at = 0, end; at < trace.size(); at = end + 1) {
        // A last line without a line break ends at the end of the text.
        end = std::min(trace.find('\n', at), trace.size());
        const std::string line = trace.substr(at, end - at);
        // The name stands between the last " >" and the closing "<" of the line. For a line that
        // ends in " >a<" the search stops four characters before the end, and cutting three of
        // them leaves a. Lines without such an ending are skipped.
        const std::size_t name = line.rfind(" >");
        if (name == std::string::npos || line.back() != '<')
            continue;
        const auto section = std::ranges::find_if(kSections, [&](const auto& s) { return line.starts_with(s.first); });
        if (section == std::end(kSections))
            continue;
        // The letter is written only when the section changes, so two prerequisites in a row give
        // P:ab and not P:a P:b.
        if (section->second != last)
            orders += (orders.empty() ? "" : " ") + std::string(1, last = section->second) + ":";
        orders += line.substr(name + 2, line.size() - name - 3);
    }
    return orders;
}

// Whatever documents the roots bring in, and whenever their entities are made, a forced removal keeps the same orders:
// of its entities, of what it computes, of the requisites of each, and of the requests, traced or not. No roots stand
// for the end of the session, which takes every document.
TEST_F(DocumentRemoval, AForcedRemovalKeepsItsOrdersWhereverItsEntitiesAreMade)
{
    struct Shape {
        const char* roots;
        std::vector<const char*> links;  // "ab": a points at b
        const char* orders;
    };
    // In the first row a points at b and c, and b at c. Computing a lets b and c go (Q:bc); b then
    // has a as its prerequisite, c has both, and the requests run a, b, c. In the second row the
    // root is b, so the graph starts with it, yet a is still removed first because it points at b.
    const Shape shapes[] = {
        {"a", {"ab", "ac", "bc"}, "G:abc E:a Q:bc E:b P:a Q:c E:c P:ab C:abc A:abc R:abc"},
        {"b", {"ab", "bc"}, "G:bac E:b P:a Q:c E:c P:ba E:a Q:b C:bca A:bac R:abc"},
        {"ca", {"ab", "bc", "dc"}, "G:cabd E:c P:bad E:a Q:b E:b P:a Q:c E:d Q:c C:cabd A:cabd R:abdc"},
        {"abcd", {"da", "db", "dc"}, "G:abcd E:a P:d E:b P:d E:c P:d E:d Q:abc C:abcd A:abcd R:dabc"},
        {"cd",
         {"ab", "ba", "bc", "cd"},
         "G:cdba E:c P:ba Q:d E:d P:cba E:b P:ab Q:ac E:a P:ba Q:b C:cdba A:cdba R:abcd"},
        {"", {"ab", "ba", "bc", "dc"}, "G:abcd E:a P:ba Q:b E:b P:ab Q:ac E:c P:bad E:d Q:c C:abcd A:abcd R:badc"},
        {"", {"da", "db", "dc"}, "G:abcd E:a P:d E:b P:d E:c P:d E:d Q:abc C:abcd A:abcd R:dabc"},
    };
    for (const Shape& shape : shapes) {
        std::string removedWhenTraced;
        // The traced round must come first: its order of removal is what the round without a trace
        // is compared with.
        for (const bool traced : {true, false}) {
            std::string removed;
            std::map<char, Document> documents;
            // A string_view, because a loop over the literal itself would also visit its
            // terminating null as a fifth name.
            for (const char name : std::string_view("abcd")) {
                documents[name] = Make(std::string(1, name).c_str());
                OnRemovalOf(documents[name], [&removed, name] { removed += name; });
            }
            for (const char* link : shape.links)
                Link(documents[link[0]], documents[link[1]]);
            const auto remove = [&] {
                // The map is emptied first, so that the end of the session does the removal and
                // not the release of the references here.
                if (!*shape.roots) {
                    documents.clear();
                    RestartSession();
                    return;
                }
                // A failed ASSERT inside leaves this lambda and not the test; the comparison of
                // orders after the call still runs.
                const ScopedLifeCycleTransaction transaction(REMOVE_Forced);
                for (const char* root = shape.roots; *root; ++root)
                    ASSERT_EQ(transaction->AddRootEntity(documents[*root].Get()), S_OK);
                ASSERT_EQ(transaction->Commit(), S_OK);
            };
            if (traced) {
                EXPECT_EQ(OrdersIn(TraceOf(remove)), shape.orders) << shape.roots;
                removedWhenTraced = removed;
            } else {
                remove();
                EXPECT_EQ(removed, removedWhenTraced) << shape.roots;
            }
            documents.clear();
            RestartSession();
        }
    }
}

// Whichever allocation of a computation fails, what the graph listed so far stays sound: it still lists the requisites
// of what it computed, those entities outlive it for their holder, and a removal after it takes every document.
TEST_F(DocumentRemoval, AComputationThatRunsOutOfMemoryLeavesEveryDocumentRemovable)
{
    for (const auto operation : {REMOVE_Forced, REMOVE, UNLOAD}) {
        int rounds = 0;
        // Round n lets the allocation numbered n + 1 fail. The loop ends with the first round in
        // which the computation gets through, so each of its allocations has failed once by then.
        for (bool failed = true; failed; ++rounds) {
            std::map<char, Document> documents;
            for (const char name : std::string_view("abcde"))
                documents[name] = Make(std::string(1, name).c_str());
            for (const char* link : {"ab", "ba", "bc", "dc", "ec", "ea"})
                Link(documents[link[0]], documents[link[1]]);

            // Declared outside the block of the graph: the entities must stay usable through this
            // list after the graph has died.
            QORLifeCycleEntityList held;
            {
                QORLifeCycleGraph graph(operation);
                graph.ReserveRoots(2);
                ASSERT_EQ(graph.AddRoot(documents['c'].Get()), S_OK);
                ASSERT_EQ(graph.AddRoot(documents['a'].Get()), S_OK);
                try {
                    // The failures stop when this object leaves the try block, so the dump and the
                    // checks below can allocate again.
                    const FailingAllocations noMemory(rounds + 1);
                    EXPECT_EQ(S_OK, graph.Compute(FULL));
                    failed = false;
                } catch (const std::bad_alloc&) {
                }
                const std::string trace = TraceOf([&] { graph.Dump("after", true); });
                // The root c went in before the failure, so the graph must list it whatever the
                // computation managed to add.
                EXPECT_THAT(trace, HasSubstr(" >c<\n")) << rounds;
                EXPECT_EQ(S_OK, graph.ListInProgressEntities(held));
            }
            for (const auto& entity : held)
                EXPECT_THAT(entity->ToUnicodeString().ToStdString(), HasSubstr(" Document[0x")) << rounds;
            // The old entities are dropped before a new transaction makes its own for the same
            // documents.
            held.RemoveAll();

            const ScopedLifeCycleTransaction transaction(REMOVE_Forced);
            for (const auto& [name, document] : documents)
                ASSERT_EQ(transaction->AddRootEntity(document.Get()), S_OK);
            ASSERT_EQ(transaction->Commit(), S_OK);
            EXPECT_EQ(DocumentCount(), 0) << static_cast<int>(operation) << " " << rounds;
        }
        // At least ten failures before the first success; fewer would mean that the failing
        // allocations hardly touched the computation.
        EXPECT_GT(rounds, 10) << static_cast<int>(operation);
    }
}

TEST_F(DocumentRemoval, AFileLegacyBagHoldsADocumentUntilItsLastDelegateLeaves)
{
    struct Delegate : QORITyxLifeCycleDelegate {
        explicit Delegate(Document standsFor)
            : document(std::move(standsFor))
        {
        }
        HRESULT GetEntity(QORBaseUnknown*& entity) override
        {
            // The caller receives a reference of its own and has to release it.
            entity = QORAddRefed(document.Get());
            return S_OK;
        }
        Document document;
    };
    const Document a = Make("a"), b = Make("b");
    // Two delegates for one document: the bag counts them apart although they lead to the same
    // root.
    const auto first = QORMakeRef<Delegate>(a), second = QORMakeRef<Delegate>(a);
    {
        QORTyxFileLegacyLifeCycleRootsBag bag;
        EXPECT_EQ(bag.InsertRoot(first.Get()), S_OK);
        // S_FALSE tells that the document was already held, yet the second delegate is recorded.
        // That is why a stays when the first one leaves, and why taking the first one out again
        // fails.
        EXPECT_EQ(bag.InsertRoot(second.Get()), S_FALSE);
        EXPECT_EQ(bag.InsertRoot(QORMakeRef<Delegate>(b).Get()), S_OK);
        EXPECT_EQ(bag.RemoveRoot(first.Get()), S_OK);
        EXPECT_EQ(bag.RemoveRoot(first.Get()), E_FAIL);
        EXPECT_EQ(WhyStays(a), LockInfo::AddRef);
        EXPECT_EQ(bag.RemoveRoot(second.Get()), S_OK);
        EXPECT_TRUE(a->IsNull() && !b->IsNull());
    }
    // The bag still held b when its block ended, and its destructor let the document go.
    EXPECT_TRUE(b->IsNull());
}

TEST_F(DocumentRemoval, InRandomGraphsNothingThatALockReachesGoes)
{
    constexpr std::size_t kCount = 8;
    // A fixed seed, so that a failing round comes back in the next run.
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        std::vector<Document> documents;
        std::vector<std::pair<std::size_t, std::size_t>> links;
        std::vector<bool> held(kCount), isRoot(kCount);
        for (std::size_t i = 0; i < kCount; ++i) {
            documents.push_back(Make(("d" + std::to_string(i)).c_str()));
            if ((held[i] = random() % 6 == 0))
                documents[i]->AddRefForLock();
        }
        while (links.size() < kCount) {
            // A document may be linked to itself, and the same pair may come twice; the removal
            // has to cope with both.
            const auto& [from, to] = links.emplace_back(random() % kCount, random() % kCount);
            Link(documents[from], documents[to]);
        }
        // Spreads the locks along the links: what a held document points at is held too. A pass
        // carries a lock at least one link further, and a way through eight documents has at most
        // seven links, so eight passes reach the end.
        for (std::size_t pass = 0; pass < kCount; ++pass) {
            for (const auto& [from, to] : links)
                held[to] = held[to] || held[from];
        }

        {
            const ScopedLifeCycleTransaction transaction(REMOVE);
            for (std::size_t i = 0; i < kCount; ++i) {
                if ((isRoot[i] = random() % 3 == 0)) {
                    EXPECT_EQ(S_OK, transaction->AddRootEntity(documents[i].Get()));
                }
            }
            // The commit succeeds even if locked documents are among the roots; it takes those
            // that may go.
            ASSERT_EQ(transaction->Commit(), S_OK);
        }

        // A held document must stay and a root that is not held must go. For the others this says
        // nothing, as they may follow a neighbour or not.
        for (std::size_t i = 0; i < kCount; ++i)
            EXPECT_TRUE(held[i] ? !documents[i]->IsNull() : !isRoot[i] || documents[i]->IsNull()) << round << " " << i;
        // If the target is not held, neither is the source, since locks spread from source to
        // target. Nothing then separates the two, so they go together or stay together. A held
        // target may outlive its source.
        for (const auto& [from, to] : links)
            EXPECT_TRUE(held[to] || documents[from]->IsNull() == documents[to]->IsNull()) << round;
        documents.clear();
        RestartSession();
    }
}

/// Has the one before it as its prerequisite.
class ChainLink : public QORLifeCycleEntity {
public:
    ChainLink(QORLifeCycleGraph& graph, QORLifeCycleEntity* before)
        : QORLifeCycleEntity(graph)
        , m_before(before)
    {
    }

    Type GetType() const override { return Type::Catalog; }
    bool IsNull() const override { return false; }
    // A lock makes this one link refuse; that the others refuse too has to come from the graph,
    // through their prerequisites.
    RequestStatus GetLocalStatus() override { return locked ? NotAuthorized : Authorized; }
    HRESULT PrepareRequest() override { return S_OK; }

    bool locked = false;

private:
    const void* GetObjectPtr() const override { return this; }
    void ListPrerequisites(Request, QORLifeCycleListRoom& list) override
    {
        // The first link of a chain has none before it.
        if (m_before)
            list.push_back(m_before);
    }
    void ListPostrequisites(Request, QORLifeCycleListRoom&) override {}
    HRESULT DoRemove() override { return S_OK; }
    HRESULT DoUnload() override { return S_OK; }

    QORLifeCycleEntity* m_before;
};

TEST_F(DocumentRemoval, AGraphHasOneClipboardEntityAndTellsOfModificationsOnlyWhenAskedTo)
{
    const Document first = Make("first");
    const Document second = Make("second");
    QORLifeCycleGraph graph(REMOVE);
    ASSERT_EQ(graph.AddRoot(first.Get()), S_OK);
    // The call serves the clipboard alone and gives nothing for another type, even for a document
    // that is in the graph.
    EXPECT_EQ(graph.GetClipboardEntity(QORLifeCycleEntity::Type::Document, first.Get()), nullptr);
    QORLifeCycleEntity* const clipboard = graph.GetClipboardEntity(QORLifeCycleEntity::Type::Clipboard, first.Get());
    ASSERT_NE(clipboard, nullptr);
    EXPECT_EQ(clipboard->GetType(), QORLifeCycleEntity::Type::Clipboard);
    // The object passed in does not matter once the entity exists: a second document leads to the
    // same one.
    EXPECT_EQ(graph.GetClipboardEntity(QORLifeCycleEntity::Type::Clipboard, second.Get()), clipboard);
    // A caller may dump the graph before it is computed.
    const std::string trace = TraceOf([&] { graph.Dump("asked by a caller", false); });
    EXPECT_THAT(trace, HasSubstr("\n\n Comments        : >asked by a caller<\n Graph number    : ["));
    EXPECT_THAT(trace, HasSubstr("\n Clipboard flush : [No]\n All Authorized  : [Yes]\n"));

    ASSERT_EQ(graph.Compute(VALIDATE), S_OK);
    // Starts at true, so that a refusal which writes false would be noticed.
    bool modified = true;
    EXPECT_EQ(graph.IsThereAModifiedComponent(modified), E_FAIL);
    EXPECT_TRUE(modified) << "a refusal leaves the answer of the caller alone";
}

// The clipboard stands for no object of its own: the clipboard entities of two graphs are one and the same entity.
TEST_F(DocumentRemoval, AnyTwoClipboardEntitiesAreEqual)
{
    const Document first = Make("first");
    const Document second = Make("second");
    QORLifeCycleGraph one(REMOVE);
    QORLifeCycleGraph other(REMOVE);
    ASSERT_EQ(one.AddRoot(first.Get()), S_OK);
    QORLifeCycleEntity* const clipboard = one.GetClipboardEntity(QORLifeCycleEntity::Type::Clipboard, first.Get());
    QORLifeCycleEntity* const another = other.GetClipboardEntity(QORLifeCycleEntity::Type::Clipboard, second.Get());
    ASSERT_TRUE(clipboard && another);
    EXPECT_EQ(clipboard->Cmp(*another), 0);
    EXPECT_EQ(another->Cmp(*clipboard), 0);
    // Made with the same document in hand, and still different from the entity of that document.
    EXPECT_NE(clipboard->Cmp(*one.GetEntity(first.Get(), false)), 0);
}

TEST(LifeCycleGraph, WalksChainsOfAnyDepthOnce)
{
    // Deep enough that a walk which calls itself for each link would be likely to exhaust the
    // stack.
    constexpr int kDepth = 100'000;
    for (const auto& [operation, locked] : {std::pair(REMOVE, false), {REMOVE, true}, {REMOVE_Forced, true}}) {
        QORLifeCycleGraph graph(operation);
        QORLifeCycleEntityHT chain(QORLifeCycleEntityHT::LifeMngt::PurgeLists);
        // The table counts from 1, so in step i chain[i] is the link inserted just before. The
        // reference made here dies with the statement, and the table keeps the entity alive.
        for (int i = 0; i < kDepth; ++i)
            chain.InsertEntity(QORMakeRef<ChainLink>(graph, i ? &chain[i] : nullptr).Get());
        // Locks the far end of the chain, on which the 99,999 other links depend, directly or not.
        static_cast<ChainLink&>(chain[1]).locked = locked;

        QORLifeCycleEntityList farthestFirst;
        // The last link comes first, so that the first root already leads through the whole chain.
        // The later ones have been reached by then and need no walk of their own.
        for (int i = kDepth; i >= 1; --i) {
            EXPECT_EQ(S_OK, graph.InsertRoot(&chain[i]));
            farthestFirst.Append(&chain[i]);
        }
        EXPECT_EQ(S_OK, graph.Compute(FULL));
        // The single lock denies the whole graph under REMOVE, while REMOVE_Forced goes over it.
        EXPECT_EQ(graph.AreAllAuthorized(), operation == REMOVE_Forced || !locked);

        QORLifeCycleEntityList sorted;
        SortCatalogs(farthestFirst, sorted);
        // Sorting must turn the list round completely, back to the order of insertion.
        EXPECT_TRUE(sorted == chain.Entities());
    }
}

/// A catalog that must go after the entities that it is given.
class After : public QORLifeCycleEntity {
public:
    explicit After(QORLifeCycleGraph& graph)
        : QORLifeCycleEntity(graph)
    {
    }

    Type GetType() const override { return Type::Catalog; }
    bool IsNull() const override { return false; }
    RequestStatus GetLocalStatus() override { return Authorized; }
    HRESULT PrepareRequest() override { return S_OK; }

    // Plain pointers that own nothing, since entities may follow each other in a cycle; the test
    // keeps the entities alive.
    std::vector<QORLifeCycleEntity*> before;

private:
    const void* GetObjectPtr() const override { return this; }
    void ListPrerequisites(Request, QORLifeCycleListRoom& list) override
    {
        list.insert(list.end(), before.begin(), before.end());
    }
    void ListPostrequisites(Request, QORLifeCycleListRoom&) override {}
    HRESULT DoRemove() override { return S_OK; }
    HRESULT DoUnload() override { return S_OK; }
};

// Each entity comes after those of the list that it must follow, visited in the order of the list and of its
// prerequisites; a cycle is cut where it closes, an entity listed twice comes twice, each time after its prerequisites,
// and the first of the two is the one that others follow.
TEST(LifeCycleGraph, OrdersEntitiesAfterTheirPrerequisitesThroughCyclesAndRepeats)
{
    struct Case {
        const char* list;
        std::vector<const char*> before;  // for a, b, c, d in turn: the letters of the entities that it must follow
        const char* sorted;
    };
    // In the second row a must follow b and c, and both must follow d: the visit of a goes to b
    // and on to d, so d and b come out, then c, then a. In the last row a waits for c, c for b,
    // and b for a, where the cycle is cut: b, c, a, and then the repeated a and b.
    const Case cases[] = {
        {"abcd", {"", "", "", ""}, "abcd"},
        {"abcd", {"bc", "d", "d", ""}, "dbca"},
        {"abc", {"b", "c", "a"}, "cba"},    // a cycle
        {"cab", {"b", "c", "a"}, "bac"},    // the same, entered elsewhere
        {"ab", {"a", "b"}, "ab"},           // each its own prerequisite
        {"aba", {"b", "", ""}, "baa"},      // a listed twice
        {"bab", {"b", "", ""}, "bab"},      // b listed twice, once before and once after a
        {"abc", {"ccb", "c", ""}, "cba"},   // a prerequisite given twice
        {"ab", {"d", "dc", "", ""}, "ab"},  // prerequisites outside the list
        {"dcba", {"", "a", "b", "ac"}, "abcd"},
        {"abcab", {"c", "a", "b", "", ""}, "bcaab"},
    };
    // Both functions must give the same order on these entities, so the cases serve for either.
    const auto sorters = {&SortCatalogs, &SortPointingFirst};
    for (const Case& test : cases) {
        for (const auto sort : sorters) {
            QORLifeCycleGraph graph(REMOVE_Forced);
            QORLifeCycleEntityHT entities(QORLifeCycleEntityHT::LifeMngt::PurgeLists);
            std::vector<QORRef<After>> letters;
            // All entities are made before any is connected, as an entity may have to follow one
            // of a later letter.
            for (std::size_t i = 0; i < test.before.size(); ++i) {
                letters.push_back(QORMakeRef<After>(graph));
                entities.InsertEntity(letters.back().Get());
            }
            for (std::size_t i = 0; i < test.before.size(); ++i) {
                for (const char* letter = test.before[i]; *letter; ++letter)
                    letters[i]->before.push_back(letters[static_cast<std::size_t>(*letter - 'a')].Get());
            }
            QORLifeCycleEntityList list;
            for (const char* letter = test.list; *letter; ++letter)
                list.Append(letters[static_cast<std::size_t>(*letter - 'a')].Get());

            QORLifeCycleEntityList sorted;
            sort(list, sorted);
            std::string order;
            for (const auto& entity : sorted) {
                // Turns the entity back into its letter through its position: the third one made
                // is c.
                const auto found = std::ranges::find(letters, entity.Get(), &QORRef<After>::Get);
                order += static_cast<char>('a' + (found - letters.begin()));
            }
            EXPECT_EQ(order, test.sorted) << test.list << (sort == &SortCatalogs ? " as catalogs" : " as documents");
        }
    }
}

/// An entity that stands for whatever object it is given, so that two of them over one object are equal.
class Stand : public QORLifeCycleEntity {
public:
    Stand(QORLifeCycleGraph& graph, const void* object)
        : QORLifeCycleEntity(graph)
        , m_object(object)
    {
    }

    Type GetType() const override { return Type::Catalog; }
    bool IsNull() const override { return false; }
    RequestStatus GetLocalStatus() override { return Authorized; }
    HRESULT PrepareRequest() override { return S_OK; }

private:
    // Comparison and search go by this address and not by the address of the entity, which is what
    // lets the tests below make equal twins.
    const void* GetObjectPtr() const override { return m_object; }
    void ListPrerequisites(Request, QORLifeCycleListRoom&) override {}
    void ListPostrequisites(Request, QORLifeCycleListRoom&) override {}
    HRESULT DoRemove() override { return S_OK; }
    HRESULT DoUnload() override { return S_OK; }

    const void* m_object;
};

// The second round makes room for all entities once half of them are in, the third before the first comes.
TEST(LifeCycleEntityTable, KeepsTheFirstOfEqualEntitiesInInsertionOrderAsItGrowsAndAfterAPurge)
{
    QORLifeCycleGraph graph(REMOVE);
    QORLifeCycleEntityHT table;
    std::vector<int> objects(5000);  // neighbouring addresses, whose hashes differ in their low bits alone
    std::vector<QORRef<QORLifeCycleEntity>> firsts;
    // The first value is not reached, because the size tested before an insertion is at most 4999,
    // so in that round the table grows by itself.
    for (const std::size_t reservedAt : {objects.size(), objects.size() / 2, std::size_t{0}}) {
        firsts.clear();
        for (int& object : objects) {
            if (firsts.size() == reservedAt)
                table.Reserve(objects.size());
            firsts.push_back(QORMakeRef<Stand>(graph, &object));
            ASSERT_TRUE(table.InsertEntity(firsts.back().Get()));
        }
        for (std::size_t i = 0; i < objects.size(); i += 7) {
            // The twin is a different entity over the same object. It is refused like the entity
            // itself, and a search with it finds the one that came first.
            const QORRef<QORLifeCycleEntity> twin = QORMakeRef<Stand>(graph, &objects[i]);
            EXPECT_FALSE(table.InsertEntity(twin.Get()));
            EXPECT_FALSE(table.InsertEntity(firsts[i].Get()));
            EXPECT_EQ(table.SearchEntity(*twin), firsts[i].Get());
        }
        ASSERT_EQ(table.Size(), static_cast<int>(objects.size()));
        for (std::size_t i = 0; i < objects.size(); ++i)
            ASSERT_EQ(&table[static_cast<int>(i) + 1], firsts[i].Get());

        // Lies outside the vector, so its address cannot equal that of an object in the table.
        int stranger = 0;
        EXPECT_EQ(table.SearchEntity(*QORMakeRef<Stand>(graph, &stranger)), nullptr);
        // The next round uses the same table and clears firsts, so the table must have forgotten
        // these entities by then.
        table.Purge();
        EXPECT_EQ(table.Size(), 0);
        EXPECT_EQ(table.SearchEntity(*firsts.front()), nullptr);
    }
}

TEST(LifeCycleEntityTable, AnInsertionThatRunsOutOfMemoryLeavesTheTableAsItWas)
{
    QORLifeCycleGraph graph(REMOVE);
    QORLifeCycleEntityHT table;
    std::vector<int> objects(100);
    std::vector<QORRef<QORLifeCycleEntity>> inserted;
    int failures = 0;
    for (int& object : objects) {
        // Made before the allocations start to fail, so that a failure can come from the insertion
        // alone.
        QORRef<QORLifeCycleEntity> entity = QORMakeRef<Stand>(graph, &object);
        try {
            const FailingAllocations noMemory(1);  // the index or the list may need more room for this one
            ASSERT_TRUE(table.InsertEntity(entity.Get()));
        } catch (const std::bad_alloc&) {
            ++failures;
            ASSERT_EQ(table.Size(), static_cast<int>(inserted.size()));
            // The entity goes, as its maker lets go of it; nothing of the table may still know it.
            entity = QORMakeRef<Stand>(graph, &object);
            // The new entity stands for the same object, so the search would come upon a leftover
            // of the failed insertion in the index if there were one.
            ASSERT_EQ(table.SearchEntity(*entity), nullptr);
            ASSERT_TRUE(table.InsertEntity(entity.Get()));
        }
        inserted.push_back(entity);
    }
    // Without a single failure the test would have shown nothing about running out of memory.
    EXPECT_GT(failures, 0);
    ASSERT_EQ(table.Size(), static_cast<int>(objects.size()));
    // The failed attempts must leave no gap and no double entry: positions and searches agree with
    // the order of insertion.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(&table[static_cast<int>(i) + 1], inserted[i].Get());
        EXPECT_EQ(table.SearchEntity(*QORMakeRef<Stand>(graph, &objects[i])), inserted[i].Get());
    }
}

TEST(LifeCycleTrace, FallsBackToTheTemporaryFolderAndCutsLongTexts)
{
    const TemporaryFolder folder;
    setenv("QORTemp", folder.Path().c_str(), 1);
    // The folder named missing does not exist, so the file cannot be created there and the one in
    // QORTemp is used instead.
    QORLifeCycleTraceManager manager(folder.Path() + "/missing/trace.txt", "T");
    // Before the activation a text is dropped with S_FALSE; the whole content compared at the end
    // shows no sign of it.
    EXPECT_EQ(manager.AppendTrace("inactive"), S_FALSE);
    QORLifeCycleTraceManager::ActivateTraces();
    EXPECT_EQ(manager.AppendTraceAndNewLine("%s", std::string(3000, 'x').c_str()), S_OK);
    // Of the 3000 characters 2047 are kept. The line break comes after the cut, so a long text
    // still ends its line.
    EXPECT_EQ(ReadWholeFile(folder.Path() + "/LifeCycleTrace.txt"), "T\r\n\r\n" + std::string(2047, 'x') + "\r\n");
}

}  // namespace
}  // namespace varnholt::test
