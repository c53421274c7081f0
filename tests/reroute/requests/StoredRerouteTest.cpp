/*
 * Takes one assisted reroute through commit, undo, redo and reopen, and after each step reads from
 * the layout's link which identifier it names. The fixture links the layout to the old shape
 * before any version is loaded. The test then gets the relation from the layout's descriptor and
 * commits the single proposal made for it.
 */
#include "support/RepositoryTest.h"
#include "support/Reroutes.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/links/services/PLMLinkFacade.h"

namespace varnholt::test {
namespace {

/// The layout of a stored joint points at the feature of its shape, which has a new version.
class StoredReroute : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        m_joint = NewReference("Joint");
        m_layout = NewRepresentation("Layout", 1);
        m_shape = NewRepresentation("Shape", 8);
        EXPECT_TRUE(Product().CreateInstance(m_joint, m_layout));
        EXPECT_TRUE(Product().CreateInstance(m_joint, m_shape));
        Require(FeatureOf(m_layout).SetLink("bolt", &FeatureOf(m_shape)), "SetLink");
        // Loaded after the link is made, so the link still names the old shape and there is
        // something to reroute.
        m_version = Keep(LoadVersionOf(Product(), m_shape, ProductStructure::Kinship::MajorVersion));
    }

    /// The identifier that the layout's link names.
    static QORPLMID TargetOf(const QORComponentId& layout)
    {
        return PLMLinkFacade(FeatureOf(layout).GetLink("bolt")).GetTargetId();
    }

    QORComponentId m_joint, m_layout, m_shape, m_version;
};

}  // namespace

TEST_F(StoredReroute, KeepsTheNewTargetThroughSaveAndReopenAndUndoRestoresTheOldOne)
{
    const auto descriptor = QORTyxLinksAndRelationsDescriptorImpl::GetLinksAndRelationsDescriptorImpl(m_layout);
    QORListPtrQORTyxOutputRelation relations;
    ASSERT_EQ(descriptor->GetRelations(relations), S_OK);
    ASSERT_EQ(relations.Size(), 1);
    QORTyxRerouteRequest request;
    request.AddAssistedReroute(relations);

    host::History history;
    // The history begins before the commit, so that Undo and Redo have the link's change to play.
    ASSERT_EQ(history.Begin("reroute"), S_OK);
    EXPECT_EQ(CommitTheOnlyProposal(request), m_version);
    EXPECT_EQ(TargetOf(m_layout), m_version.GetPLMID());

    EXPECT_EQ(history.Undo(), S_OK);
    EXPECT_EQ(TargetOf(m_layout), m_shape.GetPLMID());
    EXPECT_EQ(history.Redo(), S_OK);
    EXPECT_EQ(TargetOf(m_layout), m_version.GetPLMID());

    // The identifiers held by the fixture date from before the reopen, so the layout is looked up
    // anew with Again.
    Reopen(m_joint, LoadingMode::EditMode);
    EXPECT_EQ(TargetOf(Again(m_layout)), m_version.GetPLMID());
}

}  // namespace varnholt::test
