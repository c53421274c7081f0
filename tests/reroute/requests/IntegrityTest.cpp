#include "reroute/requests/RerouteTest.h"
#include "varnholt/platform/object/ScopeExit.h"

using namespace varnholt::test;

namespace {

/// The joint's target must begin with the path of one of its supports, by mounts. Integrity units are on.
class Integrity : public RerouteTest {
protected:
    void SetUp() override
    {
        RerouteTest::SetUp();
        RequireSupport("[Mount]");
        Declared("Support").sizeConstraint = "Simple";
        m_target = &Link(joint, PathOf({front, left, hub}), {"Target"});
        m_support = &Link(joint, front, {"Support"});
    }

    /// The verdict, and the catalog and key of the error.
    std::tuple<HRESULT, std::string, std::string> Validate(QORTyxRerouteRequest& request)
    {
        QORRef<QORError> error;
        const HRESULT result = Access::IsRerouteRequestValid(request, error.Out());
        if (!error)
            return {result, "", ""};
        return {result, error->GetMsgCatalog(), error->GetMsgId()};
    }

    ComponentLink* m_target = nullptr;
    ComponentLink* m_support = nullptr;
};

}  // namespace

TEST_F(Integrity, AValidationAcceptsAConformingTargetAndRefusesAViolation)
{
    QORTyxRerouteRequest both;
    both.AddExplicitReroute(&Output(*m_target), PathOf({rear, left, hub}))
        .AddExplicitReroute(&Output(*m_support), rear);
    EXPECT_EQ(std::get<0>(Validate(both)), S_OK);

    QORTyxRerouteRequest alone;
    alone.AddExplicitReroute(&Output(*m_target), PathOf({rear, left, hub}));
    EXPECT_EQ(std::get<0>(Validate(alone)), S_FALSE) << "valid if its support follows";

    QORTyxRerouteRequest violating;
    violating.AddExplicitReroute(&Output(*m_target), PathOf({front, right, hub}));
    const auto [result, catalog, key] = Validate(violating);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(catalog, "QORTyxIgrErrors");
    EXPECT_FALSE(key.empty());
}

TEST_F(Integrity, WithoutUnitsAConditionIsNoObstacle)
{
    QORPLMIdentificationAccessToolbox::OverrideActivation("PLMIntegrity_IntegrityUnit_CompliantReroute", false);
    QORTyxRerouteRequest alone;
    alone.AddExplicitReroute(&Output(*m_target), PathOf({rear, left, hub}));
    EXPECT_EQ(std::get<0>(Validate(alone)), S_OK);
}

TEST_F(Integrity, ALaunchPutsARelationAndItsUnrequestedSupportInOneUnit)
{
    QORTyxRerouteRequest request;
    request.AddAssistedReroute(&Output(*m_target));
    ASSERT_EQ(Launch(request), S_OK);
    EXPECT_EQ(m_launched->Size(), 2) << "the support gets an assistant of its own";
    QORTyxRerouteIntegrityUnitAssistant* const unit = m_launched->GetNextIntegrityUnitAssistant();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(m_launched->GetNextIntegrityUnitAssistant(), nullptr);
    std::vector<Assistant*> members;
    while (Assistant* const member = unit->NextAssistant())
        members.push_back(member);
    ASSERT_EQ(members.size(), 2u);
    QORTyxOutputRelation* relation = nullptr;
    EXPECT_EQ(members[1]->GetRelation(relation), S_OK);
    EXPECT_EQ(relation->GetPointedComponent(), front);

    EXPECT_FALSE(unit->IsConsistent()) << "nothing is decided";
    EXPECT_EQ(members[0]->KeepCurrent(), S_OK);
    EXPECT_FALSE(unit->IsConsistent());
    EXPECT_EQ(members[1]->KeepCurrent(), S_OK);
    EXPECT_TRUE(unit->IsConsistent());
    EXPECT_EQ(m_launched->Commit(), S_OK);
}

TEST_F(Integrity, ALaunchDropsAProposalThatViolatesTheDictionary)
{
    QORTyxRerouteRequest request;
    request.AddExplicitReroute(&Output(*m_target), PathOf({front, right, hub}));
    ASSERT_EQ(Launch(request), S_OK);
    Assistant& assistant = *Assistants().at(0);
    EXPECT_THAT(Proposals(assistant), testing::IsEmpty());
    EXPECT_EQ(assistant.GetState(), Assistant::State::NoSolution);

    QORTyxRerouteRequest valid;
    valid.AddExplicitReroute(&Output(*m_target), PathOf({rear, left, hub}));
    ASSERT_EQ(Launch(valid), S_OK);
    const std::vector<Proposal*> proposals = Proposals(*Assistants().at(0));
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_TRUE(proposals[0]->CanBeSelected());
}

TEST_F(Integrity, ARelationOfNoUnitHasAUnitOfItsOwn)
{
    ComponentLink& plain = Link(joint, trunk, {"Default"});
    NewVersion(trunk);
    QORTyxRerouteRequest request;
    request.AddAssistedReroute(&Output(*m_target)).AddAssistedReroute(&Output(plain));
    ASSERT_EQ(Launch(request), S_OK);
    std::vector<int> sizes;
    while (QORTyxRerouteIntegrityUnitAssistant* const unit = m_launched->GetNextIntegrityUnitAssistant()) {
        int size = 0;
        while (unit->NextAssistant())
            ++size;
        sizes.push_back(size);
    }
    EXPECT_THAT(sizes, testing::UnorderedElementsAre(2, 1));

    std::vector<Assistant*> assistants = Assistants();
    const auto alone = std::ranges::find_if(assistants, [this](Assistant* assistant) {
        QORTyxOutputRelation* relation = nullptr;
        return assistant->GetRelation(relation) == S_OK && relation->GetPointedComponent() == trunk;
    });
    ASSERT_NE(alone, assistants.end());
    const std::vector<Proposal*> proposals = Proposals(**alone);
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_TRUE(proposals[0]->CanBeSelected()) << "its choice depends on no other";
}

namespace {

/// A connection in the axle whose target must begin in the axle.
class Normalization : public RerouteTest {
protected:
    void SetUp() override
    {
        RerouteTest::SetUp();
        Declared().contexts = {Context()};
        inAxle = Make("Joint", axle);
        m_link = &Link(inAxle, PathOf({left, hub}), {"Target"});
    }

    QORComponentId inAxle;
    ComponentLink* m_link = nullptr;
};

}  // namespace

TEST_F(Normalization, ALaunchShortensATargetThatBeginsAboveItsContext)
{
    QORTyxRerouteRequest request;
    request.AddExplicitReroute(&Output(*m_link), PathOf({front, right, hub}));
    ASSERT_EQ(Launch(request), S_OK);
    const std::vector<Proposal*> proposals = Proposals(Only());
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0]->GetTarget(), PathOf({right, hub}));
    ASSERT_EQ(proposals[0]->Select(), S_OK);
    ASSERT_EQ(m_launched->Commit(), S_OK);
    EXPECT_EQ(TargetOf(*m_link), PathOf({right, hub}));
}

TEST_F(Normalization, WithoutNormalizationATargetThatBeginsAboveItsContextIsDropped)
{
    QORPLMIdentificationAccessToolbox::OverrideActivation("PLMIntegrity_PathNormalization", false);
    const varnholt::ScopeExit normalizing(
        [] { QORPLMIdentificationAccessToolbox::OverrideActivation("PLMIntegrity_PathNormalization", true); });
    QORTyxRerouteRequest request;
    request.AddExplicitReroute(&Output(*m_link), PathOf({front, right, hub}));
    ASSERT_EQ(Launch(request), S_OK);
    Assistant& assistant = Only();
    EXPECT_THAT(Proposals(assistant), testing::IsEmpty());
    EXPECT_EQ(assistant.GetState(), Assistant::State::NoSolution);
    EXPECT_EQ(TargetOf(*m_link), PathOf({left, hub}));
}

TEST_F(Integrity, EachVersionOfTheSupportIsProposedWithTheSameVersionOfThePathThatBeginsWithIt)
{
    using varnholt::ProductStructure;
    const QORComponentId front2 =
        Keep(LoadVersionOf(m_product, front, ProductStructure::Kinship::MajorVersion, car, axle));
    const QORComponentId front3 =
        Keep(LoadVersionOf(m_product, front, ProductStructure::Kinship::MajorVersion, car, axle));
    QORTyxRerouteRequest request;
    request.AddAssistedReroute(&Output(*m_target)).AddAssistedReroute(&Output(*m_support));
    ASSERT_EQ(Launch(request), S_OK);
    Assistant* target = nullptr;
    Assistant* support = nullptr;
    for (Assistant* const assistant : Assistants()) {
        QORTyxOutputRelation* relation = nullptr;
        ASSERT_EQ(assistant->GetRelation(relation), S_OK);
        (relation->GetPointedComponent() == front ? support : target) = assistant;
    }
    ASSERT_TRUE(target && support);
    EXPECT_THAT(Targets(*support), testing::ElementsAre(front2, front3));
    const std::vector<Proposal*> targets = Proposals(*target);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0]->GetTarget(), PathOf({front2, left, hub}));
    EXPECT_EQ(targets[1]->GetTarget(), PathOf({front3, left, hub}));

    QORTyxRerouteIntegrityUnitAssistant* const unit = m_launched->GetNextIntegrityUnitAssistant();
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(Proposals(*support)[0]->Select(), S_OK);
    EXPECT_FALSE(unit->IsConsistent()) << "the target is not decided";
    ASSERT_EQ(targets[0]->Select(), S_OK);
    EXPECT_TRUE(unit->IsConsistent());
    ASSERT_EQ(m_launched->Commit(), S_OK);
    EXPECT_EQ(TargetOf(*m_target), PathOf({front2, left, hub}));
    EXPECT_EQ(TargetOf(*m_support), front2);
}
