#include "support/RelationTest.h"

namespace varnholt::test {
namespace {

using ComponentLinkTest = RelationTest;

// A link to a whole component has no solver: its life goes through its relation alone.
TEST_F(ComponentLinkTest, IsUnloadedGarbagedRestoredAndRemovedWithoutASolver)
{
    ComponentLink& source = Link(m_a, m_b);
    QORTyxLinkInterface& link = source.Link();
    ASSERT_EQ(link.GetSolver(), nullptr);
    QORTyxRelationInterface* const relation = source.Relation();
    ASSERT_TRUE(relation);
    unsigned char solved = 2;
    ASSERT_EQ(link.IsSolvedInRelation(solved), S_OK);
    EXPECT_EQ(solved, 1);  // its target is in session
    const unsigned id = link.GetId();

    ASSERT_EQ(link.Unload(), S_OK);
    EXPECT_FALSE(source.HasLink());
    ASSERT_EQ(QORTyxLink::GetLink(id, source), S_OK);
    EXPECT_EQ(&source.Link(), &link);
    EXPECT_EQ(source.Relation(), relation);

    // The relation is not told of a garbage that keeps the binding, nor then of the restore.
    ASSERT_EQ(link.GarbageWithoutUnbind(), S_OK);
    ASSERT_EQ(link.Restore(), S_OK);
    EXPECT_EQ(relation->CountValidLinks(), 1);
    ASSERT_EQ(link.Garbage(), S_OK);
    ASSERT_EQ(link.Unload(), S_OK);  // which removes a garbaged link
    EXPECT_FALSE(source.HasLink());
    EXPECT_EQ(QORTyxLinkFactory::GetFactoryOfDocument(*m_document)->GetIterator(QORTyxLinkFilters::State::All).Size(),
              0);
}

TEST_F(ComponentLinkTest, OutsideAnyComponentBindsToNothingWithoutFailing)
{
    // A source in no component gives its link neither a table nor a relation, so no component to bind to.
    ComponentLink& loose = m_sources.emplace_back(*m_document, QORComponentId());
    ASSERT_EQ(loose.PointAt(m_b), S_OK);
    ASSERT_FALSE(loose.Link().GetLinkTable());
    QORRef<QORILinkableObject> target;
    EXPECT_EQ(loose.Link().Bind(target.Out()), S_OK);
    EXPECT_FALSE(target);
}

TEST_F(ComponentLinkTest, AContextualLinkMovesItsContextAndInputOnlyWithAnUsableMemento)
{
    using Status = QORTyxLink::GenericLinkStatus;
    ComponentLink& input = Import(m_a, m_b, m_c);
    QORTyxContextualLink& contextual = *input.Link().GetContextualLink();
    QORTyxLinkInterface& context = *contextual.GetContextLink();

    const auto refused = QORMakeRef<QORGenericLinkMemento>(m_b, m_c, Status::TypeMismatch);
    EXPECT_EQ(contextual.SetNewState(refused.Get()), S_FALSE);
    EXPECT_EQ(input.Link().GetPointedComponentId(), m_c);
    EXPECT_EQ(context.GetPointedComponentId(), m_b);

    QORRef<QORGenericLinkMemento> memento;
    ASSERT_EQ(contextual.SimulateSetContextAndInput(m_c, m_b, memento), Status::Usable);
    ASSERT_EQ(contextual.SetNewState(memento.Get()), S_OK);
    EXPECT_EQ(input.Link().GetPointedComponentId(), m_b);
    EXPECT_EQ(contextual.GetContextLink()->GetPointedComponentId(), m_c);
}

}  // namespace
}  // namespace varnholt::test
