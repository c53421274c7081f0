/*
 * Checks how the factory of a document numbers, iterates, bundles and duplicates its links and
 * ties three of them into a contextual link, and how a link answers that resolves to nothing or is
 * gone. The tests make links from sources in the assembly, mostly to features of the part, and
 * then question the factory or the link itself. Ids count up from 1 in the order of creation, so
 * many expected values rest on the order of the calls that make the links. Several conditions are
 * reported to the log and not through a result, so a LogCapture has to exist before the call that
 * it watches.
 */
#include "LinkTest.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/QORTyxBundle.h"
#include "varnholt/links/objects/QORTyxLinkSynchroMemento.h"
#include "varnholt/links/services/QORTyxInverseLinksOnVOIterator.h"
#include "varnholt/links/universal/QORTyxUniversalLinkResult.h"
#include "varnholt/naming/services/QORTyxFilterOnInverseLink.h"
#include "varnholt/naming/services/QORTyxLifeCyclePointedObject.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/undo/recording/QORTyxSessionUndoContext.h"

namespace varnholt::test {
namespace {

using LifeCycleState = QORTyxLink::LifeCycleState;
using State = QORTyxLinkFilters::State;
using SubType = QORTyxContextualLink::ContextualSubType;
using CheckStatus = QORTyxContextualLink::CheckStatus;

class LinkFactoryTest : public LinkTest {
protected:
    // Keeps the order of the walk, since the tests check that order too; a null link ends it.
    std::vector<unsigned> Ids(QORTyxLinkIterator iterator) const
    {
        std::vector<unsigned> ids;
        while (QORTyxLinkInterface* link = iterator.Next())
            ids.push_back(link->GetId());
        return ids;
    }

    // Each call makes a source of its own, so each gives a new link with the next id.
    QORTyxLinkInterface& PointAt(Feature* target, const char* attribute = "input")
    {
        return Point(NewSource(attribute), target).link->GetLinkInterface();
    }
};

TEST_F(LinkFactoryTest, NumbersLinksFromOneAndNeverGivesAnIdAgain)
{
    m_part->AddRefForLock();  // a document that nothing holds leaves with the last link to it
    QORTyxLinkInterface& first = PointAt(m_first);
    EXPECT_EQ(first.GetId(), 1u);
    ASSERT_EQ(first.Remove(), S_OK);
    EXPECT_EQ(Factory().Get(1), nullptr);
    // Id 1 stays empty after the removal: giving it again would let a holder of the old id reach
    // an unrelated link.
    EXPECT_EQ(PointAt(m_first).GetId(), 2u);
}

TEST_F(LinkFactoryTest, IteratesTheLinksOfTheStatesAskedValidOnesFirst)
{
    // Makes links 1, 2 and 3. Garbaging link 2 hides it from Get but keeps it in the factory,
    // where an iterator that asks for garbaged links still finds it.
    for (Feature* target : {m_first, m_second, m_first})
        PointAt(target);
    EXPECT_EQ(Factory().Get(2)->Garbage(), S_OK);
    EXPECT_EQ(Factory().Get(2), nullptr);

    const std::pair<State, std::vector<unsigned>> cases[] = {
        {State::Valid, {1, 3}},
        {State::Garbaged, {2}},
        {State::ValidAndGarbaged, {1, 3, 2}},
        {State::All, {1, 3, 2}},
    };
    for (const auto& [state, ids] : cases)
        EXPECT_EQ(Ids(Factory().GetIterator(state)), ids) << static_cast<int>(state);

    // The links are taken at the first use, once.
    QORTyxLinkIterator iterator = Factory().GetIterator(State::Valid);
    // Size is the first use here and fixes the list at links 1 and 3. The link made next has id 4,
    // and even Init, which goes back to the start, does not bring it in.
    EXPECT_EQ(iterator.Size(), 2);
    PointAt(m_second);
    iterator.Init();
    EXPECT_EQ(Ids(std::move(iterator)), (std::vector<unsigned>{1, 3}));
}

TEST_F(LinkFactoryTest, BundlesTakeTheNextPositionAndLeaveTheirLinksLooseWhenRemoved)
{
    unsigned kept = 0;
    unsigned removed = 0;
    std::vector<QORTyxLinkInterface*> links;
    // An id of 0 asks for a new bundle, and its number is written back through the pointer. The
    // first two sources so make bundles 1 and 2, and the last two, which share the variables, join
    // them.
    for (unsigned* bundleId : {&removed, &kept, &removed, &kept}) {
        RecordingSource& source = NewSource();
        source.bundleId = bundleId;
        links.push_back(&Point(source, m_first).link->GetLinkInterface());
    }
    EXPECT_EQ(removed, 1u);
    EXPECT_EQ(kept, 2u);
    EXPECT_EQ(links[2]->GetBundle(), links[0]->GetBundle());

    // The links 1 and 3 lose their bundle but stay in the factory. The position is not given
    // again, so the next bundle is 3 and not 1.
    Factory().RemoveBundle(removed);
    EXPECT_EQ(links[0]->GetBundle(), nullptr);
    EXPECT_EQ(links[2]->GetBundle(), nullptr);
    EXPECT_EQ(Factory().CreateBundle()->GetId(), 3u);

    // A loose link that was in the removed bundle leaves the factory as any other.
    ASSERT_EQ(links[0]->Remove(), S_OK);
    EXPECT_EQ(links[3]->Garbage(), S_OK);
    // The kept bundle holds links 2 and 4; its iterator leaves out 4, which has just been
    // garbaged.
    EXPECT_EQ(Ids(links[1]->GetBundle()->GetIterator()), std::vector<unsigned>{2});
}

TEST_F(LinkFactoryTest, AKingThatNamesNoBundleIsReportedAndItsLinkIsLoose)
{
    unsigned made = 0;
    RecordingSource& first = NewSource();
    first.bundleId = &made;
    Point(first, m_first);
    // From here on made names a bundle that existed and is gone, while 7 names one that never was.
    // The reports tell the two apart, though the link is made loose in both cases.
    Factory().RemoveBundle(made);

    const std::pair<unsigned, const char*> cases[] = {
        {7, "Trying to access a non existing bundle"},
        {made, "Trying to access to a removed bundle"},
    };
    for (auto [id, report] : cases) {
        const LogCapture log;
        // The source keeps a pointer to this variable, so it must live until the link is made.
        unsigned bundleId = id;
        RecordingSource& source = NewSource();
        source.bundleId = &bundleId;
        ASSERT_EQ(QORTyxLink::CreateLink(QORILinkableObject_var(m_second).Get(), source), S_OK);
        EXPECT_EQ(source.link->GetLinkInterface().GetBundle(), nullptr) << id;
        EXPECT_TRUE(log.Contains(report)) << log.Text();
    }
}

TEST_F(LinkFactoryTest, DuplicatingNoLinkChangesNothing)
{
    const QORTyxLink& link = PointAt(m_first);
    QORTyxLinkIDCorrTable ids;
    // The entry that maps the link to 9 must outlive the call, and no link 2 may appear.
    ids.Insert(&link, 9);
    EXPECT_EQ(Factory().DuplicateStream({}, ids), S_FALSE);
    EXPECT_EQ(ids.Size(), 1);
    EXPECT_EQ(Factory().Get(2), nullptr);
}

TEST_F(LinkFactoryTest, AnInvalidLinkAnswersAsALinkThatResolvesToNothing)
{
    const LogCapture log;
    RecordingSource& source = NewSource();
    source.linkType = QORTyxLinkSource::kImportLink;
    const _SEQUENCE_octet name{7, 7};
    // The index 42 leads to no symbol here. The creation still succeeds, with a link of the kind
    // Invalid that keeps the name it was given.
    ASSERT_EQ(QORTyxLink::CreateLink(42, name, source), S_OK);
    QORTyxLinkInterface& link = source.link->GetLinkInterface();

    QORRef<QORBaseUnknown> object;
    QORRef<QORTyxUniversalLinkResult> result;
    auto state = SynchroState::Undetermined;
    EXPECT_EQ(link.GetLinkType(), QORTyxLinkInterface::Kind::Invalid);
    EXPECT_EQ(link.GetLoadedTarget(object.Out()), HR_LINKSOLVE_InvalidLink);
    EXPECT_EQ(link.GetTargetObject(object.Out()), E_NOTIMPL);
    EXPECT_EQ(link.GetUniversalLinkResult(result.Out()), E_INVALIDARG);
    EXPECT_EQ(link.IsSynchronized(state), E_FAIL);
    EXPECT_EQ(link.HasPersistentHome(), E_FAIL);
    // 2 is neither of the answers 0 and 1, so the 0 found afterwards was written by the call,
    // although it fails.
    unsigned char solved = 2;
    EXPECT_EQ(link.IsSolvedInRelation(solved), E_FAIL);
    EXPECT_EQ(solved, 0);
    EXPECT_EQ(link.GetSolver(), nullptr);
    EXPECT_FALSE(link.ComputeResolution(nullptr));
    EXPECT_EQ(&link.GetRelationMetaData(), &QORTyxRelationMetaData::GetDefaultRelationMetaData());
    unsigned index = 0;
    _SEQUENCE_octet stored;
    ASSERT_EQ(link.GetPersistentName(index, stored), S_OK);
    EXPECT_EQ(stored, name);

    EXPECT_EQ(link.GetPointingLinkType(), QORTyxLinkSource::kImportLink);
    // The link type is that of the source, so once the link has let its source go it answers with
    // the attribute type.
    ASSERT_EQ(link.Unload(), S_OK);
    EXPECT_EQ(link.GetPointingLinkType(), QORTyxLinkSource::kAttributeLink);
}

TEST_F(LinkFactoryTest, AGarbagedCopyOfAnInvalidLinkSharesItsIdAndTakesItsPlaceOnRestore)
{
    const LogCapture log;
    RecordingSource& present = NewSource();
    ASSERT_EQ(QORTyxLink::CreateLink(42, {}, present), S_OK);
    RecordingSource& former = NewSource("former");
    // A garbaged copy in the same document keeps the id, so two links now share the id 1 and Get
    // gives the valid one.
    ASSERT_EQ(present.link->CloneLink(former, true), S_OK);
    ASSERT_TRUE(former.link);
    EXPECT_EQ(former.link->GetId(), present.link->GetId());
    EXPECT_EQ(former.link->GetLifeCycleState(), LifeCycleState::Garbaged);
    EXPECT_EQ(Factory().Get(1), present.link);

    // The present link has to leave the id first, so that the restored one can take it. The two
    // have then changed places, and the garbaged link found under 1 is the present one.
    ASSERT_EQ(present.link->Garbage(), S_OK);
    ASSERT_EQ(former.link->Restore(), S_OK);
    EXPECT_EQ(Factory().Get(1), former.link);
    EXPECT_EQ(Ids(Factory().GetIterator(State::Garbaged)), std::vector<unsigned>{1});
    EXPECT_EQ(present.link->Remove(), S_OK);
}

TEST_F(LinkFactoryTest, ALinkHolderLocksItsDocumentOnceWhileItCounts)
{
    QORDocument& document = *m_part;
    document.AddRefForLock();  // so that the last release does not remove it
    {
        QORTyxLifeCyclePointedObject holder(&document);
        // The holder locks the document when its own count goes from 0 to 1 and unlocks it when
        // the count is back at 0. With the lock of the test the document therefore stands at 2
        // while the holder counts 1 or 2, and at 1 afterwards.
        EXPECT_EQ(holder.AddRefForLock(), 1u);
        EXPECT_EQ(holder.AddRefForLock(), 2u);
        EXPECT_EQ(document.IsLocked(), 2);
        EXPECT_EQ(holder.ReleaseForLock(), 1u);
        EXPECT_EQ(document.IsLocked(), 2);
        EXPECT_EQ(holder.ReleaseForLock(), 0u);
        EXPECT_EQ(document.IsLocked(), 1);
    }
    // Made on an object and not on a document, the holder still counts but adds no lock.
    QORTyxLifeCyclePointedObject ofObject(m_first);
    ofObject.AddRefForLock();
    EXPECT_EQ(document.IsLocked(), 1);
    ofObject.ReleaseForLock();
}

TEST_F(LinkFactoryTest, NoVirtualObjectPointsAtAnObjectWithoutLinks)
{
    const QORTyxInverseLinksOnVOIterator walk(*QORILinkableObject_var(m_first));
    EXPECT_EQ(walk(), nullptr);
}

TEST_F(LinkFactoryTest, ASynchroMementoSwapsTheStampEachTimeUntilItsLinkIsGone)
{
    QORTyxLinkInterface& link = PointAt(m_first);
    const QORTyxSynchroStamp unsynchronized = link.GetSynchroStamp();
    // Made before the update, so that it carries the unsynchronized stamp.
    const QORTyxLinkSynchroMementoFactory factory(link, 0);
    ASSERT_EQ(link.UpdateSynchroStamp(QORTyxLink::kDoNotRecordUndo), S_OK);
    const QORTyxSynchroStamp synchronized = link.GetSynchroStamp();
    ASSERT_NE(synchronized, unsynchronized);

    QORTyxUndoRedoMemento* made = nullptr;
    ASSERT_EQ(factory.BuildMemento(made), S_OK);
    // The memento arrives with a reference already counted, which Adopt takes over without adding
    // one.
    const auto memento = QORRef<QORTyxUndoRedoMemento>::Adopt(made);
    QORTyxSessionUndoContext context;
    TyxUndoRedoErrorId error{};
    // Undo exchanges the stamp of the memento with that of the link. The first call gives back the
    // unsynchronized stamp and keeps the synchronized one, which the second call then puts back.
    ASSERT_EQ(memento->Undo(context, error), S_OK);
    EXPECT_EQ(link.GetSynchroStamp(), unsynchronized);
    ASSERT_EQ(memento->Undo(context, error), S_OK);
    EXPECT_EQ(link.GetSynchroStamp(), synchronized);

    EXPECT_EQ(link.Remove(), S_OK);
    // With the link removed there is no stamp left to exchange, so the memento answers with an
    // error.
    EXPECT_EQ(memento->Redo(context, error), E_UNEXPECTED);
}

TEST_F(LinkFactoryTest, ANewLinkTakesTheUnsynchronisedStampThatTheSwitchGivesWhenItIsMade)
{
    QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::Ticket_RealUnsynchroAtCreate);
    // Going back to true at the end shows that the switch is asked at each creation and not kept
    // from the first.
    for (const bool real : {true, false, true}) {
        QORPLMIdentificationAccessToolbox::OverrideActivation("Ticket_RealUnsynchroAtCreate", real);
        QORTyxSynchroStamp expected;
        QORTyxLinkToolbox::GetUnsynchronizedSynchroStamp(expected.version, expected.value);
        // The version is unset just when the switch is on, which proves that the override took
        // hold before the stamps are compared.
        EXPECT_EQ(expected.version.IsUnset(), real);
        EXPECT_EQ(PointAt(m_first).GetSynchroStamp(), expected) << "switch " << real;
    }
}

TEST_F(LinkFactoryTest, ASourceIteratorReportsAFilterBeyondTheLinkTypeAndStillWalks)
{
    RecordingSource& source = Point(NewSource(), m_first);
    const LogCapture log;
    const auto walk = QORTyxLink::GetPointingSources(QORILinkableObject_var(m_first).Get(),
                                                     {nullptr, QORTyxFilterOnInverseLink::LinkType::All, true});
    // The last value of the filter, true, goes beyond the link type. It is reported, yet the walk
    // still gives the one source and then null.
    ASSERT_TRUE(walk);
    EXPECT_TRUE(log.Contains("No filter other than link type filter should be set"));
    EXPECT_EQ(walk->Next(), &source);
    EXPECT_EQ(walk->Next(), nullptr);
}

TEST_F(LinkFactoryTest, AContextualLinkKnowsItsMembersAndWhetherTheyAreAlive)
{
    // Captures from before the link is made, so the empty text checked below also proves that
    // members that fit bring no report.
    const LogCapture log;
    const auto [consumer, context, input] = MakeContextualLink();
    QORTyxContextualLink& contextual = *consumer->GetContextualLink();
    QORTyxLinkInterface& loose = PointAt(m_first);
    EXPECT_EQ(contextual.GetSubType(*consumer), SubType::Consumer);
    EXPECT_EQ(contextual.GetSubType(*context), SubType::Context);
    EXPECT_EQ(contextual.GetSubType(*input), SubType::Input);
    EXPECT_EQ(contextual.GetSubType(loose), SubType::NotAMember);
    EXPECT_EQ(QORTyxContextualLink::IsContextualLink(*consumer, *context, *input), CheckStatus::OneContextualLink);
    // Two members with one stranger are inconsistent, whereas three links that belong to no
    // contextual link are just none.
    EXPECT_EQ(QORTyxContextualLink::IsContextualLink(*consumer, *context, loose), CheckStatus::Inconsistent);
    EXPECT_EQ(QORTyxContextualLink::IsContextualLink(loose, loose, loose), CheckStatus::NoContextualLink);
    EXPECT_EQ(TargetName(contextual), "second");
    EXPECT_TRUE(contextual.IsVisible());
    EXPECT_EQ(log.Text(), "");

    // One garbaged member is enough to make the contextual link null and invisible. It counts as
    // removed only when all three members are gone, whether garbaged or removed.
    EXPECT_EQ(context->Garbage(), S_OK);
    EXPECT_TRUE(contextual.IsNull());
    EXPECT_FALSE(contextual.AreAllLinksRemoved());
    EXPECT_FALSE(contextual.IsVisible());
    EXPECT_TRUE(log.Contains("Invariant is not verified"));
    EXPECT_EQ(consumer->Garbage(), S_OK);
    EXPECT_EQ(input->Remove(), S_OK);
    EXPECT_TRUE(contextual.AreAllLinksRemoved());
}

TEST_F(LinkFactoryTest, AContextualLinkReportsMembersThatDoNotFit)
{
    const auto [consumer, context, input] = MakeContextualLink();
    QORTyxLinkInterface& plain = PointAt(m_first);
    QORTyxLinkInterface& other = PointAt(m_second);

    const LogCapture log;
    // The consumer already belongs to a contextual link and the other two are plain links, so one
    // call brings three reports. The plain link given as the context belongs to none yet, hence
    // the last check.
    Factory().CreateContextualLink(*consumer, plain, other);
    EXPECT_TRUE(log.Contains("The meta data of the links declared as part of the ContextualLink are badly declared"));
    EXPECT_TRUE(log.Contains("The consumer link has already been declared"));
    EXPECT_TRUE(log.Contains("The target of the consumer link is not the source of the context link"));
    EXPECT_FALSE(log.Contains("The context link has already been declared"));
}

// Whether a consumer can be bound depends on what is in session, so it is reported and the contextual link is made.
TEST_F(LinkFactoryTest, AContextualLinkWhoseConsumerIsNotInSessionIsReportedAndMade)
{
    Point(NewSource("consumer"), m_first);
    // The consumer comes back from the file unbound, with its target out of session. The other two
    // links are made afterwards and point inside the assembly.
    SaveAndReopen();
    RecordingSource& consumer = Attach(1, "consumer");
    Feature& go = AddFeature(*m_assembly, "go-between");
    RecordingSource& context = NewSource("context", &go);
    RecordingSource& input = NewSource("input", &go);
    context.metaData = &LinkMetaData("Context");
    input.metaData = &LinkMetaData("Input");
    Point(context, &go);
    Point(input, &go);

    const LogCapture log;
    Factory().CreateContextualLink(consumer.link->GetLinkInterface(), context.link->GetLinkInterface(),
                                   input.link->GetLinkInterface());
    EXPECT_TRUE(log.Contains("The consumer link is not bound"));
    // The target of the consumer is first and not the go-between, but while the consumer is
    // unbound the two cannot be compared, so only the missing bind is reported.
    EXPECT_FALSE(log.Contains("The target of the consumer link is not the source"));
    EXPECT_NE(consumer.link->GetLinkInterface().GetContextualLink(), nullptr);
    EXPECT_EQ(DocumentCount(), 1);  // the bind in session loaded nothing
}

}  // namespace
}  // namespace varnholt::test
