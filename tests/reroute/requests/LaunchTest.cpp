#include "reroute/requests/RerouteTest.h"
#include "varnholt/platform/components/QORPLMAttributeAccess.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/relations/access/AccessInterfaces.h"
#include "varnholt/reroute/requests/QORTyxEquivalentFactory.h"

using namespace varnholt::test;

namespace {

class Reroute : public RerouteTest {
protected:
    static QORQuvAny StampOf(const QORComponentId& component)
    {
        QORQuvAny stamp;
        EXPECT_EQ(QORIxoRestrictedServices::GetMasterStamp(component, stamp), S_OK);
        return stamp;
    }

    /// The pointing components of the relations that end at `target`.
    static std::vector<QORComponentId> PointingAt(const QORComponentId& target)
    {
        const auto descriptor = QORTyxInverseRelationsDescriptorImpl::GetInverseRelationsDescriptorImpl(target);
        QORListPtrQORTyxOutputRelation relations;
        EXPECT_EQ(descriptor->GetInverseRelations(relations), S_OK);
        std::vector<QORComponentId> pointing;
        for (const QORTyxOutputRelation* const relation : relations)
            pointing.push_back(relation->GetPointingComponent());
        return pointing;
    }
};

/// Writes down what the launch tells it.
class Steps final : public QORITyxLinkAccessListener {
public:
    void OnStart(int kind, int count) override
    {
        notes.push_back("start " + std::to_string(kind) + " " + std::to_string(count));
    }
    void OnStepStart(int, int) override { notes.emplace_back("step"); }
    void OnStepEnd(int, int, unsigned char succeeded) override
    {
        notes.emplace_back(succeeded == 1 ? "done" : "failed " + std::to_string(succeeded));
    }
    void OnEnd(int kind) override { notes.push_back("end " + std::to_string(kind)); }

    std::vector<std::string> notes;
};

}  // namespace

TEST_F(Reroute, ProposesAnotherVersionAndMovesTheLinkOnlyAtTheCommit)
{
    ComponentLink& link = Link(joint, trunk, {"Target"});
    const QORComponentId version = NewVersion(trunk);
    const QORQuvAny stamp = StampOf(joint);

    ASSERT_EQ(LaunchAssistedReroute(link), S_OK);
    ASSERT_EQ(m_launched->Size(), 1);
    Assistant& assistant = Only();
    EXPECT_EQ(assistant.GetType(), Assistant::Type::Relation);
    EXPECT_EQ(assistant.GetState(), Assistant::State::ProposalsAvailable);
    EXPECT_EQ(assistant.GetDiagnostic(), Assistant::Diagnostic::FindAlternative);
    const std::vector<Proposal*> proposals = Proposals(assistant);
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0]->GetTarget(), version);
    EXPECT_EQ(proposals[0]->GetStrategy(), Proposal::Strategy_UseAlternativeVersion);
    EXPECT_EQ(proposals[0]->GetStatus(), Proposal::Status_Valid);
    EXPECT_EQ(proposals[0]->GetScore(), 100);
    EXPECT_EQ(TargetOf(link), trunk);
    EXPECT_FALSE(m_launched->IsReadyForCommit());
    EXPECT_EQ(m_launched->Commit(), E_FAIL);
    EXPECT_EQ(TargetOf(link), trunk);

    ASSERT_EQ(proposals[0]->Select(), S_OK);
    EXPECT_EQ(m_launched->Commit(), S_OK);
    EXPECT_EQ(TargetOf(link), version);
    EXPECT_THAT(PointingAt(version), testing::ElementsAre(joint));
    EXPECT_THAT(PointingAt(trunk), testing::IsEmpty());
    EXPECT_FALSE(StampOf(joint) == stamp) << "the component is marked modified";
}

TEST_F(Reroute, KeepingTheCurrentTargetOrNotCommittingChangesNothing)
{
    ComponentLink& link = Link(joint, trunk, {"Target"});
    NewVersion(trunk);
    const QORQuvAny stamp = StampOf(joint);
    for (const bool commits : {true, false}) {
        QORTyxRerouteRequest request;
        request.AddAssistedReroute(&Output(link));
        ASSERT_EQ(Launch(request), S_OK);
        Assistant& assistant = Only();
        ASSERT_EQ(Proposals(assistant).at(0)->Select(), S_OK);
        if (commits) {
            EXPECT_EQ(assistant.KeepCurrent(), S_OK);
            EXPECT_EQ(m_launched->Commit(), S_OK);
        }
        m_launched.reset();
        EXPECT_EQ(TargetOf(link), trunk);
        EXPECT_TRUE(StampOf(joint) == stamp);
    }
}

TEST_F(Reroute, AnEmptyRequestHasNothingToCommit)
{
    QORTyxRerouteRequest request;
    EXPECT_TRUE(request.IsEmpty());
    ASSERT_EQ(Launch(request), S_OK);
    EXPECT_EQ(m_launched->Size(), 0);
    EXPECT_EQ(++*m_launched, nullptr);
    EXPECT_EQ(m_launched->GetNextIntegrityUnitAssistant(), nullptr);
    EXPECT_TRUE(m_launched->IsReadyForCommit());
    EXPECT_EQ(m_launched->Commit(), S_OK);
}

TEST_F(Reroute, AnExplicitTargetIsAppliedAndTheCurrentOneLeavesNothingToReroute)
{
    ComponentLink& link = Link(joint, trunk, {"Target"});
    QORTyxRerouteRequest same;
    same.AddExplicitReroute(&Output(link), trunk);
    ASSERT_EQ(Launch(same), S_OK);
    Assistant& unchanged = Only();
    EXPECT_EQ(unchanged.GetDiagnostic(), Assistant::Diagnostic::UseTarget);
    EXPECT_EQ(unchanged.GetState(), Assistant::State::NothingToReroute);
    EXPECT_THAT(Proposals(unchanged), testing::IsEmpty());

    QORTyxRerouteRequest request;
    request.AddAssistedReroute(&Output(link)).AddExplicitReroute(&Output(link), wheel);
    ASSERT_EQ(Launch(request), S_OK);
    Assistant& assistant = Only();
    QORListPtrQORTyxRerouteElementaryRequest entries;
    assistant.GetElementaryRequests(entries);
    ASSERT_EQ(entries.Size(), 1);
    QORComponentId target;
    EXPECT_EQ(entries[1]->GetExplicitTarget(target), S_OK);
    EXPECT_EQ(target, wheel);
    const std::vector<Proposal*> proposals = Proposals(assistant);
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0]->GetStrategy(), Proposal::Strategy_UseSpecifiedTarget);
    ASSERT_EQ(proposals[0]->Select(), S_OK);
    EXPECT_EQ(m_launched->Commit(), S_OK);
    EXPECT_EQ(TargetOf(link), wheel);
}

TEST_F(Reroute, ARequestThatCannotBeMetIsRefused)
{
    const ComponentLink& first = Link(joint, trunk, {"Target"});
    const ComponentLink& second = Link(joint, axle, {"Target"});
    QORTyxOutputRelation& relation = Output(first);
    QORTyxOutputRelation& other = Output(second);
    const auto refused = [&](QORTyxRerouteRequest& request) {
        QORError* error = nullptr;
        EXPECT_EQ(Access::IsRerouteRequestValid(request, error), E_INVALIDARG);
        EXPECT_EQ(error, nullptr);
        return Launch(request) == E_INVALIDARG && !m_launched;
    };
    QORTyxRerouteRequest toItself, toNothing;
    EXPECT_TRUE(refused(toItself.AddExplicitReroute(&relation, joint)));
    EXPECT_TRUE(refused(toNothing.AddExplicitReroute(&relation, {})));

    QORTyxRerouteRequest two;
    two.AddExplicitReroute(&relation, wheel).AddExplicitReroute(&other, wheel);
    QORError* error = nullptr;
    EXPECT_EQ(Access::IsRerouteRequestValid(two, error), E_NOTIMPL);
    EXPECT_EQ(Launch(two), S_OK) << "only the validation asks for integrity units";
    EXPECT_EQ(m_launched->Size(), 2);
}

TEST_F(Reroute, TellsTheListenerEachSimulatedLink)
{
    ComponentLink& link = Link(joint, trunk, {"Target"});
    NewVersion(trunk);
    NewVersion(trunk);
    QORTyxRerouteRequest request;
    request.AddAssistedReroute(&Output(link));
    Steps steps;
    ASSERT_EQ(Launch(request, &steps), S_OK);
    EXPECT_THAT(steps.notes, testing::ElementsAre("start 0 2", "step", "done", "step", "done", "end 0"));
}

TEST_F(Reroute, TheCommitWaitsForASwitchOfLoadingModes)
{
    ComponentLink& link = Link(joint, trunk, {"Target"});
    NewVersion(trunk);
    ASSERT_EQ(LaunchAssistedReroute(link), S_OK);
    ASSERT_EQ(Proposals(Only()).at(0)->Select(), S_OK);
    {
        const varnholt::ScopedProxyTransaction switching(m_product.GetSpace(), QorPLMTransactionSwitch);
        EXPECT_EQ(m_launched->Commit(), E_ACCESSDENIED);
        EXPECT_EQ(TargetOf(link), trunk);
    }
    EXPECT_EQ(m_launched->Commit(), S_OK);
    EXPECT_NE(TargetOf(link), trunk);
}

TEST_F(Reroute, NamesStatusesStrategiesAndDiagnosticsFromItsCatalog)
{
    ComponentLink& link = Link(joint, trunk, {"Target"});
    NewVersion(trunk);
    ASSERT_EQ(LaunchAssistedReroute(link), S_OK);
    Assistant& assistant = Only();
    Proposal& proposal = *Proposals(assistant).at(0);
    const auto text = [](auto message) {
        QORUnicodeString out;
        message(out);
        return out.ToStdString();
    };
    EXPECT_EQ(text([&](auto& out) { assistant.GetDiagnosticMessage(out); }),
              "The relation is in order; other targets can be offered.");
    EXPECT_EQ(text([&](auto& out) { proposal.GetStrategyMessage(out); }), "Use another version of the target.");
    const std::pair<Proposal::Strategy, std::string> strategies[] = {
        {Proposal::Strategy_ExtendContextScope, "Look beyond the present context."},
        {Proposal::Strategy(7), "The target cannot be used."},
        {Proposal::Strategy_UseAlternativeVersion, "Use another version of the target."},
    };
    for (const auto& [strategy, message] : strategies) {
        proposal.SetStrategy(strategy);
        EXPECT_EQ(proposal.GetStrategy(), strategy);
        EXPECT_EQ(text([&](auto& out) { proposal.GetStrategyMessage(out); }), message);
    }

    proposal.AttachIntegrityError(QORMakeRef<QORError>("IgrGeneralError_003", "QORTyxIgrErrors"));
    const std::string reason =
        QORMakeRef<QORError>("IgrGeneralError_003", "QORTyxIgrErrors")->GetNLSMessage().ToStdString();
    const std::pair<Proposal::Status, std::string> cases[] = {
        {Proposal::Status_Valid, "The target is valid."},
        {Proposal::Status_PlmIntegrityViolation, "The relation may not point at this target : " + reason},
        {Proposal::Status_TargetSelectionBreaksLinks, "Choosing this target breaks some links."},
        {Proposal::Status_FatalError, "The target cannot be used."},
    };
    for (const auto& [status, message] : cases) {
        proposal.SetStatus(status);
        EXPECT_EQ(text([&](auto& out) { proposal.GetStatusMessage(out); }), message);
    }
}

TEST_F(Reroute, NormalizingTheTargetOfARelationProposalThatMovesAContextIsAContractViolation)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ComponentLink& link = Link(joint, trunk, {"Target"});
    NewVersion(trunk);
    ASSERT_EQ(LaunchAssistedReroute(link), S_OK);
    auto& manager = dynamic_cast<QORTyxEntityRerouteManager&>(Only());
    ImportIntoTheLayoutOfTheAxle();
    QORTyxRelationContext* context = nullptr;
    ASSERT_EQ(Output(*m_inputs[0]).GetContext(context), S_OK);

    Proposal proposal(trunk, manager, Proposal::Strategy_UseSpecifiedTarget);
    proposal.AddContextTransaction(*context, PathOf({rear, placed}));
    EXPECT_DEATH(proposal.NormalizeTarget(trunk), "AssertionFailed:pTransaction && pTransaction->GetType \\(\\) == "
                                                  "QORTyxRelationRerouteTransaction::RELATION");
}

TEST_F(Reroute, FollowsAPortByItsFunctionToAnotherVersionOfItsOwner)
{
    ComponentLink& link = Link(joint, hub, {"Target"});
    const QORComponentId wheel2 = NewVersion(wheel);
    Keep(LoadVersionOf(m_product, hub, varnholt::ProductStructure::Kinship::MajorVersion, wheel2));
    const QORComponentId named = Make("Socket", wheel2, {}, {.functionalName = "hub"});
    ASSERT_EQ(LaunchAssistedReroute(link), S_OK);
    const std::vector<Proposal*> proposals = Proposals(Only());
    ASSERT_EQ(proposals.size(), 1u) << "the port that the wheel has already is no new target";
    EXPECT_EQ(proposals[0]->GetTarget(), named);
    EXPECT_EQ(proposals[0]->GetStrategy(), Proposal::Strategy_PreserveFunction);
}

TEST_F(Reroute, APortWithoutAVersionInSessionHasNoEquivalentWhetherItIsMatchedByIdentityOrByName)
{
    EXPECT_EQ(S_OK,
              varnholt::DefinePLMType({.name = "VuskTrelmLogicalPort", .parent = PLMType_CorePort, .package = "Cars"}));
    const struct {
        const char* type;
        const char* name;
    } ports[] = {{"VuskTrelmLogicalPort", "spoke"}, {"Socket", "valve"}};
    for (const auto& row : ports) {
        const QORComponentId port = Make(row.type, wheel, {}, {.functionalName = row.name});
        ASSERT_EQ(m_product.Unload(port), S_OK);

        QORListValQORComponentId found;
        Proposal::Strategy strategy = Proposal::Strategy_ChangeBundleOwner;
        EXPECT_EQ(QORTyxEquivalentFactory::GetEquivalentsByLogicalIdentity(port, found, strategy), S_OK) << row.type;
        EXPECT_TRUE(found.IsEmpty()) << row.type;
        EXPECT_EQ(strategy, Proposal::Strategy_PreserveFunction) << row.type;
    }
}
