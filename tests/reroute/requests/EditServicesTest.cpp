#include "reroute/requests/RerouteTest.h"
#include "varnholt/relations/access/QORTyxRelationSnapshotSpecification.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/reroute/requests/QORTyxRelationalEditServices.h"

using namespace varnholt::test;
using Specification = QORTyxRelationSnapshotSpecification;
using Specifications = QORTyxRelationSnapshotSpecificationIterator;

namespace {

/// The joint has a bundle of two links, to a bracket and to a plate, and a link of its own to a cover. A newer minor
/// version of the bracket and of the cover is in session.
class EditServices : public RerouteTest {
protected:
    void SetUp() override
    {
        RerouteTest::SetUp();
        bracket = Make(PLMType_CoreReference);
        plate = Make(PLMType_CoreReference);
        cover = Make(PLMType_CoreReference);
        m_bracket = &Link(joint, bracket, {.bundleId = &m_bundle});
        m_plate = &Link(joint, plate, {.bundleId = &m_bundle});
        m_cover = &Link(joint, cover);
        bracket2 = FollowedByMinorVersion(bracket);
        cover2 = FollowedByMinorVersion(cover);
    }

    QORComponentId FollowedByMinorVersion(const QORComponentId& reference)
    {
        Require(m_product.MarkSaved(reference), "save a reference");
        Require(m_product.Unload(reference), "unload a reference");
        return Keep(LoadVersionOf(m_product, reference, varnholt::ProductStructure::Kinship::MinorVersion));
    }

    /// The specifications of those links, in their order.
    std::unique_ptr<Specifications> Specify(std::initializer_list<const ComponentLink*> links,
                                            const QORComponentId& owner)
    {
        QORListPtrQORTyxOutputRelation relations;
        for (const ComponentLink* const link : links)
            relations.Append(&Output(*link));
        QORTyxRelationSnapshotIterator snapshots(relations);
        auto specifications =
            std::make_unique<Specifications>(QORIPLMComponent_var(owner.GetObjectInSession()).Get(), snapshots);
        m_specifications = specifications->GetSpecifications();
        return specifications;
    }

    std::vector<unsigned> Statuses() const
    {
        std::vector<unsigned> statuses;
        for (const QORRef<Specification>& specification : m_specifications)
            statuses.push_back(specification->GetRerouteStatus());
        return statuses;
    }

    static QORComponentId BuiltOn(const ComponentLink& link) { return link.Relation()->GetPointedComponentOnBuild(); }

    QORComponentId bracket, plate, cover, bracket2, cover2;
    ComponentLink* m_bracket = nullptr;
    ComponentLink* m_plate = nullptr;
    ComponentLink* m_cover = nullptr;
    unsigned m_bundle = 0;
    Specifications::Specifications m_specifications;
};

}  // namespace

TEST_F(EditServices, ARelationBuiltOnAnOlderMinorVersionMaySynchronizeItsBuildSpecification)
{
    const auto specifications = Specify({m_bracket, m_plate}, joint);
    ASSERT_EQ(m_specifications.size(), 2u);
    ASSERT_EQ(TargetOf(*m_bracket), bracket2) << "the relation follows the version in session";
    ASSERT_EQ(BuiltOn(*m_bracket), bracket);

    unsigned strategies = Specification::kUseVersionInSession | Specification::kSynchronizeBuildSpec;
    EXPECT_EQ(m_specifications[0]->GetRerouteStrategies(strategies), S_OK);
    EXPECT_EQ(strategies, Specification::kSynchronizeBuildSpec);
    strategies = Specification::kAnyStrategy;
    EXPECT_EQ(m_specifications[1]->GetRerouteStrategies(strategies), S_FALSE) << "the plate has nothing newer";
    EXPECT_EQ(strategies, Specification::kAnyStrategy);
}

TEST_F(EditServices, PreparingGivesAStatusToTheRelationsOfABundleOfWhichOneHasOne)
{
    const auto specifications = Specify({m_bracket, m_plate, m_cover}, joint);
    unsigned char changed = 2;
    EXPECT_EQ(QORTyxRelationalEditServices::PrepareForReroute(*specifications, changed), S_OK);
    EXPECT_EQ(changed, 0) << "nothing has a status yet, and there is no context";
    EXPECT_THAT(Statuses(), testing::ElementsAre(0u, 0u, 0u));

    m_specifications[1]->SetRerouteStatus(Specification::kSynchronizeBuildSpec);
    EXPECT_EQ(QORTyxRelationalEditServices::PrepareForReroute(*specifications, changed), S_OK);
    EXPECT_EQ(changed, 1);
    EXPECT_THAT(Statuses(),
                testing::ElementsAre(Specification::kSynchronizeBuildSpec, Specification::kSynchronizeBuildSpec, 0u))
        << "the cover could follow its version too, but it is in no bundle with the plate";

    EXPECT_EQ(QORTyxRelationalEditServices::Reroute(*specifications), S_OK);
    EXPECT_EQ(BuiltOn(*m_bracket), bracket2);
    EXPECT_EQ(BuiltOn(*m_plate), plate);
    EXPECT_EQ(BuiltOn(*m_cover), cover) << "a relation without a status is left as it was built";
}

TEST_F(EditServices, AStatusOfTheVersionInSessionMakesItTheTarget)
{
    const auto specifications = Specify({m_cover}, joint);
    m_specifications[0]->SetRerouteStatus(Specification::kUseVersionInSession);
    QORComponentId target;
    EXPECT_EQ(m_specifications[0]->GetTargetId(target), S_OK);
    EXPECT_EQ(target, cover2);
}

namespace {

/// The layout of the axle, in the front axle, takes the left wheel of that axle and the boot.
class ContextEditServices : public RerouteTest {
protected:
    void SetUp() override
    {
        RerouteTest::SetUp();
        ImportIntoTheLayoutOfTheAxle();
    }

    std::unique_ptr<Specifications> SpecifyInputs()
    {
        QORListPtrQORTyxOutputRelation relations;
        for (const ComponentLink* const input : m_inputs)
            relations.Append(&Output(*input));
        QORTyxRelationSnapshotIterator snapshots(relations);
        return std::make_unique<Specifications>(QORIPLMComponent_var(layout.GetObjectInSession()).Get(), snapshots);
    }

    const QORTyxRelationInterface& ContextRelation() { return *Output(*m_inputs[0]).GetContextRelation(); }
};

}  // namespace

TEST_F(ContextEditServices, AContextWithNothingToFollowEndsTheRerouteUnlessItHasATarget)
{
    auto specifications = SpecifyInputs();
    unsigned char changed = 2;
    EXPECT_EQ(QORTyxRelationalEditServices::PrepareForReroute(*specifications, changed), S_OK);
    EXPECT_EQ(changed, 0) << "the context is built on what is in session";

    EXPECT_EQ(QORTyxRelationalEditServices::Reroute(*specifications), S_FALSE);
    EXPECT_EQ(TargetOf(*m_inputs[0]), PathOf({front, left}));
    EXPECT_EQ(TargetOf(*m_inputs[1]), boot);
}

TEST_F(ContextEditServices, AContextBuiltOnAnOlderMinorVersionIsSynchronizedFirst)
{
    const QORTyxRelationInterface& context = ContextRelation();
    Require(m_product.MarkSaved(placed), "save the placed layout");
    Require(m_product.Unload(placed), "unload the placed layout");
    const QORComponentId placed2 =
        Keep(LoadVersionOf(m_product, placed, varnholt::ProductStructure::Kinship::MinorVersion, axle, layout));
    ASSERT_EQ(context.GetDynamicPointedComponentResolvedInSession(), PathOf({front, placed2}));

    auto specifications = SpecifyInputs();
    unsigned char changed = 2;
    EXPECT_EQ(QORTyxRelationalEditServices::PrepareForReroute(*specifications, changed), S_OK);
    EXPECT_EQ(changed, 1);

    EXPECT_EQ(QORTyxRelationalEditServices::Reroute(*specifications), S_OK);
    EXPECT_EQ(context.GetPointedComponentOnBuild(), PathOf({front, placed2}));
    EXPECT_EQ(TargetOf(*m_inputs[0]), PathOf({front, left}));
}
