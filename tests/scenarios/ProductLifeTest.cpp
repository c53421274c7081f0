// A product goes through the whole life that an application gives it: made, linked through a path of instances, saved
// to the repository, opened light, switched to edit, restructured, rerouted, checked, undone and redone, exported,
// saved, unloaded and opened again.

#include "support/RepositoryTest.h"
#include "support/Reroutes.h"
#include "varnholt/exchange/import_export/QORTyxImportExportManager.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/integrity/checker/QORTyxIgrComponentRelationValidity.h"
#include "varnholt/links/services/PLMLinkFacade.h"
#include "varnholt/links/universal/QORTyxTarvUniversalLink.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/platform/vault/QORHovUrl.h"
#include "varnholt/relations/access/QORTyxRestrictedServicesForPLMIntegrity.h"
#include "varnholt/reroute/user_actions/QORUFOReroute.h"
#include "varnholt/reroute/user_actions/QORUFOServiceOutput.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"
#include "varnholt/virtual_objects/paths/VirtualObjectInterfaces.h"

namespace varnholt::test {
namespace {

///     joint ─ layout
///           ─ fastener → fastener ─ bolt → bolt ─ shape
///           ─ bracket → bracket
///
/// The layout's feature points at the shape's feature as the joint uses it, through the fastener and the bolt.
class ProductLife : public RepositoryTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        SetDevelopmentStage(GetParam());
        RepositoryTest::SetUp();
    }
    void TearDown() override
    {
        RepositoryTest::TearDown();
        SetDevelopmentStage(false);
    }

    void Make()
    {
        m_joint = NewReference("Joint");
        m_layout = NewRepresentation("Layout", 1);
        m_shape = NewRepresentation("Shape", 8);
        const QORComponentId fastener = Product().CreateReference("Fastener");
        const QORComponentId bolt = Product().CreateReference("Bolt");
        const QORComponentId bracket = Product().CreateReference("Bracket");
        EXPECT_TRUE(Product().CreateInstance(m_joint, m_layout));
        m_fastener = Product().CreateInstance(m_joint, fastener);
        m_bolt = Product().CreateInstance(fastener, bolt);
        m_placed = Product().CreateInstance(bolt, m_shape);
        m_bracket = Product().CreateInstance(m_joint, bracket);

        const auto descriptor = QORMakeRef<PLMTyxVirtualObjectDescriptorImpl>(PathOf({m_fastener, m_bolt, m_placed}));
        EXPECT_EQ(S_OK, descriptor->SetTarget(&FeatureOf(m_shape)));
        Require(descriptor->CheckValidity(), "CheckValidity");
        QORITyxUniversalLink_var link;
        Require(QORTyxTarvUniversalLink::CreateV2(descriptor.Get(), link.Out()), "CreateV2");
        Require(FeatureOf(m_layout).SetLink("bolt", link.Get()), "SetLink through the instances");
    }

    /// The path that the layout's link names.
    QORPLMID NamedPath() const { return PLMLinkFacade(FeatureOf(Again(m_layout)).GetLink("bolt")).GetTargetId(); }

    /// The feature that the layout's link reaches; null when it reaches none.
    const Feature* Reached() const
    {
        QORBaseUnknown_var found, target;
        if (FAILED(FeatureOf(Again(m_layout)).FollowLink("bolt", found)))
            return nullptr;
        const QORHandle<QORITyxVirtualObject> snapshot = found;
        if (!snapshot)
            return nullptr;
        static_cast<void>(snapshot->GetTarget(target.Out()));  // a failure leaves no target, which is no feature
        return QORHandle<Feature>(target).Get();
    }

    /// What the integrity checker says of the layout's relations.
    HRESULT CheckLayout() const
    {
        QORTyxRelationSnapshotSpecificationIterator relations(
            QORIPLMComponent_var(Again(m_layout).GetObjectInSession()).Get());
        relations.Complete(QORTyxRelationSnapshotSpecification::Purpose::Integrity);
        QORRef<QORError> error;
        return QORTyxIgrComponentRelationValidity::IsComponentValid(relations, error.Out());
    }

    /// The picture of the shape that the visualisation exporter writes into a file.
    std::string Export() const
    {
        QORHovUrl url;
        EXPECT_EQ(S_OK, QORHovUrlUtils::FromNativeFilePathToUrl(m_folder.Path("shape.vmz"), url));
        Require(QORTyxImportExportManager::ExportFromComponentToFormatAndToUrl(
                    *Again(m_shape).GetObjectInSession(), "vmz", "AuthoringVisu", url, nullptr, ""),
                "export");
        return ReadFile(m_folder.Path("shape.vmz"));
    }

    QORComponentId m_joint, m_layout, m_shape, m_fastener, m_bolt, m_placed, m_bracket;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(, ProductLife, testing::Values(false, true), [](const testing::TestParamInfo<bool>& stage) {
    return stage.param ? "InDevelopment" : "InProduction";
});

TEST_P(ProductLife, GoesFromCreationThroughRestructureAndRerouteToAnotherOpening)
{
    Make();
    SaveProduct(m_joint);
    RestartSession();

    // Opened light: the components are there, no document is.
    const QORComponentId joint = OpenProduct(m_joint.GetPLMID(), LoadingMode::PLMMode);
    EXPECT_EQ(ModeOf(Again(m_shape)), "PLM_Mode");
    EXPECT_EQ(DocumentCount(), 0);

    // Switched to edit, the link reaches the shape through the instances.
    SwitchTo(Again(m_layout));
    SwitchTo(Again(m_shape));
    EXPECT_EQ(ModeOf(Again(m_shape)), "AuthoringFullEdit_Mode");
    const QORPLMID before = PathOf({Again(m_fastener), Again(m_bolt), Again(m_placed), Again(m_shape)}).GetPLMID();
    EXPECT_EQ(NamedPath(), before);
    EXPECT_EQ(Reached(), &FeatureOf(Again(m_shape)));
    EXPECT_EQ(CheckLayout(), S_OK);

    // Restructured: the bolt moves from the fastener into the bracket. A representation's relation has no
    // context in which the reroute on the user's actions could place a new path, so it is left to the user...
    host::History history;
    ASSERT_EQ(history.Begin("move the bolt"), S_OK);
    QORComponentId moved;
    ASSERT_EQ(Product().Move(PathOf({Again(m_fastener), Again(m_bolt)}), Again(m_bracket), moved), S_OK);
    QORRef<QORUFOServiceOutput> left;
    EXPECT_EQ(
        QORUFOReroute::RelationalRerouteOnUserAction(Product().GetSpace(), Product().GetUserActions(), left.Out()),
        S_FALSE);
    EXPECT_EQ(NamedPath(), before);
    left->Begin();
    ASSERT_NE(left->GetRelation(), nullptr);
    EXPECT_EQ(left->GetRelation()->GetPointingComponent(), Again(m_layout));
    EXPECT_TRUE(left->IsEditLinksAvailable());

    // ...who reroutes it there, where the shape now is.
    const QORComponentId after = PathOf({Again(m_bracket), moved, Again(m_placed), Again(m_shape)});
    QORTyxRerouteRequest request;
    request.AddExplicitReroute(left->GetRelation(), after);
    EXPECT_EQ(CommitTheOnlyProposal(request), after);
    left = nullptr;
    EXPECT_EQ(NamedPath(), after.GetPLMID());
    EXPECT_EQ(Reached(), &FeatureOf(Again(m_shape)));
    EXPECT_EQ(CheckLayout(), S_OK);

    // Undone, the link names the former path again; redone, the new one.
    ASSERT_EQ(history.Undo(), S_OK);
    EXPECT_EQ(NamedPath(), before);
    ASSERT_EQ(history.Redo(), S_OK);
    EXPECT_EQ(NamedPath(), after.GetPLMID());
    EXPECT_EQ(Reached(), &FeatureOf(Again(m_shape)));

    // Exported as it is in session.
    ASSERT_EQ(history.Begin("change the shape"), S_OK);
    ASSERT_EQ(FeatureOf(Again(m_shape)).SetValue(9), S_OK);
    EXPECT_EQ(Export(), "<feature=9;>");

    // Saved and unloaded: nothing of it stays in session.
    SaveProduct(joint);
    EXPECT_EQ(S_OK, m_bag.RemoveAll());
    EXPECT_FALSE(Again(m_shape).IsLoaded());
    EXPECT_EQ(DocumentCount(), 0);

    // Opened again, in this session and in a new one, it is as it was saved.
    for (const bool restart : {false, true}) {
        if (restart)
            RestartSession();
        OpenProduct(m_joint.GetPLMID(), LoadingMode::EditMode);
        EXPECT_EQ(NamedPath(), after.GetPLMID()) << "restart " << restart;
        EXPECT_EQ(Reached(), &FeatureOf(Again(m_shape))) << "restart " << restart;
        EXPECT_EQ(FeatureOf(Again(m_shape)).GetValue(), 9);
        EXPECT_EQ(FeatureOf(Again(m_layout)).GetValue(), 1);
        EXPECT_EQ(CheckLayout(), S_OK);
        EXPECT_EQ(S_OK, m_bag.RemoveAll());
    }
}

}  // namespace varnholt::test
