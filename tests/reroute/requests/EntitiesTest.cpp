#include "reroute/requests/RerouteTest.h"
#include "varnholt/relations/access/QORTyxRelationSnapshotSpecification.h"
#include "varnholt/reroute/requests/QORTyxEntityRerouteManager.h"
#include "varnholt/reroute/requests/QORTyxRelationalEditServices.h"
#include "varnholt/reroute/requests/RerouteManagers.h"

using namespace varnholt::test;

namespace {

/// A bundle of two links from the joint to the ports of the wheel, and a new version of the wheel that has only one of
/// them.
class Bundle : public RerouteTest {
protected:
    void SetUp() override
    {
        RerouteTest::SetUp();
        rim = Make("Socket", wheel, {}, {.functionalName = "rim"});
    }

    void MakeBundle(LinkKind kind)
    {
        kind.bundleId = &m_bundle;
        m_hub = &Link(joint, hub, kind);
        m_rim = &Link(joint, rim, kind);
        wheel2 = NewVersion(wheel);
        hub2 = Keep(LoadVersionOf(m_product, hub, varnholt::ProductStructure::Kinship::MajorVersion, wheel2));
    }

    QORComponentId rim, wheel2, hub2;
    ComponentLink* m_hub = nullptr;
    ComponentLink* m_rim = nullptr;
    unsigned m_bundle = 0;
};

}  // namespace

TEST_F(Bundle, MovesToAnotherVersionOfItsOwnerAndUnsetsWhatHasNoEquivalent)
{
    MakeBundle({"DFT_Result", "Reference2"});
    QORTyxRerouteRequest request;
    request.AddAssistedReroute(&Output(*m_hub));
    ASSERT_EQ(Launch(request), S_OK);
    Assistant& assistant = Only();
    EXPECT_EQ(assistant.GetType(), Assistant::Type::Bundle);
    QORListPtrQORTyxOutputRelation unrequested;
    EXPECT_FALSE(assistant.GetUnrequestedRelations(unrequested));
    ASSERT_EQ(unrequested.Size(), 1);
    EXPECT_EQ(unrequested[1]->GetPointedComponent(), rim);

    const std::vector<Proposal*> proposals = Proposals(assistant);
    ASSERT_EQ(proposals.size(), 1u) << "the present owner changes nothing";
    EXPECT_EQ(proposals[0]->GetTarget(), wheel2);
    EXPECT_EQ(proposals[0]->GetStrategy(), Proposal::Strategy_ChangeBundleOwner);
    EXPECT_EQ(proposals[0]->GetStatus(), Proposal::Status_TargetSelectionBreaksLinks);
    QORListPtrQORTyxOutputRelation affected;
    EXPECT_EQ(S_OK, proposals[0]->GetAffectedRelations(affected));
    ASSERT_EQ(affected.Size(), 1);
    EXPECT_EQ(affected[1]->GetPointedComponent(), rim);

    ASSERT_EQ(proposals[0]->Select(), S_OK) << "a weak relation may be unset";
    EXPECT_EQ(m_launched->Commit(), S_OK);
    EXPECT_EQ(TargetOf(*m_hub), hub2);
    EXPECT_EQ(m_rim->Relation(), nullptr) << "an unset link is in no relation";
}

TEST_F(Bundle, AStrongRelationIsNotUnset)
{
    MakeBundle({"Target"});
    QORTyxRerouteRequest request;
    request.AddAssistedReroute(&Output(*m_rim));
    ASSERT_EQ(Launch(request), S_OK);
    const std::vector<Proposal*> proposals = Proposals(Only());
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_FALSE(proposals[0]->CanBeSelected());
    EXPECT_EQ(proposals[0]->Select(), E_FAIL);
    EXPECT_FALSE(m_launched->IsReadyForCommit());
}

TEST_F(Bundle, TakesAnExplicitTargetOnlyWhereTheCallerAllowsIt)
{
    MakeBundle({"Target"});
    QORTyxRerouteRequest plain;
    plain.AddExplicitReroute(&Output(*m_hub), hub2);
    ASSERT_EQ(Launch(plain), S_OK);
    EXPECT_EQ(Only().GetState(), Assistant::State::ExplicitTargetRefused);

    QORTyxRerouteRequest allowed;
    allowed.GetLetter()->AddExplicitReroute(&Output(*m_hub), hub2, true);
    ASSERT_EQ(Launch(allowed), S_OK);
    Assistant& assistant = Only();
    const std::vector<Proposal*> proposals = Proposals(assistant);
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0]->GetTarget(), wheel2);
    EXPECT_EQ(proposals[0]->GetStrategy(), Proposal::Strategy_UseSpecifiedTarget);
    ASSERT_EQ(proposals[0]->Select(), S_OK);
    EXPECT_EQ(m_launched->Commit(), S_OK);
    EXPECT_EQ(TargetOf(*m_hub), hub2);
    EXPECT_EQ(TargetOf(*m_rim), rim) << "a relation that was not named stays";
}

TEST_F(Bundle, TwoRelationsAskedForApartHaveOneAssistant)
{
    MakeBundle({"Target"});
    QORTyxRerouteRequest request;
    request.AddAssistedReroute(&Output(*m_hub)).AddAssistedReroute(&Output(*m_rim));
    ASSERT_EQ(Launch(request), S_OK);
    Assistant& assistant = Only();
    QORListPtrQORTyxOutputRelation relations;
    EXPECT_EQ(assistant.GetRelations(relations), S_OK);
    ASSERT_EQ(relations.Size(), 2);
    const auto& manager = dynamic_cast<const QORTyxEntityRerouteManager&>(assistant);
    EXPECT_EQ(manager.GetRelationInterface(), relations[1]->GetRelationI()) << "the first relation names the bundle";
}

TEST_F(Bundle, AProbeFindsTheManagerOfTheEntityThatARelationBelongsTo)
{
    MakeBundle({"Target"});
    ComponentLink& plain = Link(joint, wheel, {"Target"});
    unsigned lone = 0;
    ComponentLink& alone = Link(joint, trunk, {.role = "Target", .bundleId = &lone});
    ComponentLink& unasked = Link(joint, hub, {"Support"});
    QORTyxRerouteRequest request;
    request.AddAssistedReroute(&Output(*m_hub)).AddAssistedReroute(&Output(plain)).AddAssistedReroute(&Output(alone));
    varnholt::RerouteManagers managers;
    ASSERT_EQ(managers.BuildManagers(request), S_OK);
    ASSERT_EQ(managers.Size(), 3u);
    ASSERT_EQ(managers[0].GetType(), Assistant::Type::Bundle);
    ASSERT_EQ(managers[2].GetType(), Assistant::Type::Relation) << "a relation alone in its bundle moves alone";

    using Type = Assistant::Type;
    const struct {
        const char* name;
        ComponentLink* link;
        Type probe;
        QORTyxEntityRerouteManager* manager;
    } rows[] = {
        {"asked for in a bundle", m_hub, Type::Bundle, &managers[0]},
        {"not asked for, in the same bundle", m_rim, Type::Bundle, &managers[0]},
        {"plain", &plain, Type::Relation, &managers[1]},
        {"alone in its bundle", &alone, Type::Bundle, &managers[2]},
        {"not asked for", &unasked, Type::Relation, nullptr},
    };
    for (const auto& row : rows) {
        const varnholt::ProbeRerouteManager probe(*row.link->Relation());
        EXPECT_EQ(probe.GetType(), row.probe) << row.name;
        EXPECT_EQ(managers.FindManagerOf(*row.link->Relation()), row.manager) << row.name;
    }

    varnholt::ProbeRerouteManager probe(*plain.Relation());
    EXPECT_EQ(probe.ComputeProposedTargets(false), E_NOTIMPL);
    QORTyxOutputRelation* relation = nullptr;
    EXPECT_EQ(probe.GetRelation(relation), E_NOTIMPL);
    QORListPtrQORTyxRerouteElementaryRequest entries;
    probe.GetElementaryRequests(entries);
    EXPECT_EQ(entries.Size(), 0);
    EXPECT_TRUE(probe.GetProposedTargets().empty());
}

namespace {

/// The layout of the axle, as it is used in the front axle, takes two inputs: the left wheel of that axle, and the
/// boot.
class Context : public RerouteTest {
protected:
    void SetUp() override
    {
        RerouteTest::SetUp();
        ImportIntoTheLayoutOfTheAxle();
    }

    QORTyxRelationContext& RelationContext()
    {
        QORTyxRelationContext* context = nullptr;
        EXPECT_EQ(Output(*m_inputs[0]).GetContext(context), S_OK);
        return *context;
    }
};

}  // namespace

TEST_F(Context, MovesWithAllItsInputsToAnotherOccurrenceInOneCommit)
{
    QORListPtrQORTyxOutputRelation relations;
    for (const ComponentLink* const input : m_inputs)
        relations.Append(&Output(*input));
    QORTyxRelationSnapshotIterator snapshots(relations);
    QORTyxRelationSnapshotSpecificationIterator specifications(QORIPLMComponent_var(layout.GetObjectInSession()).Get(),
                                                               snapshots);
    ASSERT_EQ(specifications.SetTargetId(PathOf({rear, placed})), S_OK);

    EXPECT_EQ(QORTyxRelationalEditServices::Reroute(specifications), S_OK);
    EXPECT_EQ(TargetOf(*m_inputs[0]), PathOf({rear, left}));
    EXPECT_EQ(TargetOf(*m_inputs[1]), boot);
    EXPECT_EQ(RelationContext().GetPointedComponent(), PathOf({rear, placed}));
}

TEST_F(Context, ARelationAskedForAloneBringsItsWholeContext)
{
    QORTyxRerouteRequest request;
    request.AddAssistedReroute(&Output(*m_inputs[1]));
    ASSERT_EQ(Launch(request), S_OK);
    Assistant& assistant = Only();
    EXPECT_EQ(assistant.GetType(), Assistant::Type::Context);
    QORListPtrQORTyxRerouteElementaryRequest entries;
    assistant.GetElementaryRequests(entries);
    ASSERT_EQ(entries.Size(), 1) << "the context itself was not asked for";
    EXPECT_EQ(entries[1]->GetType(), QORTyxRerouteElementaryRequest::RELATION);

    const auto& manager = dynamic_cast<const QORTyxEntityRerouteManager&>(assistant);
    const QORTyxRelationInterface* const named = manager.GetRelationInterface();
    EXPECT_NE(named, nullptr);
    EXPECT_TRUE(named == Output(*m_inputs[0]).GetRelationI() || named == Output(*m_inputs[1]).GetRelationI())
        << "an input of the context names it";

    varnholt::RerouteManagers managers;
    ASSERT_EQ(managers.BuildManagers(request), S_OK);
    for (const ComponentLink* const input : m_inputs) {
        EXPECT_EQ(varnholt::ProbeRerouteManager(*input->Relation()).GetType(), Assistant::Type::Context);
        EXPECT_EQ(managers.FindManagerOf(*input->Relation()), &managers[0]) << "either input finds the context";
    }
}

TEST_F(Bundle, ExplicitTargetsThatAreAllCurrentLeaveNothingToReroute)
{
    MakeBundle({"Target"});
    QORTyxRerouteRequest request;
    request.GetLetter()->AddExplicitReroute(&Output(*m_hub), hub, true);
    ASSERT_EQ(Launch(request), S_OK);
    Assistant& assistant = Only();
    EXPECT_THAT(Proposals(assistant), testing::IsEmpty());
    EXPECT_EQ(assistant.GetState(), Assistant::State::NothingToReroute);
    EXPECT_TRUE(m_launched->IsReadyForCommit() || assistant.KeepCurrent() == S_OK);
}

TEST_F(Context, AnExplicitContextIsTakenAsItIsOrRefusedWithoutProposal)
{
    const std::pair<QORComponentId, Assistant::State> cases[] = {
        {PathOf({front, placed}), Assistant::State::NothingToReroute},
        {trunk, Assistant::State::NoSolution},  // no owner in which to look for the inputs
        {PathOf({rear, placed}), Assistant::State::ProposalsAvailable},
    };
    for (const auto& [target, state] : cases) {
        QORTyxRerouteRequest request;
        request.AddExplicitReroute(&RelationContext(), target, false);
        ASSERT_EQ(Launch(request), S_OK);
        Assistant& assistant = Only();
        EXPECT_EQ(assistant.GetDiagnostic(), Assistant::Diagnostic::UseTarget);
        EXPECT_EQ(assistant.GetState(), state) << &target - &cases[0].first;
    }
}

namespace {

/// The layout of the axle also placed in a garage that holds eleven cars: under the garage each input of the layout has
/// eleven equivalents, one in each car, and the proposals are their combinations.
class CrowdedContext : public Context {
protected:
    void SetUp() override
    {
        Context::SetUp();
        QORPLMIdentificationAccessToolbox::OverrideActivation("Reroute_Find_Other_Occurrences", true);
        const QORComponentId garage = Make(PLMType_CoreReference);
        for (int car = 0; car < 11; ++car)
            Make("Mount", garage, this->car);
        parked = Keep(m_product.CreateInstance(garage, layout));
    }
    void TearDown() override
    {
        QORPLMIdentificationAccessToolbox::OverrideActivation("Reroute_Find_Other_Occurrences", false);
        Context::TearDown();
    }

    /// Reroutes the context into the garage with as many inputs as asked (two are there already).
    Assistant& RerouteIntoTheGarage(std::size_t inputs)
    {
        const QORComponentId more[] = {PathOf({rear, left}), PathOf({front, right})};
        for (std::size_t added = 0; m_inputs.size() < inputs; ++added)
            m_inputs.push_back(&Import(layout, PathOf({front, placed}), more[added]));
        m_request = std::make_unique<QORTyxRerouteRequest>();
        m_request->AddExplicitReroute(&RelationContext(), parked, false);
        EXPECT_EQ(Launch(*m_request), S_OK);
        return Only();
    }

    QORComponentId parked;
};

}  // namespace

TEST_F(CrowdedContext, ThreeInputsGiveEveryCombinationOfTheirEquivalents)
{
    Assistant& assistant = RerouteIntoTheGarage(3);
    EXPECT_EQ(Proposals(assistant).size(), 11u * 11u * 11u);
    EXPECT_EQ(assistant.GetState(), Assistant::State::ProposalsAvailable);
}

TEST_F(CrowdedContext, AFourthInputAfterMoreThanAThousandCombinationsDropsTheContext)
{
    Assistant& assistant = RerouteIntoTheGarage(4);
    EXPECT_THAT(Proposals(assistant), testing::IsEmpty());
    EXPECT_EQ(assistant.GetState(), Assistant::State::NoSolution);
}
