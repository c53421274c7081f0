/*
 * Follows a link through creation, bind, synchronisation, reroute, garbage, restore, unload and
 * removal, and checks what each step does to its source, to the counts on its symbol and to the
 * pointing objects that its target knows. A RecordingSource notes what it is told, and TakeNotices
 * hands over the notes and empties them, so the place of that call decides what the next check
 * sees. After a reopen, links are found again by id through Attach, and links or features from
 * before it are gone. Several tests lock the part, because an unlocked document leaves the session
 * with the last link to it.
 */
#include "LinkTest.h"
#include "varnholt/document/object/QORIUnload.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/host/modeler/Identifiers.h"
#include "varnholt/links/objects/QORTyxBundle.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/naming/link_table/QORDocumentEntity.h"
#include "varnholt/naming/link_table/QORLinkTableServices.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/services/QORTyxFilterOnInverseLink.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace varnholt::test {
namespace {

using LinkLifeTest = LinkTest;
using LifeCycleState = QORTyxLink::LifeCycleState;

/// Of all links, and of the bound ones.
std::pair<int, int> CountsOf(const QORSymbolProperty& symbol)
{
    return {symbol.GetCount(QORLinkCountKind::Persistent), symbol.GetCount(QORLinkCountKind::Session)};
}

TEST_F(LinkLifeTest, SurvivesTheFile)
{
    RecordingSource& made = Point(NewSource(), m_second);
    // The target is in session, so the link binds as soon as it is made.
    EXPECT_THAT(made.TakeNotices(), ElementsAre("attached", "bind"));
    EXPECT_EQ(made.link->GetId(), 1u);

    SaveAndReopen();
    EXPECT_EQ(made.link, nullptr);
    RecordingSource& read = Attach(1);
    // Asking for the loaded target must open nothing: the answer says that the document is not
    // loaded, and the assembly stays the only one in session.
    EXPECT_EQ(LoadedTargetResult(*read.link), HR_LINKSOLVE_DocumentNotLoaded);
    EXPECT_EQ(DocumentCount(), 1);

    // This call opens the part and binds the link, so the notice of the bind is expected only
    // after it.
    EXPECT_EQ(TargetName(*read.link), "second");
    EXPECT_THAT(read.TakeNotices(), ElementsAre("attached", "bind"));
    EXPECT_EQ(LoadedTargetResult(*read.link), S_OK);
    QORDocument* part = nullptr;
    ASSERT_EQ(QORDocumentServices::GetDocumentInSession(m_folder.Path("part.QORPart"), part), S_OK);
    EXPECT_THAT(PointingAt(&GetFeature(*part, "second")), ElementsAre(m_user));
    EXPECT_THAT(PointingAt(&GetFeature(*part, "first")), IsEmpty());
}

TEST_F(LinkLifeTest, IsSavedAgainWhileItsTargetsFileIsMissing)
{
    Point(NewSource(), m_first);
    SaveAndReopen();
    // The link is still unbound when the file goes away, so its load fails. The save that follows
    // has no target to make a name from and must write the name that the link already has.
    std::filesystem::rename(m_folder.Path("part.QORPart"), m_folder.Path("away"));
    EXPECT_TRUE(IsALinkError(Attach(1).link->LoadTarget()));
    SaveAs(*m_assembly, "copy.QORPart");

    std::filesystem::rename(m_folder.Path("away"), m_folder.Path("part.QORPart"));
    Reopen("copy.QORPart");
    // The part is back in its place, so the link finds its target if the failed load and the
    // second save left its name whole.
    EXPECT_EQ(TargetName(*Attach(1).link), "first");
}

TEST_F(LinkLifeTest, PointsInsideItsOwnDocumentAndAtNestedObjects)
{
    // Link 1 stays within the assembly, and link 2 points at a child of the first feature in the
    // part.
    Point(NewSource(), &AddFeature(*m_assembly, "neighbour"));
    Point(NewSource(), &AddFeature(*m_part, "inner", 0, m_first));
    SaveAndReopen();

    EXPECT_EQ(TargetName(*Attach(1).link), "neighbour");
    // The target of link 1 is in the assembly itself, so no other document is opened. This has to
    // be checked before link 2 is asked, which brings in the part.
    EXPECT_EQ(DocumentCount(), 1);
    EXPECT_EQ(TargetName(*Attach(2).link), "inner");
}

TEST_F(LinkLifeTest, RefusesANullOrDeadTargetAndAMalformedName)
{
    const LogCapture log;
    // Taken while the feature lives, so that after the delete there is a handle to a dead object,
    // which is another case than null.
    const QORILinkableObject_var dead(m_first);
    EXPECT_EQ(S_OK, m_first->Delete());
    RecordingSource& source = NewSource();
    EXPECT_EQ(QORTyxLink::CreateLink(static_cast<QORILinkableObject*>(nullptr), source), E_INVALIDARG);
    EXPECT_EQ(QORTyxLink::CreateLink(dead.Get(), source), E_INVALIDARG);
    EXPECT_EQ(QORTyxLink::CreateLink(_SEQUENCE_octet{1, 2, 3}, source), E_FAIL);
    // A refused creation tells the source nothing, not even that a link was attached.
    EXPECT_THAT(source.TakeNotices(), IsEmpty());
    EXPECT_TRUE(log.Contains("TYXLNKARG01"));
}

TEST_F(LinkLifeTest, IsMadeFromTheNameOfAnother)
{
    _SEQUENCE_octet name;
    // The complete name is enough to find the target again, so a link can be made or rerouted from
    // it without the object at hand.
    ASSERT_EQ(Point(NewSource(), m_second).link->GetCompleteName(name), S_OK);
    RecordingSource& copy = NewSource();
    ASSERT_EQ(QORTyxLink::CreateLink(name, copy), S_OK);
    EXPECT_EQ(TargetName(*copy.link), "second");

    RecordingSource& other = Point(NewSource(), m_first);
    ASSERT_EQ(QORTyxLink::ChangeTarget(*other.link, name), S_OK);
    EXPECT_EQ(TargetName(*other.link), "second");
}

TEST_F(LinkLifeTest, FollowsTheStampOfItsTargetAndUndoesASynchronisation)
{
    host::History history;
    QORTyxLink& link = *Point(NewSource(), m_first).link;
    // A new link has not taken the stamp of its target yet, even though the target is in session;
    // that needs an explicit update.
    EXPECT_EQ(StateOf(link), SynchroState::NotSynchronized);
    ASSERT_EQ(link.UpdateSynchroStamp(), S_OK);
    EXPECT_EQ(StateOf(link), SynchroState::Synchronized);
    // The change gives the target another stamp while the link keeps the one it took, so the two
    // no longer agree.
    EXPECT_EQ(S_OK, m_first->SetValue(5));
    EXPECT_EQ(StateOf(link), SynchroState::NotSynchronized);

    // Only the second update belongs to this step. Undo therefore gives back the stamp of the
    // first update, which the change of value has made out of date, and Redo the current one.
    ASSERT_EQ(history.Begin("synchronise"), S_OK);
    ASSERT_EQ(link.UpdateSynchroStamp(), S_OK);
    ASSERT_EQ(history.Undo(), S_OK);
    EXPECT_EQ(StateOf(link), SynchroState::NotSynchronized);
    ASSERT_EQ(history.Redo(), S_OK);
    EXPECT_EQ(StateOf(link), SynchroState::Synchronized);
}

TEST_F(LinkLifeTest, KeepsItsIdThroughAReroute)
{
    // A document that is not locked leaves the session with the last link to it.
    Feature& elsewhere = AddFeature(NewDocument(), "elsewhere");
    elsewhere.GetDocument()->AddRefForLock();
    m_part->AddRefForLock();
    RecordingSource& source = Point(NewSource(), m_first);
    // Holds the symbol by a reference, so that its counts can still be read when no link is left
    // on it.
    const QORRef<QORSymbolProperty> partSymbol = source.link->GetLinkInterface().GetSymbol();

    Feature* former = m_first;
    // The targets are in turn another feature of the same document, one in another document and
    // one in the document of the link itself.
    for (Feature* target : {m_second, &elsewhere, &AddFeature(*m_assembly, "neighbour")}) {
        // Synchronizes first, so that the state found after the reroute is due to the reroute.
        EXPECT_EQ(source.link->UpdateSynchroStamp(), S_OK);
        source.TakeNotices();
        ASSERT_EQ(QORTyxLink::ChangeTarget(*source.link, QORILinkableObject_var(target).Get()), S_OK);
        EXPECT_THAT(source.TakeNotices(), testing::Contains("reroute"));
        EXPECT_EQ(source.link->GetId(), 1u);
        EXPECT_EQ(StateOf(*source.link), SynchroState::NotSynchronized);
        // The exchange gives the target of the round before and remembers this one for the next,
        // so each target is seen to lose its pointing object when the link moves on.
        EXPECT_THAT(PointingAt(std::exchange(former, target)), IsEmpty());
        EXPECT_THAT(PointingAt(target), ElementsAre(m_user));
    }
    // The link ended in the assembly, so nothing may be left counted on the symbol of the part.
    EXPECT_EQ(CountsOf(*partSymbol), std::pair(0, 0));
}

TEST_F(LinkLifeTest, AGarbagedCloneTakesItsPlaceUnderTheSameId)
{
    RecordingSource& present = Point(NewSource(), m_first);
    RecordingSource& former = NewSource();
    // The clone is garbaged from the start. It keeps the target and the id, while the present link
    // goes on holding the id as the valid one.
    ASSERT_EQ(present.link->CloneLink(former, true), S_OK);
    EXPECT_EQ(former.link->GetLifeCycleState(), LifeCycleState::Garbaged);
    // Sends the present link to another target, so that the name read after the restore tells
    // which of the two links came back.
    EXPECT_EQ(QORTyxLink::ChangeTarget(*present.link, QORILinkableObject_var(m_second).Get()), S_OK);
    EXPECT_EQ(Factory().Get(1), present.link);

    // The id must be free before the restore, so Get gives null in between.
    ASSERT_EQ(present.link->Garbage(), S_OK);
    EXPECT_EQ(Factory().Get(1), nullptr);
    ASSERT_EQ(former.link->Restore(), S_OK);
    EXPECT_EQ(Factory().Get(1), former.link);
    EXPECT_EQ(TargetName(*former.link), "first");
    // The restore binds the former link to first again, and second no longer has a pointing
    // object.
    EXPECT_THAT(PointingAt(m_first), ElementsAre(m_user));
    EXPECT_THAT(PointingAt(m_second), IsEmpty());
}

TEST_F(LinkLifeTest, ACloneInAnotherDocumentGetsItsOwnIdAndSymbol)
{
    Point(NewSource(), m_second);
    Feature& stranger = AddFeature(NewDocument(), "stranger");
    RecordingSource& copy = NewSource("input", &stranger);
    ASSERT_EQ(Point(NewSource(), m_first).link->CloneLink(copy, false), S_OK);
    // The link that was cloned is number 2 in the assembly, so the 1 of the copy comes from the
    // numbering of its own document.
    EXPECT_EQ(copy.link->GetId(), 1u);
    EXPECT_THAT(PointingAt(m_first), testing::UnorderedElementsAre(m_user, &stranger));
}

// The assembly goes first, and the lock of its garbaged link, given back on the way, removes nothing by itself.
TEST_F(LinkLifeTest, AGarbagedLinkThatLocksAnOlderPartEndsWithTheSession)
{
    QORDocument& assembly = NewDocument();
    RecordingSource& source = Point(NewSource("input", &AddFeature(assembly, "late")), m_first);
    ASSERT_EQ(source.link->Garbage(), S_OK);
    // The test adds no lock to the part, so this one belongs to the garbaged link.
    ASSERT_EQ(m_part->IsLocked(), 1);

    RestartSession();
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(LinkLifeTest, IsCountedOnceOnItsSymbolInEveryState)
{
    Point(NewSource("other"), m_second);
    RecordingSource& source = Point(NewSource(), m_first);
    // Only a plain reference: the link named other stays on this symbol to the end of the test, so
    // its count does not reach 0.
    const QORSymbolProperty& symbol = *source.link->GetLinkInterface().GetSymbol();
    EXPECT_EQ(CountsOf(symbol), std::pair(2, 2));

    // Garbage gives back the persistent and the session reference together, which takes the symbol
    // from 2 and 2 to 1 and 1.
    EXPECT_EQ(source.link->Garbage(), S_OK);
    EXPECT_EQ(CountsOf(symbol), std::pair(1, 1));
    EXPECT_EQ(source.link->Restore(), S_OK);
    // Garbage without unbind, restore, unload and attach must even out as well: the symbol is back
    // at 2 and 2 afterwards, and the target knows its pointing object once and not twice.
    EXPECT_EQ(source.link->GarbageWithoutUnbind(), S_OK);
    EXPECT_EQ(source.link->Restore(), S_OK);
    EXPECT_EQ(source.link->Unload(), S_OK);
    // The link named other was made first, so this one has the id 2.
    RecordingSource& again = Attach(2);
    EXPECT_EQ(CountsOf(symbol), std::pair(2, 2));
    EXPECT_THAT(PointingAt(m_first), ElementsAre(m_user));

    EXPECT_EQ(again.link->GarbageWithoutUnbind(), S_OK);
    // Empties the notes, so that only what the removal tells is compared.
    again.TakeNotices();
    EXPECT_EQ(again.link->Remove(), S_OK);
    EXPECT_THAT(again.TakeNotices(), ElementsAre("unavailable", "unset"));
    // Only the link named other is left on the symbol.
    EXPECT_EQ(CountsOf(symbol), std::pair(1, 1));
    EXPECT_THAT(PointingAt(m_first), IsEmpty());
}

// A reference given to a symbol or taken from it counts on the symbol and, by the same amount, on the entity of the
// pointed document, or is refused with nothing changed where a count would fall below 0.
TEST_F(LinkLifeTest, ASymbolsReferencesCountOnItAndOnItsDocumentsEntityOrAreRefusedWhole)
{
    QORSymbolProperty& symbol = *Point(NewSource(), m_first).link->GetLinkInterface().GetSymbol();
    // A symbol reaches its document through its solver, and both counters are read along that
    // path.
    const QORDocumentEntity& entity = *symbol.GetSolver()->GetDocumentEntity();
    const auto counts = [&] {
        // Six numbers in a fixed order: the counts of the symbol, its save counts and the counts
        // of the entity, with persistent before session in each pair. The rows below follow this
        // order.
        return std::array<int, 6>{
            symbol.GetCount(QORLinkCountKind::Persistent),     symbol.GetCount(QORLinkCountKind::Session),
            symbol.GetSaveCount(QORLinkCountKind::Persistent), symbol.GetSaveCount(QORLinkCountKind::Session),
            entity.GetCount(QORLinkCountKind::Persistent),     entity.GetCount(QORLinkCountKind::Session)};
    };
    ASSERT_EQ(counts(), (std::array{1, 1, 1, 1, 1, 1}));

    // One call of SetRefForLink, its answer and the counts that must stand after it.
    struct Case {
        QORLinkRefMode mode;
        bool save;
        int delta;
        HRESULT answer;
        std::array<int, 6> counts;
    };
    // The rows run in turn, each from the counts that the row before left. The first adds 1 to
    // both kinds but not to the save counts. The third would take the session count from 2 to -1
    // and fails. In the fourth the persistent count would end at 3 - 3 = 0, which is allowed, but
    // its save count at 2 - 3 = -1, so nothing changes and the answer is S_FALSE. The last two
    // rows lead back to the start.
    const Case cases[] = {
        {QORLinkRefMode::Both, false, 1, S_OK, {2, 2, 1, 1, 2, 2}},
        {QORLinkRefMode::Persistent, true, 1, S_OK, {3, 2, 2, 1, 3, 2}},
        {QORLinkRefMode::Session, false, -3, E_FAIL, {3, 2, 2, 1, 3, 2}},
        {QORLinkRefMode::Persistent, true, -3, S_FALSE, {3, 2, 2, 1, 3, 2}},
        {QORLinkRefMode::Persistent, true, -1, S_OK, {2, 2, 1, 1, 2, 2}},
        {QORLinkRefMode::Both, false, -1, S_OK, {1, 1, 1, 1, 1, 1}},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(static_cast<int>(step.mode) * 100 + step.delta);
        EXPECT_EQ(symbol.SetRefForLink(step.mode, step.save, step.delta), step.answer);
        EXPECT_EQ(counts(), step.counts);
    }
}

// However a link is made, it counts once on its symbol and on the entity of its target's document, as a bound link too
// once it binds; one made from an index counts over the reference that whoever gave the index took, and binds when
// asked.
TEST_F(LinkLifeTest, ANewLinkCountsOnceOnItsSymbolAndItsDocumentsEntityHoweverItIsMade)
{
    // Gives the same six numbers as in the test above, but finds the symbol from the link.
    const auto counts = [](const QORTyxLink& link) {
        const QORSymbolProperty& symbol = *link.GetLinkInterface().GetSymbol();
        const QORDocumentEntity& entity = *symbol.GetSolver()->GetDocumentEntity();
        return std::array<int, 6>{
            symbol.GetCount(QORLinkCountKind::Persistent),     symbol.GetCount(QORLinkCountKind::Session),
            symbol.GetSaveCount(QORLinkCountKind::Persistent), symbol.GetSaveCount(QORLinkCountKind::Session),
            entity.GetCount(QORLinkCountKind::Persistent),     entity.GetCount(QORLinkCountKind::Session)};
    };
    QORTyxLink& first = *Point(NewSource("a"), m_first).link;
    EXPECT_EQ(counts(first), (std::array{1, 1, 1, 1, 1, 1})) << "to a target in session";

    _SEQUENCE_octet name;
    ASSERT_EQ(first.GetCompleteName(name), S_OK);
    RecordingSource& named = NewSource("b");
    ASSERT_EQ(QORTyxLink::CreateLink(name, named), S_OK);
    // Both links share one symbol, so the counts read through either of them include both.
    EXPECT_EQ(named.link->GetLinkInterface().GetSymbol(), first.GetLinkInterface().GetSymbol());
    EXPECT_EQ(counts(first), (std::array{2, 2, 2, 2, 2, 2})) << "from a name";

    int index = 0;
    _SEQUENCE_octet lightName;
    ASSERT_EQ(QORTyxLink::GetOldLinkInfo(first, index, lightName), S_OK);
    // Takes the reference that goes with handing out an index: the persistent, save and entity
    // counts go from 2 to 3. The creation from that index then adds nothing, which is why 3 and
    // not 4 is expected after it.
    ASSERT_EQ(first.GetLinkInterface().GetSymbol()->SetRefForLink(QORLinkRefMode::Persistent, true, 1), S_OK);
    RecordingSource& indexed = NewSource("c");
    ASSERT_EQ(QORTyxLink::CreateLink(index, lightName, indexed), S_OK);
    EXPECT_EQ(counts(*indexed.link), (std::array{3, 2, 3, 2, 3, 2})) << "from an index, bound when it is asked";
    QORRef<QORILinkableObject> target;
    // The bind raises the session counts alone, from 2 to 3, on the symbol, among its save counts
    // and on the entity.
    ASSERT_EQ(indexed.link->Bind(target.Out()), S_OK);
    EXPECT_EQ(counts(*indexed.link), (std::array{3, 3, 3, 3, 3, 3}));

    SaveAndReopen();
    QORTyxLink& read = *Attach(1, "a").link;
    ASSERT_EQ(read.GetCompleteName(name), S_OK);
    RecordingSource& unbound = NewSource("d");
    // The three saved links count as persistent and none is bound, as the part is not in session.
    // The link made from the name is the fourth, hence 4 and 0.
    ASSERT_EQ(QORTyxLink::CreateLink(name, unbound), S_OK);
    EXPECT_EQ(CountsOf(*unbound.link->GetLinkInterface().GetSymbol()), std::pair(4, 0))
        << "from a name while the target is not in session";
}

// Links made one after the other find the symbol of their target's document and meta data, also when those change
// from one link to the next.
TEST_F(LinkLifeTest, LinksMadeInTurnCountOnTheSymbolOfTheirDocumentAndMetaData)
{
    const auto symbolOf = [](RecordingSource& source) { return source.link->GetLinkInterface().GetSymbol(); };
    QORDocument& other = NewDocument();
    Feature& elsewhere = AddFeature(other, "elsewhere");
    RecordingSource& described = NewSource();
    // With other meta data the link goes to a symbol of its own, although its target is in the
    // same document as that of the plain links.
    described.metaData = &LinkMetaData("Context");

    const QORRef<QORSymbolProperty> part = symbolOf(Point(NewSource(), m_first));
    const QORRef<QORSymbolProperty> away = symbolOf(Point(NewSource(), &elsewhere));
    // The link before this one went to another document; the symbol found here must be that of the
    // part and not the one used last.
    EXPECT_EQ(symbolOf(Point(NewSource(), m_second)), part);
    const QORRef<QORSymbolProperty> context = symbolOf(Point(described, m_second));
    EXPECT_EQ(symbolOf(Point(NewSource(), m_first)), part);
    ASSERT_TRUE(part && away && context);
    EXPECT_NE(away, part);
    EXPECT_NE(context, part);
    // The two symbols differ in meta data only, so they share the solver that leads to the
    // document.
    EXPECT_EQ(context->GetSolver(), part->GetSolver());
    // Three plain links point into the part, at first, second and first again; the link with its
    // own meta data counts elsewhere.
    EXPECT_EQ(CountsOf(*part), std::pair(3, 3));
    EXPECT_EQ(CountsOf(*away), std::pair(1, 1));
    EXPECT_EQ(CountsOf(*context), std::pair(1, 1));

    EXPECT_EQ(symbolOf(Point(NewSource(), &elsewhere)), away);
    EXPECT_EQ(CountsOf(*away), std::pair(2, 2));
}

// A link made right after another into the same document takes the symbol that a lookup after a link elsewhere
// finds, whatever became of the target's document in between: saved under another name, unloaded and opened again, or
// unloaded with a new document made where it was.
TEST_F(LinkLifeTest, LinksMadeInTurnFindTheSymbolOfTheTargetsDocumentAsItIsNow)
{
    const auto symbolOf = [](RecordingSource& source) { return source.link->GetLinkInterface().GetSymbol(); };
    SaveAs(*m_part, "part.QORPart");
    QORDocument& other = NewDocument();
    Feature& elsewhere = AddFeature(other, "elsewhere");
    // Kept for the last case, where a link into the new document must not be given the symbol of
    // the old one.
    const QORRef<QORSymbolProperty> before = symbolOf(Point(NewSource(), m_first));
    ASSERT_TRUE(before);

    struct Case {
        const char* name;
        std::function<Feature*()> change;  // gives the feature to point at next
        bool isNewDocument;
    };
    // The cases run in turn on the same part: the second opens the file that the first has saved,
    // and the third unloads the document that the second opened.
    const std::vector<Case> cases = {
        {"saved under another name",
         [&] {
             SaveAs(*m_part, "renamed.QORPart");
             return m_first;
         },
         false},
        {"unloaded and opened again",
         [&] {
             EXPECT_EQ(QORIUnload_var(m_part)->Unload(), S_OK);
             // The unload leaves both members pointing at what is gone, so the document and the
             // feature are set again before the next link is made.
             m_part = &Open("renamed.QORPart");
             m_first = &GetFeature(*m_part, "first");
             return m_first;
         },
         false},
        {"unloaded and replaced by a new document",
         [&] {
             // The part goes for good here, and the document made next has no link yet and a
             // feature of another name.
             EXPECT_EQ(QORIUnload_var(m_part)->Unload(), S_OK);
             m_part = &NewDocument();
             m_first = &AddFeature(*m_part, "fresh");
             return m_first;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        symbolOf(Point(NewSource(), m_first));  // the link that a lookup of the next keeps its answer from
        Feature* const target = c.change();
        ASSERT_TRUE(target);
        // This link comes right after the one into the part, while fresh comes after a link to
        // another document. An answer remembered from before the change would give the two
        // different symbols or a wrong target.
        RecordingSource& kept = Point(NewSource(), target);
        const QORRef<QORSymbolProperty> symbol = symbolOf(kept);
        Point(NewSource(), &elsewhere);
        RecordingSource& fresh = Point(NewSource(), target);
        EXPECT_EQ(symbolOf(fresh), symbol);
        EXPECT_EQ(TargetName(*kept.link), target->GetAlias().ToStdString());
        EXPECT_EQ(TargetName(*fresh.link), target->GetAlias().ToStdString());
        ASSERT_TRUE(symbol);
        if (c.isNewDocument) {
            EXPECT_NE(symbol, before);
            // Only kept and fresh point into the new document. In the other cases the links of
            // earlier rounds may count too, so no number is fixed there.
            EXPECT_EQ(CountsOf(*symbol), std::pair(2, 2));
        }
    }
}

// The root of the target's document is named by its UUID: a link bound before the UUID changes and one made after
// both name it by the new one, in session and in the file that a new session reads.
TEST_F(LinkLifeTest, LinksIntoADocumentWhoseRootTakesANewUuidNameItByTheNewOne)
{
    // Gives the part a file before the link is made and the UUID changes.
    SaveAs(*m_part, "part.QORPart");
    RecordingSource& before = Point(NewSource(), m_first);
    FeatureContainer& container = *FeatureContainer::Of(*m_part);
    const QORUuid uuid("a new uuid");
    container.SetUuid(uuid);
    // Brings the new UUID to the links that exist already, here to before; the link made next
    // meets the new UUID on its own.
    ASSERT_EQ(QORDocLinkServices::UpdateUUIDOnLinks(&container), S_OK);
    RecordingSource& after = Point(NewSource(), m_second);

    for (const auto& [source, target] : {std::pair(&before, m_first), std::pair(&after, m_second)}) {
        const QORTyxLinkInterface& link = source->link->GetLinkInterface();
        // The name held by the link must equal one located afresh from the feature, and the solver
        // of its symbol must carry the new UUID.
        EXPECT_EQ(link.GetSolver()->GetSymbolicLink(), QORSymbolicLink::Locate(target));
        EXPECT_EQ(link.GetSymbol()->GetSolver()->GetUUID(), host::ContainerIdentifier(uuid));
        EXPECT_THAT(PointingAt(target), ElementsAre(m_user));
    }
    // The two links must not end on separate symbols, one for each UUID.
    EXPECT_EQ(before.link->GetLinkInterface().GetSymbol(), after.link->GetLinkInterface().GetSymbol());

    SaveAndReopen();
    // The names now come from the file, so they show that the new UUID was written for both links.
    EXPECT_EQ(TargetName(*Attach(1).link), "first");
    EXPECT_EQ(TargetName(*Attach(2).link), "second");
}

TEST_F(LinkLifeTest, AnUnboundLinkTakesItsCountToAnotherSymbol)
{
    QORDocument& other = NewDocument();
    Point(NewSource(), m_first);
    Point(NewSource(), &AddFeature(other, "elsewhere"));
    SaveAs(other, "other.QORPart");
    SaveAndReopen();

    QORTyxLinkInterface& link = Attach(1).link->GetLinkInterface();
    // The symbol is about to lose its only link, so a reference keeps it for the check of its
    // counts.
    const QORRef<QORSymbolProperty> former = link.GetSymbol();
    // After the reopen neither link is bound, so only a persistent count moves: the former symbol
    // goes from 1 to 0 and that of link 2 from 1 to 2, while the session counts stay at 0.
    link.SetSymbol(Factory(), Factory().Get(2)->GetSymbol());
    EXPECT_EQ(CountsOf(*former), std::pair(0, 0));
    EXPECT_EQ(CountsOf(*link.GetSymbol()), std::pair(2, 0));
}

TEST_F(LinkLifeTest, HearsItsTargetLeaveAndFindsItAgain)
{
    host::History history;
    RecordingSource& source = Point(NewSource(), m_first);
    source.TakeNotices();
    // The only link into the part loses its target below, and the lock keeps the part in session
    // for the undo.
    m_part->AddRefForLock();
    EXPECT_EQ(S_OK, history.Begin("delete"));
    EXPECT_EQ(S_OK, m_first->Delete());
    EXPECT_THAT(source.TakeNotices(), ElementsAre("unload"));
    // The feature is deleted, so a load that finds the document still gives an error of the link.
    EXPECT_TRUE(IsALinkError(source.link->LoadTarget()));

    EXPECT_EQ(S_OK, history.Undo());
    // The link has just failed to find its target. The refresh makes it look again, and it meets
    // the feature that the undo brought back.
    source.link->GetLinkInterface().RefreshSolver();
    EXPECT_EQ(TargetName(*source.link), "first");
}

// The source hears of the change first, and the register of the retrieve-all follows.
TEST_F(LinkLifeTest, AnImportLinkJoinsAndLeavesTheRetrieveAllAfterTellingItsSource)
{
    host::History history;
    RecordingSource& source = NewSource();
    source.linkType = QORTyxLinkSource::kImportLink;
    Point(source, m_first);
    QORTyxLinkInterface* const link = &source.link->GetLinkInterface();
    // Neither callback is expected to get this value, so a source that is not told at all fails
    // the checks.
    HRESULT whileUnloaded = E_UNEXPECTED;
    HRESULT whileBound = E_UNEXPECTED;
    // The removal serves as a question: S_OK says that the link was in the register and S_FALSE
    // that it was not. Asked from within the notice, it shows the register as it is at that
    // moment. It also takes the link out.
    source.onUnload = [&] { whileUnloaded = QORTyxLinkProtectedServices::RemoveForOldRetrieveAll(link); };
    source.onBind = [&] { whileBound = QORTyxLinkProtectedServices::RemoveForOldRetrieveAll(link); };

    m_part->AddRefForLock();
    EXPECT_EQ(S_OK, history.Begin("delete"));
    EXPECT_EQ(S_OK, m_first->Delete());
    EXPECT_EQ(whileUnloaded, S_FALSE);  // not registered yet

    EXPECT_EQ(S_OK, history.Undo());
    // The undo brings the feature back, and the link finds it when it is refreshed and asked for
    // its target.
    link->RefreshSolver();
    EXPECT_EQ(TargetName(*source.link), "first");
    EXPECT_EQ(whileBound, S_OK);  // still registered
}

// A source may remove its import link while it hears that the target left or came back; the link then does no more.
TEST_F(LinkLifeTest, AnImportLinkRemovedByItsSourceWhileItHearsOfItsTargetIsLeftAlone)
{
    host::History history;
    RecordingSource& leaving = NewSource();
    RecordingSource& binding = NewSource();
    // Both links point at the same feature, so one delete reaches both; the first source removes
    // its link then, and the second does so later, when its link binds.
    for (RecordingSource* source : {&leaving, &binding}) {
        source->linkType = QORTyxLinkSource::kImportLink;
        Point(*source, m_first);
    }
    leaving.onUnload = [&] { static_cast<void>(leaving.link->Remove()); };  // what the removal leaves is checked

    m_part->AddRefForLock();
    ASSERT_EQ(history.Begin("delete"), S_OK);
    ASSERT_EQ(m_first->Delete(), S_OK);
    // The link went while its own notice was running, and the delete still came to its end.
    EXPECT_EQ(leaving.link, nullptr);

    binding.onBind = [&] { static_cast<void>(binding.link->Remove()); };  // what the removal leaves is checked
    ASSERT_EQ(history.Undo(), S_OK);  // else the target stays away, and the bind below finds nothing
    binding.link->GetLinkInterface().RefreshSolver();
    // The caller gets the target, although the link is gone by the time the call returns.
    EXPECT_EQ(TargetName(*binding.link), "first");
    EXPECT_EQ(binding.link, nullptr);
    // Walks the register of import links, which both links must have left, so there is nothing to
    // bind and no removed link to reach.
    EXPECT_EQ(
        QORTyxLinkProtectedServices::OldRetrieveAllTargets(QORTyxLinkProtectedServices::RetrieveAllScope::ImportLinks),
        S_OK);
}

TEST_F(LinkLifeTest, ALostLinkComesBackUnsetUnderANewId)
{
    Point(NewSource(), m_first);
    const LogCapture log;
    // Link 1 is the only one, so the id 7 is not known. The source gets a new link with the next
    // number, 2, that says it was unset by the system.
    RecordingSource& source = Attach(7);
    ASSERT_TRUE(source.link);
    EXPECT_EQ(source.link->GetId(), 2u);
    EXPECT_EQ(source.link->LoadTarget(), HR_LINKSOLVE_UnsetBySystem);
}

TEST_F(LinkLifeTest, AnInvalidLinkIsGarbagedRestoredAndGivenARealTarget)
{
    const LogCapture log;
    RecordingSource& source = NewSource();
    // The index 42 leads to no symbol, and the creation gives an invalid link where a malformed
    // name would give an error.
    ASSERT_EQ(QORTyxLink::CreateLink(42, {}, source), S_OK);
    EXPECT_EQ(source.link->GetLinkInterface().GetLinkType(), QORTyxLinkInterface::Kind::Invalid);
    EXPECT_EQ(source.link->LoadTarget(), HR_LINKSOLVE_InvalidLink);

    // An invalid link leaves the valid ones and comes back like any other.
    EXPECT_EQ(source.link->GarbageWithoutUnbind(), S_OK);
    EXPECT_EQ(Factory().GetIterator(QORTyxLinkFilters::State::Valid).Size(), 0);
    EXPECT_EQ(source.link->Restore(), S_OK);

    ASSERT_EQ(QORTyxLink::ChangeTarget(*source.link, QORILinkableObject_var(m_first).Get()), S_OK);
    // The link of the source is read afresh after the change: it must be the one that the factory
    // now gives under the same id 1.
    EXPECT_EQ(Factory().Get(1), source.link);
    EXPECT_EQ(TargetName(*source.link), "first");
}

TEST_F(LinkLifeTest, PointingSourcesAreFilteredByLinkType)
{
    RecordingSource& attribute = Point(NewSource(), m_first);
    RecordingSource& import = NewSource();
    import.linkType = QORTyxLinkSource::kImportLink;
    Point(import, m_first);

    using LinkType = QORTyxFilterOnInverseLink::LinkType;
    // Passes false as the last value of the filter, so that the link type is all it asks for.
    const auto sources = [&](LinkType type) {
        std::vector<QORTyxLinkSource*> found;
        const auto walk = QORTyxLink::GetPointingSources(QORILinkableObject_var(m_first).Get(), {nullptr, type, false});
        while (QORTyxLinkSource* source = walk->Next())
            found.push_back(source);
        return found;
    };
    EXPECT_THAT(sources(LinkType::Attribute), ElementsAre(&attribute));
    EXPECT_THAT(sources(LinkType::Import), ElementsAre(&import));
    // With both types asked for, the order of the sources is left open.
    EXPECT_THAT(sources(LinkType::All), testing::UnorderedElementsAre(&attribute, &import));
}

TEST_F(LinkLifeTest, RetrieveAllBindsWhatIsInSessionAndSurvivesRemovals)
{
    const auto sources = ReopenWithLinksToNewTargets<4>();
    const auto retrieveAll = [] {
        return QORTyxLinkProtectedServices::OldRetrieveAllTargets(
            QORTyxLinkProtectedServices::RetrieveAllScope::OrdinaryLinks);
    };
    // The part is not open yet, so there is nothing to bind, and the call must not open it.
    EXPECT_EQ(retrieveAll(), S_OK);
    EXPECT_EQ(DocumentCount(), 1);

    GetFeature(Open("part.QORPart"), "first");
    // The link of source 1 goes away while source 0 hears of its own bind, so the walk loses an
    // entry under way.
    sources[0]->onBind = [&] { static_cast<void>(sources[1]->link->Remove()); };  // what the removal leaves is checked
    EXPECT_EQ(sources[3]->link->Garbage(), S_OK);
    EXPECT_EQ(retrieveAll(), S_OK);
    // Source 2 comes after the removed link, so its bind shows that the walk went on.
    EXPECT_THAT(sources[2]->TakeNotices(), ElementsAre("attached", "bind"));
    // The link of source 3 was garbaged before the call, and a retrieve-all leaves such a link
    // unbound.
    EXPECT_THAT(sources[3]->TakeNotices(), testing::Not(testing::Contains("bind")));
    EXPECT_EQ(sources[1]->link, nullptr);
}

// The links of a document opened again, in a second session, join the retrieve-all afresh, though the symbols that
// they enter under may take the room of those that left with the first session.
TEST_F(LinkLifeTest, RetrieveAllBindsTheLinksOfADocumentOpenedInASecondSession)
{
    const auto retrieveAll = [] {
        return QORTyxLinkProtectedServices::OldRetrieveAllTargets(
            QORTyxLinkProtectedServices::RetrieveAllScope::OrdinaryLinks);
    };
    ReopenWithLinksToNewTargets<2>();
    // Uses the register once in the first session, so that it has held links before they leave
    // with that session.
    EXPECT_EQ(retrieveAll(), S_OK);

    Reopen();
    const std::array sources = {&Attach(1), &Attach(2)};
    GetFeature(Open("part.QORPart"), "first");
    EXPECT_EQ(retrieveAll(), S_OK);
    // Exactly one bind is expected for each link: none would mean that it did not join again, and
    // two that it stood in the register twice.
    for (RecordingSource* source : sources)
        EXPECT_THAT(source->TakeNotices(), ElementsAre("attached", "bind"));
}

TEST_F(LinkLifeTest, ARetrieveAllWhileAPointingDocumentClosesBindsNoneOfItsLinks)
{
    const auto sources = ReopenWithLinksToNewTargets<3>();
    // With the part in session each link could be bound, so a missing bind below is not due to a
    // missing target.
    GetFeature(Open("part.QORPart"), "first");

    // The first link to go tells its source, which asks for a retrieve-all while the others still live.
    HRESULT retrieved = E_UNEXPECTED;
    // The test does not fix which link goes first, so each source gets the callback, and the check
    // on E_UNEXPECTED lets only the first notice ask.
    for (RecordingSource* source : sources) {
        source->onUnavailable = [&] {
            if (retrieved == E_UNEXPECTED)
                retrieved = QORTyxLinkProtectedServices::OldRetrieveAllTargets(
                    QORTyxLinkProtectedServices::RetrieveAllScope::OrdinaryLinks);
        };
    }
    ASSERT_EQ(QORDocumentServices::Remove(*m_assembly), S_OK);
    EXPECT_EQ(retrieved, S_OK);
    // No bind stands between the two notices, not even for the links that were still alive when
    // the retrieve-all ran.
    for (RecordingSource* source : sources)
        EXPECT_THAT(source->TakeNotices(), ElementsAre("attached", "unavailable"));
}

TEST_F(LinkLifeTest, ASourceThatRemovesItsLinkWhileItBindsIsWarnedOf)
{
    Point(NewSource(), m_first);
    SaveAndReopen();
    RecordingSource& source = Attach(1);
    // The part was opened by this bind, and its only link leaves in the middle of it.
    source.onBind = [&] { static_cast<void>(source.link->Remove()); };  // what the removal leaves is checked
    const LogCapture log;
    // The target is still given to the caller, although the link leaves during this call.
    EXPECT_EQ(TargetName(*source.link), "first");
    EXPECT_EQ(source.link, nullptr);
    EXPECT_TRUE(log.Contains("A link has been destroyed during its bind"));
    EXPECT_EQ(Factory().Get(1), nullptr);

    // The bind held the part while it worked, so the part is still there, whole, for whoever got its object.
    QORDocument* part = nullptr;
    ASSERT_EQ(QORDocumentServices::GetDocumentInSession(m_folder.Path("part.QORPart"), part), S_OK);
    // The lock held during the bind has been given back.
    EXPECT_EQ(part->IsLocked(), 0);
    EXPECT_NE(host::FeatureContainer::Of(*part)->FindFeature("first"), nullptr);
}

TEST_F(LinkLifeTest, WithoutItsSourceItHasNoPointingObjectAndCannotReachTheSource)
{
    RecordingSource& source = Point(NewSource(), m_first);
    QORTyxLink& link = *source.link;
    ASSERT_EQ(link.Unload(), S_OK);
    // Unload tells the source and parts from it, but the link itself lives on in its factory and
    // can still be asked.
    EXPECT_THAT(source.TakeNotices(), ElementsAre("attached", "bind", "unavailable"));

    const LogCapture told;
    // A missing pointing object is answered with null and a warning, whereas Break and
    // SynchronizeImport cannot work without the source and end the process.
    EXPECT_EQ(link.GetPointingObject(), nullptr);
    EXPECT_TRUE(told.Contains(LogKind::Warning, "Trying to access to a not loaded pointing object of a link"));
    EXPECT_DEATH(static_cast<void>(link.Break()), "Trying to isolate a link that has a not loaded source");
    EXPECT_DEATH(static_cast<void>(link.SynchronizeImport()),
                 "Trying to synchronize a link that has a not loaded source");
    // Attach finds the same link object by its id and does not make another.
    EXPECT_EQ(Attach(1).link, &link);
}

TEST_F(LinkLifeTest, ALinkLeftOnAClosedDocumentStopsTheProcessOnlyWhenThatIsAsked)
{
    // The variable is read once, by the first link that leaves with its source: the child is a fresh run of this
    // program, in which no link of a test that ran before has left.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RecordingSource& source = Point(NewSource(), m_first);
    RecordingSource& garbaged = Point(NewSource(), m_second);
    // One valid and one garbaged link are left, so that both states are met when the document
    // closes.
    EXPECT_EQ(garbaged.link->Garbage(), S_OK);
    // The variable is set in the child process only, so the RestartSession further down runs
    // without it.
    EXPECT_DEATH(
        {
            setenv("TYX_PROHIBIT_SPEC_RUBBISH", "1", 1);
            RestartSession();
        },
        "Unexpected non removed ticket on closing document");
    // Drops the notices of the setup, so that what follows is due to the end of the session alone.
    source.TakeNotices();
    garbaged.TakeNotices();
    RestartSession();
    EXPECT_THAT(source.TakeNotices(), ElementsAre("unavailable"));
    EXPECT_THAT(garbaged.TakeNotices(), ElementsAre("unavailable"));
}

TEST_F(LinkLifeTest, TellsWhyItHasNoLoadedTargetAndWhatAMoveToNowhereWouldGive)
{
    // Keeps the part in session after the delete, so that the answers concern the missing feature
    // and not a missing document.
    m_part->AddRefForLock();
    RecordingSource& source = Point(NewSource(), m_first);
    QORTyxLinkInterface& link = source.link->GetLinkInterface();
    EXPECT_EQ(LoadedTargetResult(link), S_OK);
    EXPECT_EQ(S_OK, m_first->Delete());
    // The two questions differ for the same deleted feature: a load says that the object does not
    // exist, and the question for the loaded target that there is no such UUID.
    EXPECT_EQ(link.LoadTarget(), HR_LINKSOLVE_ObjectDoesNotExist);
    EXPECT_EQ(LoadedTargetResult(link), HR_LINKSOLVE_NoSuchUuid);

    QORRef<QORGenericLinkMemento> memento;
    // An empty target has no identifier to point with. The simulation says so and still gives a
    // memento, which carries the same status.
    EXPECT_EQ(link.SimulateSetTarget({}, memento, true), QORTyxLink::GenericLinkStatus::NoRepositoryIdentifier);
    ASSERT_TRUE(memento);
    EXPECT_EQ(memento->GetStatus(), QORTyxLink::GenericLinkStatus::NoRepositoryIdentifier);
}

}  // namespace
}  // namespace varnholt::test
