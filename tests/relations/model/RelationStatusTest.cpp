#include "support/RelationTest.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"
#include "varnholt/relations/model/QORTyxRelationSynchroActivationStatusMemento.h"
#include "varnholt/relations/services/QORTyxReidentificationRestrictedUsed.h"
#include "varnholt/relations/services/QORTyxRestrictedServicesForPLMCore2.h"

namespace varnholt::test {
namespace {

using testing::ElementsAre;
using Relation = QORTyxRelationInterface;
using Status = QORTyxRelationStatus;
using Synchro = QORTyxRelationSynchroStatus;
using enum ProductStructure::Kinship;

class RelationStatus : public RelationTest {
protected:
    static std::pair<Status, Synchro> StatusOf(const Relation& relation)
    {
        std::pair<Status, Synchro> status;
        static_cast<void>(relation.GetRelationStatus(status.first, status.second));  // the status is what is checked
        return status;
    }

    static bool IsUpToDate(const Relation& relation)
    {
        return StatusOf(relation).second == Synchro::SynchronizedSession;
    }

    /// The relation of a new link that is synchronised.
    Relation& Synchronized(const QORComponentId& target, LinkKind kind = {})
    {
        ComponentLink& source = Link(m_a, target, std::move(kind));
        EXPECT_EQ(source.Synchronize(), S_OK);
        return *source.Relation();
    }
};

TEST_F(RelationStatus, FollowsTheTargetThroughChangeUnloadAndDeletion)
{
    ComponentLink& source = Link(m_a, m_b);
    Relation& relation = *source.Relation();
    EXPECT_EQ(relation.Synchronize(true), E_FAIL) << "its link comes first";
    source.Synchronize();
    EXPECT_EQ(StatusOf(relation), std::pair(Status::Solver, Synchro::SynchronizedSession));
    EXPECT_EQ(relation.Synchronize(true), S_FALSE);

    EXPECT_EQ(S_OK, m_b.ToModify());
    EXPECT_EQ(StatusOf(relation), std::pair(Status::Solver, Synchro::UnsynchronizedSession));
    EXPECT_EQ(relation.Synchronize(true), S_OK);
    EXPECT_TRUE(IsUpToDate(relation));

    EXPECT_TRUE(relation.ComputeLinksResolutionStatus(nullptr));
    EXPECT_EQ(relation.ResetLinksResolutionStatus(nullptr), S_OK);

    EXPECT_EQ(S_OK, m_product.MarkSaved(m_b));
    EXPECT_EQ(S_OK, m_product.Unload(m_b));
    EXPECT_EQ(StatusOf(relation), std::pair(Status::NotOpened, Synchro::UnsynchronizedRemote));
    EXPECT_TRUE(relation.ComputeLinksResolutionStatus(nullptr)) << "in every status";
    EXPECT_EQ(S_OK, m_product.MarkMissing(m_b));
    EXPECT_EQ(StatusOf(relation).first, Status::BrokenRemote);
    EXPECT_EQ(S_OK, m_product.Load(m_b, {}, 1));
    EXPECT_EQ(S_OK, m_product.Delete(m_b));
    EXPECT_EQ(StatusOf(relation), std::pair(Status::BrokenSession, Synchro::Undefined));
}

TEST_F(RelationStatus, AStampThatCannotBeReadLeavesTheSynchronisationUndefinedWithSFalse)
{
    Relation& relation = Synchronized(m_b);
    EXPECT_EQ(S_OK, m_product.MarkSaved(m_b));
    EXPECT_EQ(S_OK, m_product.Unload(m_b));

    Synchro synchro = Synchro::SynchronizedSession;
    EXPECT_EQ(relation.GetSynchroStatus(synchro), S_FALSE);
    EXPECT_EQ(synchro, Synchro::Undefined);
}

TEST_F(RelationStatus, TheCategorySaysWhichElementsOfThePathCount)
{
    using Semantics = QORPLMRelationshipSemantics;
    EXPECT_EQ(S_OK, GetTrelmIDicMgr()->AddCategory(
                        {"Place", {}, {}, Semantics::Orientation::Forward, Semantics::SynchroSensitivity::AllButLast}));
    const QORComponentId instance = m_product.CreateInstance(m_product.CreateReference("Root"), m_b);

    struct Case {
        const char* category;
        bool survivesInstanceChange;
        bool survivesTargetChange;
    };
    for (const Case& row :
         {Case{"Reference", false, false}, Case{"Reference2", true, false}, Case{"Place", false, true}}) {
        Relation& relation = Synchronized(PathOf({instance, m_b}), {.category = row.category});
        EXPECT_EQ(S_OK, instance.ToModify());
        EXPECT_EQ(IsUpToDate(relation), row.survivesInstanceChange) << row.category;
        EXPECT_TRUE(SUCCEEDED(relation.Synchronize(false))) << row.category;  // S_FALSE where nothing changed
        EXPECT_EQ(S_OK, m_b.ToModify());
        EXPECT_EQ(IsUpToDate(relation), row.survivesTargetChange) << row.category;
    }
    EXPECT_EQ(StatusOf(*Link(m_a, m_b, {.category = "Reference3"}).Relation()).second, Synchro::Neutral);
    EXPECT_EQ(StatusOf(*Link(m_a, m_b, {"DFT_ViewDefinition"}).Relation()).second, Synchro::NotApplicable);
    EXPECT_EQ(StatusOf(*Link(m_a, PathOf({instance, m_c})).Relation()).first, Status::BrokenRemote) << "C is not in it";
}

TEST_F(RelationStatus, ANewLinkPutsItsRelationOutOfDateUntilItIsSynchronised)
{
    const Relation& relation = Synchronized(m_b);
    ComponentLink& added = Link(m_a, m_b);
    EXPECT_FALSE(IsUpToDate(relation));
    added.Synchronize();
    EXPECT_TRUE(IsUpToDate(relation));
}

TEST_F(RelationStatus, ADomainFollowsOnlyItsAttribute)
{
    EXPECT_EQ(S_OK, m_product.SetAttribute(m_b, "Length", 10));
    Relation& relation = Synchronized(m_b, {.attributes = {{"Length", PLMType_CoreRepReference}}});
    EXPECT_FALSE(relation.IsShareable());

    EXPECT_EQ(S_OK, m_product.SetAttribute(m_b, "Colour", "red"));
    EXPECT_TRUE(IsUpToDate(relation));
    EXPECT_EQ(S_OK, m_product.SetAttribute(m_b, "Length", 11));
    EXPECT_FALSE(IsUpToDate(relation));
    EXPECT_EQ(relation.Synchronize(true), S_OK);
    EXPECT_TRUE(IsUpToDate(relation));

    EXPECT_EQ(S_OK, m_product.SetProperties(m_b, {}));
    EXPECT_EQ(relation.Synchronize(true), HR_RELATION_DomainNotApplicable);
    EXPECT_EQ(relation.GetDomains()[0].datas[0].values.Get("Length"), QORQuvAny(11));
}

TEST_F(RelationStatus, ARelationHeldInARemoteSpaceIsBrokenThere)
{
    const ProductStructure remote = ProductStructure::InNewSpace("Far", "Dovrin", QORPLMSpaceCategory::Remote);
    const QORComponentId holder = Keep(remote.CreateRepresentation("Far"));
    const QORComponentId target = Keep(remote.CreateRepresentation("Near"));
    const Relation& relation = *Link(holder, target).Relation();
    EXPECT_EQ(StatusOf(relation).first, Status::BrokenRemote);
    EXPECT_EQ(StatusOf(relation).second, Synchro::UnsynchronizedRemote) << "the repository never saw it";
}

TEST_F(RelationStatus, UndoBringsTheFormerStampsBack)
{
    Relation& relation = Synchronized(m_b);
    EXPECT_EQ(S_OK, m_b.ToModify());
    host::History history;
    ASSERT_EQ(history.Begin("Synchronise"), S_OK);
    ASSERT_EQ(relation.Synchronize(true), S_OK);
    ASSERT_EQ(history.Undo(), S_OK);
    EXPECT_FALSE(IsUpToDate(relation));
    ASSERT_EQ(history.Redo(), S_OK);
    EXPECT_TRUE(IsUpToDate(relation));
}

TEST_F(RelationStatus, UndoBringsTheFormerAttributeValuesBack)
{
    EXPECT_EQ(S_OK, m_product.SetAttribute(m_b, "Length", 10));
    Relation& relation = Synchronized(m_b, {.attributes = {{"Length", PLMType_CoreRepReference}}});
    EXPECT_EQ(S_OK, m_product.SetAttribute(m_b, "Length", 11));
    host::History history;
    ASSERT_EQ(history.Begin("Synchronise"), S_OK);
    ASSERT_EQ(relation.Synchronize(true), S_OK);
    EXPECT_EQ(relation.GetDomains()[0].datas[0].values.Get("Length"), QORQuvAny(11));

    ASSERT_EQ(history.Undo(), S_OK);
    EXPECT_EQ(relation.GetDomains()[0].datas[0].values.Get("Length"), QORQuvAny(10));
    EXPECT_FALSE(IsUpToDate(relation));
    ASSERT_EQ(history.Redo(), S_OK);
    EXPECT_TRUE(IsUpToDate(relation));
}

TEST_F(RelationStatus, FreezingAnImportIsUndoable)
{
    EXPECT_EQ(Link(m_a, m_c).Relation()->SetSynchroEnabled(false), E_FAIL);
    Relation& relation = Synchronized(m_b, {"Import"});

    host::History history;
    EXPECT_EQ(S_OK, history.Begin("Freeze"));
    ASSERT_EQ(relation.SetSynchroEnabled(false), S_OK);
    EXPECT_EQ(relation.Synchronize(true), E_INVALIDARG);
    ASSERT_EQ(history.Undo(), S_OK);
    EXPECT_TRUE(relation.IsSynchroEnabled());
    ASSERT_EQ(history.Redo(), S_OK);
    EXPECT_FALSE(relation.IsSynchroEnabled());
}

TEST(RelationSynchroActivationMemento, KeepsTheLowBitOfTheFlagThatItIsGiven)
{
    constexpr struct {
        std::uint8_t saved;
        bool enabledAfterUndo;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {254, false}};
    for (const auto& row : cases) {
        const auto properties = std::make_shared<QORTyxRelationProperties>(1);
        properties->synchroEnabled = true;
        const auto memento = QORMakeRef<QORTyxRelationSynchroActivationStatusMemento>(TYX_MODIFYING, QORComponentId(),
                                                                                      properties, row.saved);
        ASSERT_EQ(memento->SwitchRelSynchroActivationStatus(), S_OK);
        EXPECT_EQ(properties->synchroEnabled, row.enabledAfterUndo) << int{row.saved};
        ASSERT_EQ(memento->SwitchRelSynchroActivationStatus(), S_OK);
        EXPECT_TRUE(properties->synchroEnabled) << int{row.saved};
    }
}

TEST_F(RelationStatus, TheWorstStoredStatusOfThePathCounts)
{
    using enum QORPLMSynchroStatus;
    const QORComponentId instance = m_product.CreateInstance(m_product.CreateReference("Root"), m_b);
    EXPECT_EQ(S_OK, m_product.MarkSaved(m_b));
    EXPECT_EQ(S_OK, m_product.Unload(m_b));

    const std::tuple<QORPLMSynchroStatus, QORPLMSynchroStatus, Status, Synchro> cases[] = {
        {Synchronized, Synchronized, Status::NotOpened, Synchro::SynchronizedRemote},
        {OutOfDate, Synchronized, Status::NotOpened, Synchro::UnsynchronizedRemote},
        {Synchronized, QORPLMSynchroStatus{8}, Status::NotOpened, Synchro::UnsynchronizedRemote},
        {Unreachable, Synchronized, Status::BrokenRemote, Synchro::Undefined},
        {Unsynchronized, Substituted, Status::BrokenRemote, Synchro::Undefined},
    };
    for (const auto& [first, second, status, synchro] : cases) {
        QORPLMSemanticRelationData data(1, {"", "Default", "Reference"}, 2, 0);
        EXPECT_EQ(S_OK, data.SetIndexedSynchStatus(0, first));
        EXPECT_EQ(S_OK, data.SetIndexedSynchStatus(1, second));
        ImportStored(m_a, {{PathOf({instance, m_b}).GetPLMID(), data}});
        EXPECT_EQ(StatusOf(RelationOf(m_a, 1)), std::pair(status, synchro));
    }
}

TEST_F(RelationStatus, TellsTheOccurrenceThatWasStoredAsANumber)
{
    using enum QORPLMSynchroStatus;
    constexpr std::pair<QORPLMSynchroStatus, std::uint32_t> cases[] = {
        {Unknown, 0},     {Broken, 3},       {Synchronized, 1}, {Unsynchronized, 2},
        {Substituted, 4}, {Inconsistent, 5}, {Unreachable, 3},  {OutOfDate, 2},
    };
    for (const auto& [stored, expected] : cases) {
        QORPLMSemanticRelationData data(1, {"", "Default", "Reference"}, 1, 0);
        EXPECT_EQ(S_OK, data.SetIndexedSynchStatus(0, stored));
        ASSERT_EQ(ImportStored(m_a, {{m_b.GetPLMID(), data}}), S_OK);
        std::uint32_t code = 99;
        EXPECT_EQ(RelationOf(m_a, 1).GetOccurrenceStatusCode(code), S_OK);
        EXPECT_EQ(code, expected) << static_cast<int>(stored);
    }
}

TEST_F(RelationStatus, ARelationFollowsTheMinorVersionInSession)
{
    Relation& relation = Synchronized(m_b);
    EXPECT_EQ(S_OK, m_product.MarkSaved(m_b));
    EXPECT_EQ(S_OK, m_product.Unload(m_b));
    const QORComponentId newer = LoadVersionOf(m_product, m_b, MinorVersion);

    EXPECT_EQ(relation.GetDynamicPointedComponentResolvedInSession(), newer);
    EXPECT_THAT(Ids(newer, QORIxoRelationKind::Inverse), ElementsAre(1));
    EXPECT_EQ(relation.Synchronize(true), S_OK);
    EXPECT_EQ(relation.GetPointedComponentOnBuild(), newer);
    EXPECT_THAT(Ids(m_b, QORIxoRelationKind::Inverse), testing::IsEmpty());
    EXPECT_EQ(Link(m_a, newer).Relation(), &relation);
}

TEST_F(RelationStatus, ARelationKeepsAComponentThatGetsAMajorVersion)
{
    const Relation& relation = Synchronized(m_b);
    EXPECT_EQ(S_OK, m_product.MarkSaved(m_b));
    EXPECT_EQ(S_OK, m_product.Unload(m_b));
    const QORComponentId followed = LoadVersionOf(m_product, m_b, MinorVersion);
    const QORPLMID next = ProductStructure::NewIdentifier(followed.GetPLMID().GetLastElement(), MajorVersion);

    const ScopedProxyTransaction versioning(m_product.GetSpace(), QorPLMTransactionMajorVersioning);
    EXPECT_EQ(QORTyxReidentificationRestrictedUsed::ReidentifyInSession(*versioning, {}, {next}, nullptr), E_FAIL);
    ASSERT_EQ(
        QORTyxReidentificationRestrictedUsed::ReidentifyInSession(*versioning, {followed.GetPLMID()}, {next}, nullptr),
        S_OK);
    EXPECT_EQ(relation.GetRelationSessionStatus(), Status::Solver);
    EXPECT_EQ(Export(m_a)[0].GetTargetID(), next);
}

TEST_F(RelationStatus, PortsAreFollowedButNotInACircle)
{
    const QORComponentId part = m_product.CreateReference("Part");
    const QORComponentId instance = m_product.CreateInstance(m_product.CreateReference("Root"), part);
    const QORComponentId shaped = m_product.CreateInstance(part, m_b);
    const QORComponentId outer = Keep(m_product.CreatePort(part, "Outer"));
    const QORComponentId inner = Keep(m_product.CreatePort(part, "Inner"));
    const Relation& relation = *Link(m_a, PathOf({instance, outer})).Relation();
    Link(outer, inner);
    ComponentLink& last = Link(inner, Keep(PathOf({shaped, m_b})));

    QORComponentId path;
    Relation* found = nullptr;
    ASSERT_EQ(relation.GetPointedComponentThroughRelations(false, path), S_OK);
    EXPECT_EQ(path, PathOf({instance, shaped, m_b}));
    ASSERT_EQ(QORTyxComponentRelationTable::GetRelationThroughPorts(outer, found), S_OK);
    EXPECT_EQ(found, last.Relation());

    const auto impacted = QORPLMCreateComponentIdHashTable();
    ASSERT_EQ(QORTyxRestrictedServicesForPLMCore2::GetImpactedObjectsInScope(m_a, impacted.Get()), S_OK);
    EXPECT_THAT(std::vector(impacted->begin(), impacted->end()), ElementsAre(outer, inner));

    last.PointAt(outer);
    EXPECT_EQ(relation.GetPointedComponentThroughRelations(false, path), E_FAIL);
    EXPECT_EQ(QORTyxComponentRelationTable::GetRelationThroughPorts(outer, found), E_UNEXPECTED);
}

}  // namespace
}  // namespace varnholt::test
