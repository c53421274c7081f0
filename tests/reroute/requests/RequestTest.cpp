#include "reroute/requests/RerouteTest.h"

using namespace varnholt::test;

namespace {

/// Requests on two plain relations of the joint, and on the context of the layout of the axle.
class Request : public RerouteTest {
protected:
    void SetUp() override
    {
        RerouteTest::SetUp();
        ImportIntoTheLayoutOfTheAxle();
        m_plain = &Link(joint, trunk, {"Target"});
        m_synchronised = &Link(joint, axle, {.role = "Target", .attributes = {{"Length", PLMType_CoreRepReference}}});
    }

    QORTyxRelationContext& ContextOf(const ComponentLink& input)
    {
        QORTyxRelationContext* context = nullptr;
        EXPECT_EQ(Output(input).GetContext(context), S_OK);
        return *context;
    }

    /// The explicit target of a relation, or null.
    static QORComponentId TargetIn(const QORTyxRerouteRequest& request, QORTyxOutputRelation& relation)
    {
        const auto* const target = request.GetLetter()->GetRelationTargets().Locate(&relation);
        return target ? target->target : QORComponentId();
    }

    ComponentLink* m_plain = nullptr;
    ComponentLink* m_synchronised = nullptr;
};

}  // namespace

TEST_F(Request, KeepsEachEntryOnceAndTheFirstTargetOfEach)
{
    QORTyxOutputRelation& relation = Output(*m_plain);
    QORTyxRerouteRequest request;
    EXPECT_TRUE(request.IsEmpty());
    request.AddAssistedReroute(&relation).AddAssistedReroute(&relation);
    EXPECT_FALSE(request.IsEmpty());
    EXPECT_EQ(request.GetLetter()->GetAssistedRelations().Size(), 1);

    request.AddExplicitReroute(&relation, wheel).AddExplicitReroute(&relation, axle);
    EXPECT_EQ(TargetIn(request, relation), wheel);

    QORTyxRelationContext& context = ContextOf(*m_inputs[0]);
    request.AddAssistedReroute(&context).AddAssistedReroute(&context);
    EXPECT_EQ(request.GetLetter()->GetAssistedContexts().Size(), 1);
}

TEST_F(Request, IsConsistentOnlyWithTargetsThatTheEntriesCanTake)
{
    QORTyxRelationContext& context = ContextOf(*m_inputs[0]);
    QORTyxOutputRelation& plain = Output(*m_plain);
    QORTyxOutputRelation& synchronised = Output(*m_synchronised);
    const auto consistent = [](auto* entry, const QORComponentId& target) {
        QORTyxRerouteRequest request;
        if constexpr (std::is_same_v<decltype(entry), QORTyxRelationContext*>)
            request.AddExplicitReroute(entry, target, true);
        else
            request.AddExplicitReroute(entry, target);
        return request.GetLetter()->CheckConsistency();
    };
    EXPECT_TRUE(consistent(&plain, wheel));
    EXPECT_FALSE(consistent(&plain, {}));
    EXPECT_FALSE(consistent(&plain, joint)) << "a relation does not point at its own component";
    EXPECT_FALSE(consistent(&plain, PathOf({front, joint})));
    EXPECT_TRUE(consistent(&synchronised, joint)) << "unless it synchronises attributes of it";
    EXPECT_TRUE(consistent(&context, PathOf({rear, placed})));
    EXPECT_FALSE(consistent(&context, layout)) << "a context is never its own component";
    EXPECT_FALSE(consistent(&context, PathOf({placed, layout})));

    QORTyxRerouteRequest stale;
    stale.AddAssistedReroute(&plain);
    Link(joint, wheel, {"Target"});
    EXPECT_FALSE(stale.GetLetter()->CheckConsistency()) << "a new link ends the descriptor of the relations";
}

TEST_F(Request, MergesAContextWithAllItsInputsOrNotAtAll)
{
    QORTyxOutputRelation& plain = Output(*m_plain);
    QORTyxRelationContext& context = ContextOf(*m_inputs[0]);
    QORTyxOutputRelation& first = Output(*m_inputs[0]);
    QORTyxOutputRelation& second = Output(*m_inputs[1]);
    const QORComponentId rearContext = PathOf({rear, placed});

    QORTyxRerouteRequest other;
    other.AddExplicitReroute(&context, rearContext, true).AddExplicitReroute(&plain, wheel).AddAssistedReroute(&plain);
    other.GetLetter()->AddExplicitReroute(&first, PathOf({rear, left}), false);

    QORTyxRerouteRequest incomplete;
    EXPECT_EQ(incomplete.GetLetter()->Merge(other), E_UNEXPECTED) << "the boot has no target";
    EXPECT_TRUE(incomplete.IsEmpty());

    other.GetLetter()->AddExplicitReroute(&second, boot, false);
    QORTyxRerouteRequest conflicting;
    conflicting.AddExplicitReroute(&context, rearContext, false).AddExplicitReroute(&plain, axle);
    EXPECT_EQ(conflicting.GetLetter()->Merge(other), S_OK);
    EXPECT_FALSE(conflicting.GetLetter()->GetContextTargets().Locate(&context)->minimalContext);
    EXPECT_EQ(TargetIn(conflicting, first), QORComponentId()) << "the context that differs keeps its inputs out";
    EXPECT_EQ(TargetIn(conflicting, plain), axle) << "its own target stays";

    // The flag is an octet: another non-zero value is another target too.
    QORTyxRerouteRequest otherFlag;
    otherFlag.AddExplicitReroute(&context, rearContext, 2);
    EXPECT_EQ(otherFlag.GetLetter()->Merge(other), S_OK);
    EXPECT_EQ(otherFlag.GetLetter()->GetContextTargets().Locate(&context)->minimalContext, 2);
    EXPECT_EQ(TargetIn(otherFlag, first), QORComponentId()) << "a context whose flag differs keeps its inputs out";

    QORTyxRerouteRequest merged;
    EXPECT_EQ(merged.GetLetter()->Merge(other), S_OK);
    EXPECT_EQ(merged.GetLetter()->GetContextTargets().Locate(&context)->target, rearContext);
    EXPECT_EQ(TargetIn(merged, first), PathOf({rear, left}));
    EXPECT_EQ(TargetIn(merged, second), boot);
    EXPECT_EQ(TargetIn(merged, plain), wheel);
    EXPECT_TRUE(merged.GetLetter()->GetAssistedRelations().IsEmpty()) << "what is to be proposed is not merged";
}
