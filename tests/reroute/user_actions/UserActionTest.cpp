/*
 * Checks how relations follow changes of the product structure that its log of user actions
 * records. Most tests link a component to a path, change the structure, and run either the reroute
 * over the whole log or an assisted request that consults it. The links are made before the
 * change, so they still hold the old path when the log is read. Outcomes are then read from the
 * links, from the output that lists what is left to the user, and from the events that a listener
 * records. The tests of the output's refresh and of path prefixes need no structure change.
 */
#include "reroute/requests/RerouteTest.h"
#include "varnholt/platform/events/QORQuvEventController.h"
#include "varnholt/reroute/user_actions/QORUFOReroute.h"
#include "varnholt/reroute/user_actions/QORUFORerouteDebuger.h"
#include "varnholt/reroute/user_actions/QORUFOServiceOutput.h"
#include "varnholt/reroute/user_actions/QORUFOSupport.h"

using namespace varnholt::test;

namespace {

/// Writes down the events of the reroute on user actions, in their order.
class Steps final : public QORQuvEventListener {
public:
    void OnEvent(const QORQuvEventContext& context) override
    {
        // The id is cast only for events of this source; an id from another source would be taken
        // for an unrelated step of the reroute.
        if (context.GetSourceName() == QORQuvKeyString("tyx_ufo"))
            events.push_back(static_cast<QORUFOEvent>(context.GetEvent().id));
    }

    /// Whether `expected` happened in that order, with anything in between.
    bool Saw(std::initializer_list<QORUFOEvent> expected) const
    {
        // Looks for a subsequence: each search starts where the last match ended, so the events A,
        // C, B satisfy {A, B} but not {B, A}.
        auto next = events.begin();
        for (const QORUFOEvent event : expected) {
            next = std::find(next, events.end(), event);
            if (next == events.end())
                return false;
            // Steps past the match, so an event named twice has to occur twice. Without this, a
            // single PmrAddItem would satisfy both of those that CommonOccurrence asks for.
            ++next;
        }
        return true;
    }

    // Nothing clears the list within a test, while each test gets a new listener with its fixture.
    std::vector<QORUFOEvent> events;
};

/// The trunk has a port "lid"; the car gets a bay, under which the boot can be moved.
class UserAction : public RerouteTest {
protected:
    void SetUp() override
    {
        RerouteTest::SetUp();
        EXPECT_EQ(S_OK, GetTrelmIDicMgr()->AddRole("Narrow"));
        // The lid belongs to the trunk, so the car's components name it through the instance, as
        // {boot, lid}.
        lid = Make("Socket", trunk, {}, {.functionalName = "lid"});
        // The bay has a new reference of its own, so a move into it lengthens the path: {boot,
        // lid} becomes {bay, moved, lid}.
        bay = Make("Mount", car, Make(PLMType_CoreReference));
        QORQuvEventController::get().AddListener(m_steps.Get());
    }

    void TearDown() override
    {
        // The controller is shared through get() and outlives the fixture. A listener left in it
        // would go on receiving events during the base teardown and in later tests.
        QORQuvEventController::get().RemoveListener(m_steps.Get());
        RerouteTest::TearDown();
    }

    static QORComponentId PathOf(const std::vector<QORComponentId>& elements)
    {
        // Elements run from the outermost instance inwards. An empty list has to succeed too,
        // since the prefix test passes one as a path and as a prefix.
        QORComponentId path;
        EXPECT_EQ(S_OK, QORComponentId::GetComplexId_(elements, path));
        return path;
    }

    HRESULT RerouteOnUserActions()
    {
        // Drops the output of an earlier call, so that what a test reads afterwards comes from
        // this reroute alone.
        m_output.Reset();
        return QORUFOReroute::RelationalRerouteOnUserAction(m_product.GetSpace(), m_product.GetUserActions(),
                                                            m_output.Out());
    }

    /// The pointing components of the relations that the reroute has left to the user.
    std::vector<QORComponentId> LeftToTheUser()
    {
        // Runs the output's cursor to its end, where GetRelation gives null, so a test that then
        // wants the solution of an entry calls Begin again. It needs an output from a reroute
        // before it. A component appears once for each of its relations that is left.
        std::vector<QORComponentId> left;
        for (m_output->Begin(); m_output->GetRelation(); m_output->Next())
            left.push_back(m_output->GetRelation()->GetPointingComponent());
        return left;
    }

    QORComponentId lid, bay;
    QORRef<Steps> m_steps = QORMakeRef<Steps>();
    QORRef<QORUFOServiceOutput> m_output;
};

}  // namespace

// One move meets three relations to the boot with three outcomes: the first is rerouted, the one
// of the frozen component is skipped and not listed, and the narrow one stays as it was and is
// listed.
TEST_F(UserAction, AMoveReroutesWhatPointedThroughTheInstanceButNotAFrozenComponentAndListsAnUnsolvableOne)
{
    const QORComponentId frozen = Make("Joint", car, {}, {.frozen = true});
    const QORComponentId narrow = Make("Joint", car);
    // Both relations may take the car as their context after the move.
    Declared("Target").contexts.emplace_back();
    ComponentLink& followed = Link(joint, PathOf({boot, lid}), {"Target"});
    ComponentLink& kept = Link(frozen, PathOf({boot, lid}), {"Target"});
    // A "Narrow" relation may end only at a simple target, which the moved instance no longer is.
    Declared("Narrow").sizeConstraint = "Simple";
    Declared("Narrow").contexts.emplace_back();
    ComponentLink& refused = Link(narrow, boot, {"Narrow"});

    QORComponentId moved;
    ASSERT_EQ(m_product.Move(boot, bay, moved), S_OK);
    // S_OK although one relation is left over; S_FALSE is what the tests below expect when no
    // relation was rerouted.
    EXPECT_EQ(RerouteOnUserActions(), S_OK);

    // Only the front of the path changes. The lid is still the same port, because the moved
    // instance has the same reference.
    EXPECT_EQ(TargetOf(followed), PathOf({bay, moved, lid}));
    EXPECT_EQ(TargetOf(kept), PathOf({boot, lid}));
    // Its solution would be {bay, moved}, two elements where the old target had one.
    EXPECT_EQ(TargetOf(refused), boot);
    EXPECT_EQ(LeftToTheUser(), std::vector{narrow});
    EXPECT_TRUE(m_output->IsEditLinksAvailable());
    // The count is 1, not 2: the relation of the frozen component kept its old target too, but it
    // does not count as one that could not be rerouted.
    EXPECT_EQ(m_output->GetNLSMessage(), "1 relation(s) could not be rerouted; EditLinks can give them their targets.");

    using enum QORUFOEvent;
    // Three separate checks, because the order of the three outcomes among themselves is left
    // open; each only has to come before the end.
    EXPECT_TRUE(m_steps->Saw({BeginReroute, ImpactOn, SkipComponent, StartRelationAnalysis, EndReroute}));
    EXPECT_TRUE(m_steps->Saw({SolutionFound, EndReroute}));
    EXPECT_TRUE(m_steps->Saw({AbortPlmIntegrityFailure, EndReroute}));
}

TEST_F(UserAction, AfterAReplaceAPortIsFoundAgainByItsFunctionalName)
{
    const QORComponentId chest = Make(PLMType_CoreReference);
    // A different component from the old lid; the functional name is what they have in common, and
    // what the reroute has to match.
    const QORComponentId newLid = Make("Socket", chest, {}, {.functionalName = "lid"});
    // A second port under another name, so that taking just any socket of the chest would fail the
    // test.
    Make("Socket", chest, {}, {.functionalName = "hinge"});
    ComponentLink& link = Link(joint, PathOf({boot, lid}), {"Target"});

    QORComponentId replacement;
    ASSERT_EQ(m_product.Replace(boot, chest, replacement), S_OK);
    EXPECT_EQ(RerouteOnUserActions(), S_OK);

    EXPECT_EQ(TargetOf(link), PathOf({replacement, newLid}));
    EXPECT_EQ(LeftToTheUser(), std::vector<QORComponentId>{});
    EXPECT_TRUE(m_steps->Saw({QORUFOEvent::FunctionalNameSuccess, QORUFOEvent::EndReroute}));
}

TEST_F(UserAction, NothingToRerouteIsNoFailure)
{
    ComponentLink& link = Link(joint, PathOf({front, left}), {"Target"});
    QORComponentId moved;
    ASSERT_EQ(m_product.Move(boot, bay, moved), S_OK);
    // The log does hold a move, but the link runs through the front axle and not through the boot.
    // Nothing is left over, so the message below reads like a full success, and only S_FALSE tells
    // that no relation was touched.
    EXPECT_EQ(RerouteOnUserActions(), S_FALSE);
    EXPECT_EQ(TargetOf(link), PathOf({front, left}));
    EXPECT_EQ(LeftToTheUser(), std::vector<QORComponentId>{});
    EXPECT_EQ(m_output->GetNLSMessage(), "Every relation was rerouted.");
}

TEST_F(UserAction, AnAssistedRequestIsOfferedWhereTheLogSaysTheTargetHasGone)
{
    Declared("Target").contexts.emplace_back();
    ComponentLink& link = Link(joint, PathOf({boot, lid}), {"Target"});
    QORComponentId moved;
    // No reroute on user actions follows: the launch itself has to find the move in the log.
    ASSERT_EQ(m_product.Move(boot, bay, moved), S_OK);

    for (const bool inverse : {false, true}) {
        SCOPED_TRACE(inverse ? "from an inverse descriptor" : "from the pointing component");
        QORTyxRerouteRequest request;
        if (inverse) {
            // The request alone keeps the descriptor that lends the relation.
            const auto descriptor = QORTyxInverseRelationsDescriptorImpl::GetInverseRelationsDescriptorImpl(lid);
            // The descriptor is asked about the lid alone, without the boot, and still gives the
            // relation that points at {boot, lid}.
            QORListPtrQORTyxOutputRelation relations;
            ASSERT_EQ(descriptor->GetInverseRelations(relations), S_OK);
            ASSERT_EQ(relations.Size(), 1);
            request.AddAssistedReroute(relations.Items().front());
        } else {
            request.AddAssistedReroute(&Output(link));
        }
        // In the inverse case the descriptor and the list are out of scope by now, so the launch
        // depends on what the request holds on to.
        ASSERT_EQ(Launch(request), S_OK);
        const std::vector<Proposal*> proposals = Proposals(Only());
        ASSERT_EQ(proposals.size(), 1);
        EXPECT_EQ(proposals[0]->GetStrategy(), Proposal::Strategy_UseSpecifiedTarget);
        EXPECT_EQ(proposals[0]->GetTarget(), PathOf({bay, moved, lid}));
        // A launch only proposes. The link keeps its old target, so the second round starts from
        // the same state as the first.
        EXPECT_EQ(TargetOf(link), PathOf({boot, lid}));
    }
}

TEST_F(UserAction, AnInsertionGivesABrokenContextTheNewOccurrenceAndLeavesItsSoundInputsAlone)
{
    ImportIntoTheLayoutOfTheAxle();
    // The input that points at the left wheel, {front, left}, which neither the delete nor the
    // insertion touches.
    const ComponentLink& input = *m_inputs[0];
    const QORComponentId contextBefore = PathOf({front, placed});
    // Breaks the context {front, placed}. The insertion below puts the same layout into the axle
    // again, but as another instance, so the context has to become {front, inserted}.
    ASSERT_EQ(m_product.Delete(placed), S_OK);

    QORComponentId inserted;
    ASSERT_EQ(m_product.Insert(axle, layout, inserted), S_OK);
    EXPECT_EQ(RerouteOnUserActions(), S_OK);

    QORTyxRelationContext* context = nullptr;
    ASSERT_EQ(Output(input).GetContext(context), S_OK);
    EXPECT_EQ(context->GetPointedComponent(), PathOf({front, inserted}));
    // Shows that the insertion gave a new occurrence, and that the check above did not pass merely
    // because the context stayed as it was.
    EXPECT_NE(context->GetPointedComponent(), contextBefore);
    EXPECT_EQ(TargetOf(input), PathOf({front, left}));
    EXPECT_EQ(LeftToTheUser(), std::vector<QORComponentId>{});
    using enum QORUFOEvent;
    EXPECT_TRUE(
        m_steps->Saw({BeginReroute, CreateContextUnit, ImpactSize, NoRerouteNecessary, AddContextRequest, EndReroute}));
}

/// The joint substitutes a chest for the trunk of the boot. A "Wep_StateVariable" relation is a master one: it cannot
/// be left to the user.
class SubstitutionInContext : public UserAction {
protected:
    void SetUp() override
    {
        UserAction::SetUp();
        chest = Make(PLMType_CoreReference);
        flap = Make("Socket", trunk, {}, {.functionalName = "flap"});
        // The chest gets a counterpart for the lid but none for the flap, so a link to {boot, lid}
        // can be solved and one to {boot, flap} cannot.
        newLid = Make("Socket", chest, {}, {.functionalName = "lid"});
    }

    QORComponentId chest, flap, newLid;
};

TEST_F(SubstitutionInContext, ReroutesWhatTheJointSeesOfTheReplacedStructureAndLeavesASlaveWithoutSolutionToTheUser)
{
    ComponentLink& slave = Link(joint, PathOf({boot, lid}), {"Target"});
    ComponentLink& master = Link(joint, PathOf({boot, lid}), {"Wep_StateVariable"});
    ComponentLink& lost = Link(joint, PathOf({boot, flap}), {"Target"});
    // Outside the structure that is replaced, the car.
    ComponentLink& outside = Link(joint, left, {"Target"});

    QORComponentId substitute;
    ASSERT_EQ(m_product.Substitute(joint, boot, chest, substitute), S_OK);
    EXPECT_EQ(RerouteOnUserActions(), S_OK);

    EXPECT_EQ(TargetOf(slave), PathOf({substitute, newLid}));
    EXPECT_EQ(TargetOf(master), PathOf({substitute, newLid}));
    EXPECT_EQ(TargetOf(lost), PathOf({boot, flap}));
    EXPECT_EQ(TargetOf(outside), left);
    // All four links start at the joint, so the single entry shows only that one relation is left;
    // its solution context below tells which.
    ASSERT_EQ(LeftToTheUser(), std::vector{joint});
    // LeftToTheUser has left the cursor at the end.
    m_output->Begin();
    QORComponentId solutionContext, solution;
    m_output->GetSolution(solutionContext, solution);
    // A relation without solution is listed with its old path as the context and an empty
    // solution.
    EXPECT_EQ(solutionContext, PathOf({boot, flap}));
    EXPECT_EQ(solution, QORComponentId());
    EXPECT_TRUE(m_output->IsEditLinksAvailable());
    EXPECT_TRUE(m_steps->Saw({QORUFOEvent::NoRerouteOutsideDag, QORUFOEvent::FunctionalNameSuccess}));
}

TEST_F(SubstitutionInContext, AMasterWithoutSolutionStopsTheWholeReroute)
{
    ComponentLink& slave = Link(joint, PathOf({boot, lid}), {"Target"});
    ComponentLink& master = Link(joint, PathOf({boot, flap}), {"Wep_StateVariable"});

    QORComponentId substitute;
    ASSERT_EQ(m_product.Substitute(joint, boot, chest, substitute), S_OK);
    EXPECT_EQ(RerouteOnUserActions(), E_FAIL);

    // The slave could have gone to {substitute, newLid}, as in the test above, yet it keeps its
    // old path: when a master fails, no link is changed.
    EXPECT_EQ(TargetOf(slave), PathOf({boot, lid}));
    EXPECT_EQ(TargetOf(master), PathOf({boot, flap}));
    // The relation is still listed, but unlike a slave's it is not offered for editing.
    EXPECT_FALSE(m_output->IsEditLinksAvailable());
    EXPECT_EQ(LeftToTheUser(), std::vector{joint});
}

/// The joint, a connection, reads the lid of the boot in the context of the boot.
class ConnectionInContext : public UserAction {
protected:
    void SetUp() override
    {
        UserAction::SetUp();
        // Import also links the joint to itself and to the boot as context. Only the input is
        // kept, because the context can be reached through it.
        input = &Import(joint, boot, PathOf({boot, lid}));
    }

    QORComponentId Context()
    {
        QORTyxRelationContext* context = nullptr;
        EXPECT_EQ(Output(*input).GetContext(context), S_OK);
        // Without a context the result is an empty identifier, so a test fails on the comparison
        // and not on a null pointer.
        return context ? context->GetPointedComponent() : QORComponentId();
    }

    /// Replaces the boot by a chest with a lid of its own: the context and the input follow, nothing is left.
    void ReplaceTheBootAndExpectTheRelationsToFollow()
    {
        const QORComponentId chest = Make(PLMType_CoreReference);
        const QORComponentId newLid = Make("Socket", chest, {}, {.functionalName = "lid"});
        QORComponentId replacement;
        ASSERT_EQ(m_product.Replace(boot, chest, replacement), S_OK);
        EXPECT_EQ(RerouteOnUserActions(), S_OK);

        // Context and input have to move together: boot becomes the replacement, and {boot, lid}
        // becomes {replacement, newLid}, which still starts with the context.
        EXPECT_EQ(Context(), replacement);
        EXPECT_EQ(TargetOf(*input), PathOf({replacement, newLid}));
        EXPECT_EQ(LeftToTheUser(), std::vector<QORComponentId>{});
    }

    ComponentLink* input = nullptr;
};

TEST_F(ConnectionInContext, FollowsAReplacementWithItsContextAndInput)
{
    ReplaceTheBootAndExpectTheRelationsToFollow();
}

TEST_F(ConnectionInContext, IsLeftWholeToTheUserAfterAMove)
{
    QORComponentId moved;
    ASSERT_EQ(m_product.Move(boot, bay, moved), S_OK);
    EXPECT_EQ(RerouteOnUserActions(), S_FALSE);

    EXPECT_EQ(Context(), boot);
    EXPECT_EQ(TargetOf(*input), PathOf({boot, lid}));
    // Each relation of the unit, with what was found for the context.
    const std::vector<QORComponentId> left = LeftToTheUser();
    ASSERT_FALSE(left.empty());
    // Every entry has to come from the joint; how many relations the unit lists is left open.
    EXPECT_EQ(std::ranges::count(left, joint), std::ssize(left));
    m_output->Begin();
    QORComponentId contextSolutionContext, contextSolution;
    m_output->GetContextSolution(contextSolutionContext, contextSolution);
    // The context's solution was found and is handed to the user, although the context itself
    // still points at the boot.
    EXPECT_EQ(contextSolution, PathOf({bay, moved}));
    EXPECT_TRUE(m_steps->Saw({QORUFOEvent::SkipRelation, QORUFOEvent::PostCheckFailure}));
}

TEST_F(UserAction, ASolutionThatIsNotLoadedLeavesTheRelationToTheUser)
{
    Declared("Target").contexts.emplace_back();
    ComponentLink& link = Link(joint, PathOf({boot, lid}), {"Target"});
    QORComponentId moved;
    ASSERT_EQ(m_product.Move(boot, bay, moved), S_OK);
    // With the moved instance loaded, the first test reroutes such a link to {bay, moved, lid};
    // the unload is what leaves it to the user here.
    ASSERT_EQ(m_product.Unload(moved), S_OK);

    EXPECT_EQ(RerouteOnUserActions(), S_FALSE);
    EXPECT_EQ(TargetOf(link), PathOf({boot, lid}));
    ASSERT_EQ(LeftToTheUser(), std::vector{joint});
    m_output->Begin();
    QORComponentId solutionContext, solution;
    m_output->GetSolution(solutionContext, solution);
    // The log knows where the boot went, but a path through an instance that is not loaded is not
    // offered.
    EXPECT_EQ(solution, QORComponentId());
}

TEST_F(UserAction, ARefreshedOutputDropsARelationThatIsGoneAndKeepsTheOthers)
{
    ComponentLink& broken = Link(joint, boot, {"Target"});
    ComponentLink& kept = Link(joint, front, {"Target"});
    const auto output = QORRef<QORUFOServiceOutput>::Adopt(QORUFOServiceOutput::Create());
    ASSERT_EQ(output->AddEntry({&Output(broken), boot, trunk}), S_OK);
    // After the relation come the solution's context, the solution, the context solution's context
    // and the context solution. The entry above leaves the last two empty, so values mixed up
    // between the entries would show.
    ASSERT_EQ(output->AddEntry({&Output(kept), front, axle, car, car}), S_OK);

    QORListPtrQORTyxOutputRelation breaking;
    breaking.Append(&Output(broken));
    ASSERT_EQ(QORTyxOutputRelation::Break(breaking), S_OK);
    // Puts the cursor on the first entry, the very one that the refresh drops.
    output->Begin();
    output->Refresh();

    std::vector<QORComponentId> listed;
    for (output->Begin(); output->GetRelation(); output->Next()) {
        // Both relations start at the joint, so the pointed component is what tells them apart.
        listed.push_back(output->GetRelation()->GetPointedComponent());
        QORComponentId solutionContext, solution, contextSolutionContext, contextSolution;
        output->GetSolution(solutionContext, solution);
        output->GetContextSolution(contextSolutionContext, contextSolution);
        EXPECT_EQ(std::vector({solutionContext, solution, contextSolutionContext, contextSolution}),
                  std::vector({front, axle, car, car}));
    }
    EXPECT_EQ(listed, std::vector{front});
}

TEST_F(UserAction, AnAssistedRequestGoesOnWhenTheLogHasNoSolutionForAMasterRelationSubstitutedInContext)
{
    // A wheel without hub stands in for the left wheel, as the front axle uses it.
    const QORComponentId bare = Make("Wheel");
    ComponentLink& master = Link(joint, PathOf({front, left, hub}), {"Wep_StateVariable"});
    QORComponentId substitute;
    ASSERT_EQ(m_product.Substitute(front, left, bare, substitute), S_OK);

    // In a reroute on user actions, a master without solution ends everything with E_FAIL. Here
    // the launch still succeeds, and the processing of the request runs to its end after
    // NoSolution.
    ASSERT_EQ(LaunchAssistedReroute(master), S_OK);
    EXPECT_TRUE(m_steps->Saw({QORUFOEvent::BeginReroute, QORUFOEvent::NoSolution, QORUFOEvent::EndRequestProcessing}));
    EXPECT_EQ(TargetOf(master), PathOf({front, left, hub}));
}

TEST_F(UserAction, AnUnsupportedActionStopsTheRerouteOfTheSupportedOnesBefore)
{
    Declared("Target").contexts.emplace_back();
    ComponentLink& link = Link(joint, PathOf({boot, lid}), {"Target"});
    QORComponentId moved;
    ASSERT_EQ(m_product.Move(boot, bay, moved), S_OK);

    for (const auto category : {QORUFOUserActionCategories::Duplicate, QORUFOUserActionCategories::ChangeApplicability,
                                QORUFOUserActionCategories{7}}) {
        SCOPED_TRACE(QORUFODumpCategory(category));
        // Works on a copy with the extra action at its end, so the move is read first and the
        // product's own log stays the same for each round.
        std::vector<QORRef<QORUFOUserActionInformation>> actions(m_product.GetUserActions().begin(),
                                                                 m_product.GetUserActions().end());
        actions.push_back(QORMakeRef<QORUFOUserActionInformation>(category, front.GetPLMID()));
        m_output.Reset();
        EXPECT_EQ(QORUFOReroute::RelationalRerouteOnUserAction(m_product.GetSpace(), actions, m_output.Out()),
                  E_NOTIMPL);
        // The move alone would have led the link to {bay, moved, lid}.
        EXPECT_EQ(TargetOf(link), PathOf({boot, lid}));
        // Even a refused log has to give an output, since this reads it; it lists nothing.
        EXPECT_EQ(LeftToTheUser(), std::vector<QORComponentId>{});
        EXPECT_TRUE(m_steps->Saw({QORUFOEvent::ImpactOn, QORUFOEvent::AbortNoSupport}));
    }
}

/// A context unit passes its solutions through the cut to their longest common occurrence, unless the switch of
/// the link layer turns that step off; either way the replacement is followed.
class CommonOccurrence : public ConnectionInContext, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        ConnectionInContext::SetUp();
        // The switch disables the step, so a parameter of true means that no cut takes place.
        QORPLMIdentificationAccessToolbox::OverrideActivation("UFO_DisablePMR", GetParam());
    }

    void TearDown() override
    {
        // The override is made by a static call and outlasts the fixture; left on, it would turn
        // the step off for the tests that follow.
        QORPLMIdentificationAccessToolbox::OverrideActivation("UFO_DisablePMR", false);
        ConnectionInContext::TearDown();
    }
};

TEST_P(CommonOccurrence, IsCutOnlyWhileTheStepIsOn)
{
    ReplaceTheBootAndExpectTheRelationsToFollow();
    using enum QORUFOEvent;
    const std::vector<QORUFOEvent> cut = {PmrStart, PmrAddItem, PmrDone, PmrCutFailure};
    if (GetParam()) {
        // Finding none of the four events gives the end of the list: the step was not even
        // started.
        EXPECT_EQ(std::ranges::find_first_of(m_steps->events, cut), m_steps->events.end());
    } else {
        // The context and its input, and a calculation that succeeds.
        EXPECT_EQ(std::ranges::count(m_steps->events, PmrAddItem), 2);
        EXPECT_TRUE(m_steps->Saw({PmrStart, PmrAddItem, PmrAddItem, PmrDone, AddContextRequest, EndReroute}));
        EXPECT_EQ(std::ranges::count(m_steps->events, PmrCutFailure), 0);
    }
}

// The names follow the step and not the switch: true gives "Off", as in
// Switch/CommonOccurrence.IsCutOnlyWhileTheStepIsOn/Off.
INSTANTIATE_TEST_SUITE_P(Switch, CommonOccurrence, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Off" : "On"; });

TEST_F(UserAction, APrefixIsWhatTheDeeperPathHasBeforeItFollowsTheOtherAndACutTakesItOff)
{
    // The order of the two paths does not matter; the deeper one gives the prefix. In {bay, front,
    // left, lid} against {left, lid}, the shorter path's first element, left, is at position 2,
    // the rest agrees, and the two elements before it are the prefix. Paths of equal depth have
    // none.
    const struct {
        std::vector<QORComponentId> a;
        std::vector<QORComponentId> b;
        HRESULT result;
        std::vector<QORComponentId> prefix;
    } prefixes[] = {
        {{bay, front, left, lid}, {left, lid}, S_OK, {bay, front}},
        {{left, lid}, {bay, front, left, lid}, S_OK, {bay, front}},
        {{front, left}, {front, left}, E_INVALIDARG, {}},
        // The deeper path may end before the other does.
        {{bay, front, left, lid}, {left, lid, boot}, S_OK, {bay, front}},
        {{bay, front, left}, {left, lid}, S_OK, {bay, front}},
        {{left, lid}, {bay, front, left}, S_OK, {bay, front}},
        {{bay, front, left}, {front, lid}, E_INVALIDARG, {}},
        {{bay, front}, {lid}, E_INVALIDARG, {}},
        // But it may not go on beyond the other, nor differ from it.
        {{bay, front, left, lid}, {front, left}, E_INVALIDARG, {}},
        {{bay, front, left}, {lid, left}, E_INVALIDARG, {}},
        {{front, left}, {}, E_INVALIDARG, {}},
    };
    for (const auto& row : prefixes) {
        QORComponentId prefix;
        EXPECT_EQ(QORUFOSupport::ComputePrefix(PathOf(row.a), PathOf(row.b), prefix), row.result);
        // After a failure nothing is asked of the output, so the failing rows leave their expected
        // prefix empty.
        if (row.result == S_OK) {
            EXPECT_EQ(prefix, PathOf(row.prefix));
        }
    }

    // Each row cuts {bay, front, left}. An empty prefix leaves it whole. A prefix equal to the
    // path is refused, since nothing would remain, and so is {front}, which occurs in the path but
    // not at its start.
    const struct {
        std::vector<QORComponentId> prefix;
        HRESULT result;
        std::vector<QORComponentId> cut;
    } cuts[] = {
        {{}, S_OK, {bay, front, left}},
        {{bay}, S_OK, {front, left}},
        {{bay, front, left}, E_INVALIDARG, {}},
        {{front}, E_INVALIDARG, {}},
    };
    for (const auto& row : cuts) {
        QORComponentId cut;
        EXPECT_EQ(QORUFOSupport::CutPrefix(PathOf({bay, front, left}), PathOf(row.prefix), cut), row.result);
        if (row.result == S_OK) {
            EXPECT_EQ(cut, PathOf(row.cut));
        }
    }
}
