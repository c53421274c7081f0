#include "reroute/requests/RerouteTest.h"
#include "varnholt/platform/events/QORQuvEventController.h"
#include "varnholt/reroute/user_actions/QORUFOReroute.h"
#include "varnholt/reroute/user_actions/QORUFORerouteDebuger.h"
#include "varnholt/reroute/user_actions/QORUFOServiceOutput.h"

using namespace varnholt::test;

namespace {

/// Writes down the events of the reroute on user actions, in their order.
class Steps final : public QORQuvEventListener {
public:
    void OnEvent(const QORQuvEventContext& context) override
    {
        if (context.GetSourceName() == QORQuvKeyString("tyx_ufo"))
            events.push_back(static_cast<QORUFOEvent>(context.GetEvent().id));
    }

    /// Whether `expected` happened in that order, with anything in between.
    bool Saw(std::initializer_list<QORUFOEvent> expected) const
    {
        auto next = events.begin();
        for (const QORUFOEvent event : expected) {
            next = std::find(next, events.end(), event);
            if (next == events.end())
                return false;
            ++next;
        }
        return true;
    }

    std::vector<QORUFOEvent> events;
};

/// The trunk has a port "lid"; the car gets a bay, under which the boot can be moved.
class UserAction : public RerouteTest {
protected:
    void SetUp() override
    {
        RerouteTest::SetUp();
        GetTrelmIDicMgr()->AddRole("Narrow");
        lid = Make("Socket", trunk, {}, {.functionalName = "lid"});
        bay = Make("Mount", car, Make(PLMType_CoreReference));
        QORQuvEventController::get().AddListener(m_steps.Get());
    }

    void TearDown() override
    {
        QORQuvEventController::get().RemoveListener(m_steps.Get());
        RerouteTest::TearDown();
    }

    static QORComponentId PathOf(const std::vector<QORComponentId>& elements)
    {
        QORComponentId path;
        QORComponentId::GetComplexId_(elements, path);
        return path;
    }

    HRESULT RerouteOnUserActions()
    {
        m_output.Reset();
        return QORUFOReroute::RelationalRerouteOnUserAction(m_product.GetSpace(), m_product.GetUserActions(),
                                                            m_output.Out());
    }

    /// The pointing components of the relations that the reroute has left to the user.
    std::vector<QORComponentId> LeftToTheUser()
    {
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
    EXPECT_EQ(RerouteOnUserActions(), S_OK);

    EXPECT_EQ(TargetOf(followed), PathOf({bay, moved, lid}));
    EXPECT_EQ(TargetOf(kept), PathOf({boot, lid}));
    EXPECT_EQ(TargetOf(refused), boot);
    EXPECT_EQ(LeftToTheUser(), std::vector{narrow});
    EXPECT_TRUE(m_output->IsEditLinksAvailable());

    using enum QORUFOEvent;
    EXPECT_TRUE(m_steps->Saw({BeginReroute, ImpactOn, SkipComponent, StartRelationAnalysis, EndReroute}));
    EXPECT_TRUE(m_steps->Saw({SolutionFound, EndReroute}));
    EXPECT_TRUE(m_steps->Saw({AbortPlmIntegrityFailure, EndReroute}));
}

TEST_F(UserAction, AfterAReplaceAPortIsFoundAgainByItsFunctionalName)
{
    const QORComponentId chest = Make(PLMType_CoreReference);
    const QORComponentId newLid = Make("Socket", chest, {}, {.functionalName = "lid"});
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
    EXPECT_EQ(RerouteOnUserActions(), S_FALSE);
    EXPECT_EQ(TargetOf(link), PathOf({front, left}));
    EXPECT_EQ(LeftToTheUser(), std::vector<QORComponentId>{});
}

TEST_F(UserAction, AnAssistedRequestIsOfferedWhereTheLogSaysTheTargetHasGone)
{
    Declared("Target").contexts.emplace_back();
    ComponentLink& link = Link(joint, PathOf({boot, lid}), {"Target"});
    QORComponentId moved;
    ASSERT_EQ(m_product.Move(boot, bay, moved), S_OK);

    for (const bool inverse : {false, true}) {
        SCOPED_TRACE(inverse ? "from an inverse descriptor" : "from the pointing component");
        QORTyxRerouteRequest request;
        if (inverse) {
            // The request alone keeps the descriptor that lends the relation.
            const auto descriptor = QORTyxInverseRelationsDescriptorImpl::GetInverseRelationsDescriptorImpl(lid);
            QORListPtrQORTyxOutputRelation relations;
            ASSERT_EQ(descriptor->GetInverseRelations(relations), S_OK);
            ASSERT_EQ(relations.Size(), 1);
            request.AddAssistedReroute(relations.Items().front());
        } else {
            request.AddAssistedReroute(&Output(link));
        }
        ASSERT_EQ(Launch(request), S_OK);
        const std::vector<Proposal*> proposals = Proposals(Only());
        ASSERT_EQ(proposals.size(), 1);
        EXPECT_EQ(proposals[0]->GetStrategy(), Proposal::Strategy_UseSpecifiedTarget);
        EXPECT_EQ(proposals[0]->GetTarget(), PathOf({bay, moved, lid}));
        EXPECT_EQ(TargetOf(link), PathOf({boot, lid}));
    }
}
