#include "support/RelationTest.h"
#include "varnholt/host/repository/Repository.h"
#include "varnholt/platform/collections/CORBAAny.h"
#include "varnholt/relations/access/OutputRelationKinds.h"
#include "varnholt/relations/access/QORTyxDescriptorAdaptorImpl.h"
#include "varnholt/relations/access/QORTyxLinkProperties.h"
#include "varnholt/relations/access/QORTyxOutputRelation.h"
#include "varnholt/relations/access/QORTyxRelationSnapshot.h"
#include "varnholt/relations/access/QORTyxRelationsFilter.h"
#include "varnholt/relations/access/QORTyxRestrictedServicesForPLMIntegrity.h"

#include <cstdint>

namespace varnholt::test {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;
using Descriptor = QORTyxLinksAndRelationsDescriptorImpl;
using Inverse = QORTyxInverseRelationsDescriptorImpl;
using Output = QORTyxOutputRelation;

/// A holds a plain link to B, a bundle of links to B and C, and an import of C in the context of an instance of A,
/// whose context and input links come from A's own object.
class RelationAccess : public RelationTest {
protected:
    void SetUp() override
    {
        RelationTest::SetUp();
        m_instance = Keep(m_product.CreateInstance(Keep(m_product.CreateReference("Root")), m_a));
        m_plain = &Link(m_a, m_b);
        m_toB = &Link(m_a, m_b, {.role = "DFT_Result", .category = "Reference2", .bundleId = &m_bundle});
        m_toC = &Link(m_a, m_c, {.role = "DFT_Result", .category = "Reference2", .bundleId = &m_bundle});
        ComponentLink& consumer = Link(m_a, m_a, {"Import"});
        ComponentLink& context = Link(m_a, m_instance, {.role = "Context", .fromComponent = true});
        m_input = &Link(m_a, m_c, {.role = "Input", .fromComponent = true});
        consumer.Link().GetFactory().CreateContextualLink(consumer.Link(), context.Link(), m_input->Link());
    }

    static std::vector<Output*> Listed(const Descriptor& descriptor, const QORTyxRelationsFilter* filter = nullptr)
    {
        QORListPtrQORTyxOutputRelation relations;
        EXPECT_EQ(descriptor.GetRelations(relations, filter), S_OK);
        return {relations.begin(), relations.end()};
    }

    static std::string RoleOf(const Output* relation)
    {
        QORUnicodeString role;
        EXPECT_EQ(relation->GetRole(role, false), S_OK);
        return std::string(role.View());
    }

    static std::vector<std::string> Roles(const std::vector<Output*>& relations)
    {
        std::vector<std::string> roles;
        for (const Output* const relation : relations)
            roles.push_back(RoleOf(relation));
        return roles;
    }

    /// The view of a link's relation in this descriptor.
    static Output& Of(const Descriptor& descriptor, const ComponentLink& link)
    {
        return *descriptor.GetOutputRelation(*link.Relation());
    }

    host::Repository m_repository{m_folder.Path("repository")};  // which makes components linkable
    QORComponentId m_instance;
    unsigned m_bundle = 0;
    ComponentLink* m_plain = nullptr;
    ComponentLink* m_toB = nullptr;
    ComponentLink* m_toC = nullptr;
    ComponentLink* m_input = nullptr;
};

TEST_F(RelationAccess, ListsPlainBundledAndContextualRelationsWithTheirRolesAndStatuses)
{
    const Descriptor::Ref descriptor = Descriptor::GetLinksAndRelationsDescriptorImpl(m_a);
    ASSERT_TRUE(descriptor);
    const std::vector<Output*> relations = Listed(*descriptor);
    EXPECT_THAT(Roles(relations), UnorderedElementsAre("Default", "DFT_Result", "DFT_Result", "Import"));

    for (const Output* const relation : relations) {
        QORTyxRelationStatus status = QORTyxRelationStatus::Undefined;
        EXPECT_EQ(relation->GetStatus(status, true), S_OK) << RoleOf(relation);
        EXPECT_EQ(status, QORTyxRelationStatus::Solver) << RoleOf(relation);
        EXPECT_EQ(relation->GetPointingComponent(), m_a);
    }
    const Output& input = Of(*descriptor, *m_input);
    EXPECT_TRUE(input.IsContextual());
    QORTyxRelationContext* context = nullptr;
    ASSERT_EQ(input.GetContext(context), S_OK);
    EXPECT_EQ(context->GetPointedComponent(), m_instance);
    EXPECT_EQ(input.GetPointedComponent(), m_c);
    EXPECT_EQ(Of(*descriptor, *m_plain).GetContext(context), S_FALSE);
    EXPECT_EQ(Of(*descriptor, *m_input).GetContextualImpl(),
              dynamic_cast<QORTyxContextualOutputRelationImpl*>(&Of(*descriptor, *m_input)));
    EXPECT_NE(Of(*descriptor, *m_input).GetContextualImpl(), nullptr);
    EXPECT_EQ(Of(*descriptor, *m_plain).GetContextualImpl(), nullptr);

    QORListPtrQORTyxOutputRelation impacted;
    Of(*descriptor, *m_toB).GetImpactedRelations(impacted);
    EXPECT_THAT(std::vector<Output*>(impacted.begin(), impacted.end()),
                UnorderedElementsAre(&Of(*descriptor, *m_toB), &Of(*descriptor, *m_toC)));
}

TEST_F(RelationAccess, ACombinedFilterNarrowsTheList)
{
    const Descriptor::Ref descriptor = Descriptor::GetLinksAndRelationsDescriptorImpl(m_a);
    QORTyxRelationsFilter byRole(QORTyxRelationsFilter::Role, "DFT_Result");
    EXPECT_THAT(Roles(Listed(*descriptor, &byRole)), ElementsAre("DFT_Result", "DFT_Result"));

    QORTyxRelationsFilter byCategory(QORTyxRelationsFilter::Category, "Reference2");
    QORTyxRelationsFilter displayable(QORTyxRelationsFilter::kDisplayable);
    byCategory&& displayable;
    EXPECT_EQ(Listed(*descriptor, &byCategory).size(), 2u);
    QORTyxRelationsFilter none(QORTyxRelationsFilter::Role, "Default");
    none&& byRole;
    EXPECT_TRUE(Listed(*descriptor, &none).empty()) << "both conditions must hold";
    QORTyxRelationsFilter importOnly(QORTyxRelationsFilter::Role, "Import");
    EXPECT_THAT(Listed(*descriptor, &importOnly), ElementsAre(&Of(*descriptor, *m_input)));

    // A mask without its one bit fails, and a failure lists the relation: the conditions after it are not asked.
    QORTyxRelationsFilter everything(QORTyxRelationsFilter::Role, "Default");
    QORTyxRelationsFilter noMask(0u);
    everything&& noMask;
    EXPECT_EQ(Listed(*descriptor, &everything).size(), 4u);
}

TEST_F(RelationAccess, TheTargetsInverseDescriptorShowsTheSameRelations)
{
    const Descriptor::Ref descriptor = Descriptor::GetLinksAndRelationsDescriptorImpl(m_a);
    const Inverse::Ref inverse = Inverse::GetInverseRelationsDescriptorImpl(m_c);
    ASSERT_TRUE(inverse);
    QORListPtrQORTyxOutputRelation pointing;
    ASSERT_EQ(inverse->GetInverseRelations(pointing), S_OK);
    std::vector<const void*> keys;
    for (const Output* const relation : pointing)
        keys.push_back(relation->GetKey());
    EXPECT_THAT(keys, UnorderedElementsAre(Of(*descriptor, *m_toC).GetKey(), Of(*descriptor, *m_input).GetKey()));
    for (Output* const relation : pointing) {
        EXPECT_EQ(relation->GetPointingComponent(), m_a);
        EXPECT_EQ(descriptor->GetRelationInCurrentDescriptor(*relation),
                  &Of(*descriptor, *(relation->IsContextual() ? m_input : m_toC)));
    }
}

TEST_F(RelationAccess, BreakingABundledRelationBreaksItsBundleAndEndsTheDescriptor)
{
    const Descriptor::Ref old = Descriptor::GetLinksAndRelationsDescriptorImpl(m_a);
    const QORRef<QORTyxRelationSnapshot> snapshot = QORMakeRef<QORTyxRelationSnapshot>(Of(*old, *m_toB));

    ASSERT_EQ(Output::Break({&Of(*old, *m_toB)}), S_OK);
    EXPECT_FALSE(m_toB->HasLink());
    EXPECT_FALSE(m_toC->HasLink()) << "it shares the bundle";
    EXPECT_TRUE(m_plain->HasLink());

    QORListPtrQORTyxOutputRelation relations;
    EXPECT_EQ(old->GetRelations(relations), E_ACCESSDENIED);
    EXPECT_EQ(relations.Size(), 0);
    const Descriptor::Ref fresh = Descriptor::GetLinksAndRelationsDescriptorImpl(m_a);
    EXPECT_THAT(Roles(Listed(*fresh)), UnorderedElementsAre("Default", "Import"));

    EXPECT_EQ(snapshot->GetPointedPath().GetId(), m_b);
    QORUnicodeString alias;
    EXPECT_EQ(snapshot->GetPointedAlias(alias, QORTyxRelationSnapshot::AliasType::Target), S_OK);
    EXPECT_EQ(alias, "B");
}

TEST_F(RelationAccess, ALightSnapshotTakenAsAKeyCanBeMadeTheKeyOfAnotherRelation)
{
    const Descriptor::Ref descriptor = Descriptor::GetLinksAndRelationsDescriptorImpl(m_a);
    const QORRef<QORTyxRelationSnapshot> plain = QORMakeRef<QORTyxRelationSnapshot>(Of(*descriptor, *m_plain));
    const QORRef<QORTyxRelationSnapshot> toB = QORMakeRef<QORTyxRelationSnapshot>(Of(*descriptor, *m_toB));
    const QORRef<QORTyxRelationSnapshot> key = QORTyxRelationSnapshot::CreateDummyForLocate(*m_plain->Relation());
    ASSERT_TRUE(*key == *plain);
    // A key hashes as every snapshot of its relation does: by the relation's address.
    const auto hashOf = [](const QORTyxRelationInterface* relation) {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(relation)) >> 2;
    };
    EXPECT_EQ(key->Hash(), hashOf(m_plain->Relation()));
    EXPECT_EQ(key->Hash(), plain->Hash());

    EXPECT_EQ(&key->RelationI(*m_toB->Relation()), key.Get());
    EXPECT_EQ(key->GetRelationI(), m_toB->Relation());
    EXPECT_TRUE(*key == *toB);
    EXPECT_FALSE(*key == *plain);
    EXPECT_EQ(key->Hash(), hashOf(m_toB->Relation()));
    EXPECT_EQ(key->Hash(), toB->Hash());
}

TEST_F(RelationAccess, AnOutputRelationWhoseRelationIsGoneDeniesAccess)
{
    const Descriptor::Ref descriptor = Descriptor::GetLinksAndRelationsDescriptorImpl(m_a);
    Output& plain = Of(*descriptor, *m_plain);
    QORUnicodeString text;
    EXPECT_EQ(plain.GetType(text), S_OK);
    EXPECT_EQ(plain.GetPointedComponentName(text), E_FAIL) << "the object has no alias";
    EXPECT_EQ(text, "-");

    EXPECT_EQ(S_OK, m_product.Unload(m_a));
    QORComponentId component;
    EXPECT_EQ(plain.GetPointingComponent(component), E_ACCESSDENIED);
    EXPECT_EQ(plain.GetPointedComponent(component), E_ACCESSDENIED);
    EXPECT_EQ(plain.GetPointingComponentName(text), E_ACCESSDENIED);
    EXPECT_EQ(plain.GetType(text), E_ACCESSDENIED);
    EXPECT_EQ(plain.GetCategory(text), E_ACCESSDENIED);
    EXPECT_EQ(plain.SetSynchroEnabled(false), E_ACCESSDENIED);
    QORUnicodeString role;
    EXPECT_EQ(plain.GetRoleAndCategory(role, text), E_ACCESSDENIED);
    EXPECT_FALSE(plain.IsSynchroEnabled());
    EXPECT_FALSE(plain.IsUserSynchronizable());
    EXPECT_EQ(Output::Break({&plain}), E_ACCESSDENIED);
}

TEST_F(RelationAccess, LinkPropertiesDescribeTheirLink)
{
    const Descriptor::Ref descriptor = Descriptor::GetLinksAndRelationsDescriptorImpl(m_a);
    QORListPtrQORTyxLinkProperties links;
    ASSERT_EQ(Of(*descriptor, *m_plain).GetLinks(links), S_OK);
    ASSERT_EQ(links.Size(), 1);
    QORTyxLinkProperties& link = *links[1];
    using Property = QORTyxLinkProperties::Property;

    CORBAAny value;
    ASSERT_EQ(link.GetProperty(Property::Comment, value), S_OK);
    EXPECT_EQ(value, CORBAAny(QORUnicodeString()));
    ASSERT_EQ(link.GetProperty(Property::Status, value), S_OK);
    EXPECT_EQ(value, CORBAAny(static_cast<std::int16_t>(QORTyxLinkProperties::LinkStatus::Unsynchronized)));
    EXPECT_EQ(link.GetProperty(Property(13), value), E_FAIL);
    CORBAAny role;
    ASSERT_EQ(link.GetRelationAttribute(QORTyxLinkProperties::RelationAttribute::Role, role), S_OK);
    EXPECT_EQ(role, CORBAAny(QORUnicodeString("Default")));
    EXPECT_EQ(link.LoadTarget(), S_OK);

    ASSERT_EQ(link.Synchronize(), S_OK);
    ASSERT_EQ(link.GetProperty(Property::Status, value), S_OK);
    EXPECT_EQ(value, CORBAAny(static_cast<std::int16_t>(QORTyxLinkProperties::LinkStatus::Synchronized)));
}

TEST_F(RelationAccess, AnOutputRelationTellsWhetherItsTargetsAreLoadedAndHowManyOfItsLinksLag)
{
    const Descriptor::Ref descriptor = Descriptor::GetLinksAndRelationsDescriptorImpl(m_a);
    Output& plain = Of(*descriptor, *m_plain);
    QORListPtrQORTyxLinkProperties links;
    ASSERT_EQ(plain.GetLinks(links), S_OK);
    ASSERT_EQ(links.Size(), 1);
    EXPECT_EQ(plain.GetNumberOfUnsynchronizedLinks(), 1);

    ASSERT_EQ(links[1]->LoadTarget(), S_OK);
    EXPECT_EQ(plain.AreTargetsLoaded(), S_OK);
    EXPECT_EQ(plain.HasTargetsToLoad(), S_FALSE);
    ASSERT_EQ(links[1]->Synchronize(), S_OK);
    EXPECT_EQ(plain.GetNumberOfUnsynchronizedLinks(), 0);

    EXPECT_EQ(S_OK, m_product.Unload(
                        m_b));  // a target that is no longer in session cannot be loaded through the relation either
    EXPECT_EQ(plain.AreTargetsLoaded(), E_FAIL);
    EXPECT_EQ(plain.HasTargetsToLoad(), E_FAIL);
}

TEST_F(RelationAccess, AContextualRelationLagsWhileItsContextOrItsInputDoes)
{
    const Descriptor::Ref descriptor = Descriptor::GetLinksAndRelationsDescriptorImpl(m_a);
    Output& input = Of(*descriptor, *m_input);
    ASSERT_TRUE(input.IsContextual());
    Output::DomainStatus status = Output::DomainStatus::Undefined;
    ASSERT_EQ(input.GetSynchronizationDomainStatus(status), S_OK);
    EXPECT_EQ(status, Output::DomainStatus::Unsynchronized);
    EXPECT_EQ(input.GetNumberOfUnsynchronizedLinks(), 1);
}

TEST_F(RelationAccess, SynchronisingAContextualRelationWithItsLinksEndsItsLag)
{
    // An import in a representation with an authoring stream: the consumer points at a feature of that stream, which
    // gives it a synchro stamp, and the context and input links come from that feature.
    const QORComponentId holder = Keep(m_product.CreateRepresentation("D"));
    ASSERT_EQ(host::Repository::CreateAuthoringStream(holder, "QORPart"), S_OK);
    Feature& imported = AddFeature(*host::Repository::GetAuthoringDocument(holder), "imported");
    ComponentLink& consumer = Source(holder, {"Import"});
    ASSERT_EQ(consumer.PointAt(*QORILinkableObject_var(&imported)), S_OK);
    ComponentLink& context = Link(holder, m_instance, {.role = "Context", .pointingObject = &imported});
    ComponentLink& inputLink = Link(holder, m_b, {.role = "Input", .pointingObject = &imported});
    consumer.Link().GetFactory().CreateContextualLink(consumer.Link(), context.Link(), inputLink.Link());

    const Descriptor::Ref descriptor = Descriptor::GetLinksAndRelationsDescriptorImpl(holder);
    Output& input = Of(*descriptor, inputLink);
    ASSERT_TRUE(input.IsContextual());
    Output::DomainStatus status = Output::DomainStatus::Undefined;
    ASSERT_EQ(input.GetSynchronizationDomainStatus(status), S_OK);
    EXPECT_EQ(status, Output::DomainStatus::Unsynchronized);
    EXPECT_EQ(input.GetNumberOfUnsynchronizedLinks(), 1);

    // The import synchronisation of its links already brings the context and input relations up to date.
    ASSERT_EQ(input.Synchronize(true), S_FALSE);
    ASSERT_EQ(input.GetSynchronizationDomainStatus(status), S_OK);
    EXPECT_EQ(status, Output::DomainStatus::Synchronized);
    EXPECT_EQ(input.GetNumberOfUnsynchronizedLinks(), 0);
}

using LinkReroute = RelationAccess;

TEST_F(LinkReroute, ToATargetInTheRepositoryIsResolvedBeforeItsRelationMoves)
{
    QORComponentId holders[2];
    Feature* faces[2] = {};
    for (const int i : {0, 1}) {
        holders[i] = Keep(m_product.CreateRepresentation(i == 0 ? "D" : "E"));
        ASSERT_EQ(host::Repository::CreateAuthoringStream(holders[i], "QORPart"), S_OK);
        faces[i] = &AddFeature(*host::Repository::GetAuthoringDocument(holders[i]), "face");
    }
    ComponentLink& source = Source(m_a);
    ASSERT_EQ(source.PointAt(*QORILinkableObject_var(faces[0])), S_OK);
    // The name of the second face as a link of another document has it, so that the source's document has no solver
    // for it yet.
    ComponentLink& elsewhere = m_sources.emplace_back(NewDocument(), m_a);
    ASSERT_EQ(elsewhere.PointAt(*QORILinkableObject_var(faces[1])), S_OK);
    unsigned index = 0;
    _SEQUENCE_octet name;
    ASSERT_EQ(elsewhere.Link().GetPersistentName(index, name), S_OK);
    const auto target = QORTyxUniversalLinkImpl::CreateUniversalLinkWithPLMID(name, {}, holders[1].GetPLMID());
    ASSERT_TRUE(target);

    // Resolved while the link is still in its former relation, the name finds nothing there; the link is bound when
    // it is next asked for its target.
    const QORTyxRelationInterface* const former = source.Relation();
    int binds = 0;
    source.onBind = [&] { ++binds; };
    ASSERT_EQ(source.PerformReroute(*target), S_OK);
    EXPECT_EQ(binds, 0);
    EXPECT_NE(source.Relation(), former);

    ASSERT_EQ(source.Link().LoadTargetWithParameters(nullptr), S_OK);
    EXPECT_EQ(binds, 1);
    QORBaseUnknown* reached = nullptr;
    ASSERT_EQ(source.Link().GetLoadedTarget(reached), S_OK);
    EXPECT_EQ(QORImplOf(reached), faces[1]);
    reached->Release();
}

TEST(StatusCompilation, CombinesTheStatusesOfARelationAndOfItsContext)
{
    using S = QORTyxRelationSynchroStatus;
    // Both orders give the cell; what cannot be compared counts as neutral, unless both sides are so.
    const std::array<std::array<int, 7>, 7> synchro = {{
        {0, 1, 2, 3, 0, 5, 0},
        {1, 1, 3, 3, 1, 5, 1},
        {2, 3, 2, 3, 2, 5, 2},
        {3, 3, 3, 3, 3, 5, 3},
        {0, 1, 2, 3, 4, 5, 4},
        {5, 5, 5, 5, 5, 5, 5},
        {0, 1, 2, 3, 4, 5, 6},
    }};
    for (unsigned i = 0; i < 7; ++i) {
        for (unsigned j = 0; j < 7; ++j)
            EXPECT_EQ(QORTyxStatusCompilationServices::CompileSynchroStatus(S(i), S(j)), S(synchro[i][j]))
                << i << " with " << j;
    }

    using R = QORTyxRelationStatus;
    const int relation[5][5] = {
        {0, 1, 2, 3, 4}, {1, 1, 2, 1, 4}, {2, 2, 2, 2, 4}, {3, 1, 2, 3, 4}, {4, 4, 4, 4, 4},
    };
    for (unsigned i = 0; i < 5; ++i) {
        for (unsigned j = 0; j < 5; ++j)
            EXPECT_EQ(QORTyxStatusCompilationServices::CompileStatus(R(i), R(j)), R(relation[i][j])) << i << " " << j;
    }

    using O = QORTyxOccurrenceStatus;
    const int remote[6][6] = {
        {0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5}, {0, 2, 2, 3, 4, 5},
        {0, 3, 3, 3, 3, 3}, {0, 4, 4, 3, 4, 4}, {0, 5, 5, 3, 4, 5},
    };
    for (unsigned i = 0; i < 6; ++i) {
        for (unsigned j = 0; j < 6; ++j)
            EXPECT_EQ(QORTyxStatusCompilationServices::CompileRemoteStatus(O(i), O(j)), O(remote[i][j]))
                << i << " " << j;
    }
    // The numbers themselves give the same cells.
    for (const int i : {0, 1, 2, 3, 4, 5}) {
        for (const int j : {0, 1, 2, 3, 4, 5})
            EXPECT_EQ(QORTyxStatusCompilationServices::CompileRemoteStatus(i, j), remote[i][j]) << i << " " << j;
    }
}

}  // namespace
}  // namespace varnholt::test

TEST(PLMIntegrityServices, KeepTheOctetsOfFineReportAndNormalizationAsTheyAreGiven)
{
    using Services = QORTyxRestrictedServicesForPLMIntegrity;
    EXPECT_EQ(Services::IsFineReportActivated(), 0);
    EXPECT_EQ(Services::IsNormalizationSupported(), 0);
    for (const unsigned char value : {2, 1, 0}) {
        Services::SetFineReport(value);
        Services::SetNormalizationSupport(value);
        EXPECT_EQ(Services::IsFineReportActivated(), value);
        EXPECT_EQ(Services::IsNormalizationSupported(), value);
    }
}
