/*
 * Drives the static relation services through real components and checks the HRESULT as well as
 * the output argument. The fixture supplies m_product and the representations m_a, m_b and m_c. A
 * typical test calls Link to make a relation, changes the session by an unload, a deletion or a
 * transaction, and then asks a service what it sees. S_FALSE marks a valid question with nothing
 * to answer, so it is kept apart from E_INVALIDARG and E_FAIL. The last tests need no component
 * and work on stored relations grouped by their meta data.
 */
#include "support/RelationTest.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/platform/components/ComponentInterfaces.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/relations/recovery/QORTyxRelationalCheckAndRecovery.h"
#include "varnholt/relations/services/QORPLMDuplicationServices.h"
#include "varnholt/relations/services/QORTyxReidentificationRestrictedUsed.h"
#include "varnholt/relations/services/QORTyxRestrictedServicesForPLMCore2.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"
#include "varnholt/relations/tables/QORTyxLinkMap.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"

namespace varnholt::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using Services = QORTyxRestrictedServicesForPLMCore2;

/// What a modeler puts at the top of a scope: here, every component object.
class ScopeEntity : public QORIPLMScopeBaseEntity {
    QOR_CLASS(ScopeEntity, QORIPLMScopeBaseEntity);

public:
    // Both overrides answer E_NOTIMPL while the entity test still expects S_OK, so the scope
    // service has to work from the presence of this interface on an object, not from these
    // answers.
    HRESULT GetPointedBaseEntities(QORListPtr<QORIPLMScopeBaseEntity>&) override { return E_NOTIMPL; }
    HRESULT GetExposedScopeSubpart(QORListValQORComponentId&) override { return E_NOTIMPL; }
};
// Attaches the class to the late type of components and names the interface it answers. Without
// this pair a component object would offer no scope entity to the test of the outermost owners.
QOR_DEFINE_EXTENSION(ScopeEntity, ProductStructure::kComponentLateType, QORExtensionKind::Data);
QOR_ANSWERS(ScopeEntity, QORIPLMScopeBaseEntity);

// Copies the table in its own iteration order, which carries no meaning. Tests that expect more
// than one component therefore compare without order.
std::vector<QORComponentId> Contents(const QORIComponentIdSimpleHashTable& table)
{
    return {table.begin(), table.end()};
}

TEST_F(RelationTest, TheScopeOfAComponentIsWhatItsValidRelationsReachInSession)
{
    // Four links leave one component in scope: the link of m_a to itself makes no relation, and
    // both relations to m_c drop out once m_c is unloaded, whatever their role.
    Link(m_a, m_b);
    Link(m_a, m_c);
    Link(m_a, m_a);
    Link(m_a, m_c, {"Import"});
    EXPECT_EQ(S_OK, m_product.MarkSaved(m_c));
    EXPECT_EQ(S_OK, m_product.Unload(m_c));

    const auto scope = QORPLMCreateComponentIdHashTable();
    ASSERT_EQ(Services::ComputeScopesFromComponentId(m_a, scope.Get(), true), S_OK);
    EXPECT_THAT(Contents(*scope), ElementsAre(m_b));
    // The list overload has to agree with the hash table overload for the same component.
    QORListValQORComponentId listed;
    ASSERT_EQ(Services::ComputeScopesFromComponentId(m_a, listed), S_OK);
    EXPECT_THAT(listed, ElementsAre(m_b));

    // A missing table and an empty component id are refused as arguments, not answered with an
    // empty scope.
    EXPECT_EQ(Services::ComputeScopesFromComponentId(m_a, nullptr, true), E_INVALIDARG);
    EXPECT_EQ(Services::ComputeScopesFromComponentId({}, scope.Get(), true), E_INVALIDARG);
}

TEST_F(RelationTest, TheScopeEntitiesAreTheOutermostOwnersEachOnce)
{
    const QORComponentId root = m_product.CreateReference("Root");
    const QORComponentId alone = m_product.CreateReference("Alone");
    // The two instances lie under the same root, so climbing to their outermost owner gives Root
    // twice. Alone has no owner and stands for itself. Three relations thus give two entities.
    Link(m_a, m_product.CreateInstance(root, m_product.CreateReference("Left")));
    Link(m_a, m_product.CreateInstance(root, m_product.CreateReference("Right")));
    Link(m_a, alone);

    QORListPtr<QORIPLMScopeBaseEntity> entities;
    ASSERT_EQ(Services::ComputeScopesFromComponentId(m_a, entities), S_OK);
    EXPECT_THAT(TakeObjects(entities), UnorderedElementsAre(root.GetObjectInSession(), alone.GetObjectInSession()));
}

TEST_F(RelationTest, TheOptimisedScopeTakesOnlyTheRolesThatTieComponentsTogether)
{
    // The flag deleted tells whether the overloaded representation is deleted before the question,
    // and taken whether it must then be in the scope.
    struct Case {
        const char* role;
        bool deleted;
        bool taken;
    };
    // A representation takes the representations that it overloads once they wait for their deletion.
    EXPECT_EQ(S_OK, GetTrelmIDicMgr()->AddRole("ToOverloadingRep"));
    // The role and the deletion are both needed. The second case drops the deletion and the third
    // drops the role, and either change empties the scope.
    for (const auto& [role, deleted, taken] :
         {Case{"ToOverloadingRep", true, true}, Case{"ToOverloadingRep", false, false}, Case{"Default", true, false}}) {
        SCOPED_TRACE(role);
        // Each case gets its own pair of representations, so a relation from an earlier case
        // cannot enter the scope.
        const QORComponentId holder = Keep(m_product.CreateRepresentation("Holder"));
        const QORComponentId overloaded = Keep(m_product.CreateRepresentation("Overloaded"));
        Link(holder, overloaded, {role});
        // The deletion follows the link, so the relation already exists when its target begins to
        // wait for deletion.
        if (deleted) {
            EXPECT_EQ(S_OK, m_product.Delete(overloaded));
        }

        const auto scope = QORPLMCreateComponentIdHashTable();
        ASSERT_EQ(Services::ComputeOptimisedScopesFromComponentId(holder, scope.Get()), S_OK);
        EXPECT_EQ(Contents(*scope), taken ? std::vector{overloaded} : std::vector<QORComponentId>());
    }

    // A connection takes the instances that it configures, along their whole path.
    EXPECT_EQ(S_OK, GetTrelmIDicMgr()->AddRole("PLMConfiguredInstance"));
    const QORComponentId root = m_product.CreateReference("Root");
    const QORComponentId part = m_product.CreateReference("Part");
    // Outer places Part under Root and inner places Screw inside Part, so the path from Root to
    // the screw is outer, then inner.
    const QORComponentId outer = m_product.CreateInstance(root, part);
    const QORComponentId inner = m_product.CreateInstance(part, m_product.CreateReference("Screw"));
    const QORComponentId connection = Keep(m_product.CreateConnection(root));
    Link(connection, PathOf({outer, inner}), {"PLMConfiguredInstance"});
    // This relation has the default role and must stay out of the result, although it also starts
    // at the connection and reaches an instance.
    Link(connection, m_product.CreateInstance(root, m_product.CreateReference("Other")));

    const auto scope = QORPLMCreateComponentIdHashTable();
    ASSERT_EQ(Services::ComputeOptimisedScopesFromComponentId(connection, scope.Get()), S_OK);
    // One relation yields two components, because the instances on the path are taken one by one
    // and not just the last.
    EXPECT_THAT(Contents(*scope), UnorderedElementsAre(outer, inner));
    EXPECT_EQ(Services::ComputeOptimisedScopesFromComponentId(connection, nullptr), E_INVALIDARG);
}

TEST_F(RelationTest, ARepresentationImpactsWhatItImportsOrShows)
{
    const QORComponentId drawing = Keep(m_product.CreateRepresentation("Drawing"));
    const auto impacted = QORPLMCreateComponentIdHashTable();
    // Having no relation is a failure here, unlike the path and duplication services, which answer
    // S_OK or S_FALSE when there is nothing to give.
    EXPECT_EQ(Services::GetImpactedObjectsInScope(drawing, impacted.Get()), E_FAIL) << "it has no relation";

    Link(drawing, m_a, {"Import"});
    Link(drawing, m_b, {"DFT_Result"});
    // The third link has the default role, so m_c is not impacted although the drawing points at
    // it.
    Link(drawing, m_c);
    ASSERT_EQ(Services::GetImpactedObjectsInScope(drawing, impacted.Get()), S_OK);
    EXPECT_THAT(Contents(*impacted), UnorderedElementsAre(m_a, m_b));
}

TEST_F(RelationTest, ARelationIdLeadsToWhatItPointsAt)
{
    ComponentLink& inside = Link(m_a, m_a);
    ComponentLink& outside = Link(m_a, m_b);
    // Starts at a value other than zero to prove that the call resets the id even when it answers
    // S_FALSE, as it does for a link inside one component.
    std::uint32_t id = 7;
    EXPECT_EQ(Services::GetRelationIdFromPLMLink(inside.Link(), id), S_FALSE);
    EXPECT_EQ(id, 0u);
    ASSERT_EQ(Services::GetRelationIdFromPLMLink(outside.Link(), id), S_OK);
    EXPECT_EQ(id, 1u);

    QORComponentId pointed;
    ASSERT_EQ(Services::GetPointedComponentsFromRelationId(m_a, id, pointed), S_OK);
    EXPECT_EQ(pointed, m_b);
    // An id that m_a does not use is a valid question without an answer, and the component found
    // by the previous call has to be cleared.
    EXPECT_EQ(Services::GetPointedComponentsFromRelationId(m_a, 9, pointed), S_FALSE);
    EXPECT_FALSE(pointed);
    // Relation ids start at 1, so 0 means no relation and is refused as an argument.
    EXPECT_EQ(Services::GetPointedComponentsFromRelationId(m_a, 0, pointed), E_INVALIDARG);
    EXPECT_EQ(Services::GetPointedComponentsFromRelationId(m_c, 1, pointed), S_FALSE) << "it has no relation";
}

TEST_F(RelationTest, ThePathsOfAComponentAreThoseTheSessionGaveItsTables)
{
    // Starts with two entries to show that the service empties the vector when the component has
    // no tables.
    std::vector<QORPLMPath> paths(2);
    ASSERT_EQ(Services::GetPLMPathFromComponentId(m_a, paths), S_OK);
    EXPECT_THAT(paths, IsEmpty());
    // The false argument asks for existing tables without making them, so this check does not
    // itself create what it looks for.
    EXPECT_EQ(QORTyxComponentTablesMediator::Get(m_a, false), nullptr) << "asking makes nothing";

    // The true argument creates the tables. The three paths are empty, since only their number is
    // compared.
    QORTyxComponentTablesMediator::Get(m_a, true)->SetPLMPaths(std::vector<QORPLMPath>(3));
    ASSERT_EQ(Services::GetPLMPathFromComponentId(m_a, paths), S_OK);
    EXPECT_EQ(paths.size(), 3u);
}

TEST_F(RelationTest, DuplicatingAComponentWithoutLinksMakesNoTableForTheCopy)
{
    const QORComponentId root = m_product.CreateReference("Root");
    const QORComponentId copy = m_product.CreateConnection(root);
    QORTyxLinkMap copies;
    // The source connection is made in place and has no links, so there is nothing to copy and the
    // answer is S_FALSE.
    EXPECT_EQ(QORPLMDuplicationServices::DuplicateLinks(m_product.CreateConnection(root), copy, copies), S_FALSE);
    EXPECT_EQ(QORTyxComponentLinkTable::GetLinkTable(copy, false), nullptr);
}

/// Keeps what it was given to check.
class RecordingChecker : public QORPLMComponentChecker {
public:
    // Adds to the list on each call and never clears it, so a test has to compare with the size
    // from before the call.
    HRESULT Check(const QORListValQORPLMID& identifiers, QORPLMComponentCheckerDefaultListener&) override
    {
        checked.AppendAll(identifiers);
        return S_OK;
    }

    // The list counts from 1, so the newest identifier is at index Size() and not at Size() - 1.
    QORListValQORPLMID checked;
};

TEST_F(RelationTest, ARelationFollowsItsTargetIntoANewIdentityThatTheCheckerOfThePurposeChecks)
{
    using Kind = QORPLMComponentCheckerAccess::Kind;
    RecordingChecker versioning;
    RecordingChecker cloning;
    // The access keeps these addresses and calls the checkers during a reidentification, so the
    // two locals have to stay alive while they are set.
    QORPLMComponentCheckerAccess::SetChecker(Kind::Versioning, &versioning);
    QORPLMComponentCheckerAccess::SetChecker(Kind::Cloning, &cloning);

    // Minor and major versioning share one checker, while cloning has its own. This pairs each
    // purpose with the checker that must be called.
    const std::pair<QorPLMTransactionPurpose, const RecordingChecker*> cases[] = {
        {QorPLMTransactionMinorVersioning, &versioning},
        {QorPLMTransactionMajorVersioning, &versioning},
        {QorPLMTransactionCloning, &cloning},
    };
    for (const auto& [purpose, checker] : cases) {
        SCOPED_TRACE(purpose);
        const QORComponentId target = Keep(m_product.CreateRepresentation("Target"));
        // Taken before the change and read after it: the same relation object has to follow its
        // target, without a new one being made.
        const QORTyxRelationInterface& relation = *Link(m_a, target).Relation();
        const QORPLMID next = m_product.NewIdentifier(PLMType_CoreRepReference);
        // The versioning checker is used in two cases, so it starts the second one with one
        // identifier already recorded.
        const std::size_t before = checker->checked.Size();

        // The purpose of the transaction selects the checker. The transaction is local to the loop
        // body, so it ends before the next purpose begins.
        const ScopedProxyTransaction transaction(m_product.GetSpace(), purpose);
        ASSERT_EQ(QORTyxReidentificationRestrictedUsed::ReidentifyInSession(*transaction, {target.GetPLMID()}, {next},
                                                                            nullptr),
                  S_OK);
        EXPECT_EQ(relation.GetPointedComponentOnBuild().GetPLMID(), next);
        EXPECT_EQ(relation.GetRelationSessionStatus(), QORTyxRelationStatus::Solver);
        // Exactly one identifier is added, and it is the new one. The old identifier is not given
        // to the checker.
        ASSERT_EQ(checker->checked.Size(), before + 1);
        EXPECT_EQ(checker->checked[checker->checked.Size()], next);
    }
    // One identifier for each of the two versioning cases. The cloning case must not have reached
    // this checker.
    EXPECT_EQ(versioning.checked.Size(), 2);
    // Takes the local checkers out of the shared access before they are destroyed at the end of
    // the test.
    QORPLMComponentCheckerAccess::SetChecker(Kind::Versioning, nullptr);
    QORPLMComponentCheckerAccess::SetChecker(Kind::Cloning, nullptr);
}

TEST_F(RelationTest, AReidentificationThatCannotBeginChangesNothing)
{
    const QORPLMID known = m_b.GetPLMID();
    const QORPLMID next = m_product.NewIdentifier(PLMType_CoreRepReference);
    // Freshly made and given to no component, so it stands for an old identity that the session
    // cannot find.
    const QORPLMID unknown = m_product.NewIdentifier(PLMType_CoreRepReference);
    const ScopedProxyTransaction transaction(m_product.GetSpace(), QorPLMTransactionMajorVersioning);
    const ScopedProxyTransaction spaceless({}, QorPLMTransactionMajorVersioning);

    // Four calls that stop early: a transaction without a space, one old identifier with no new
    // one, two empty lists, and an old identifier that no component has. Only the two empty lists
    // give S_FALSE, since there is nothing to do.
    EXPECT_EQ(QORTyxReidentificationRestrictedUsed::ReidentifyInSession(*spaceless, {known}, {next}, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(QORTyxReidentificationRestrictedUsed::ReidentifyInSession(*transaction, {known}, {}, nullptr), E_FAIL);
    EXPECT_EQ(QORTyxReidentificationRestrictedUsed::ReidentifyInSession(*transaction, {}, {}, nullptr), S_FALSE);
    EXPECT_EQ(QORTyxReidentificationRestrictedUsed::ReidentifyInSession(*transaction, {unknown}, {next}, nullptr),
              E_FAIL);
    // None of the refused calls may have given m_b the new identifier.
    EXPECT_EQ(m_b.GetPLMID(), known);
}

using Cleaner = SessionTest;

TEST_F(Cleaner, KnowsTheDocumentsOfTheOlderGeneration)
{
    // An empty type is an error, whereas a type that is unknown or of another kind is a plain no.
    const std::pair<const char*, HRESULT> cases[] = {
        {"", E_FAIL},
        {"NoSuchDocumentType", S_FALSE},
        {"QORDocument", S_FALSE},
        {"QORPart", S_OK},
    };
    for (const auto& [type, expected] : cases) {
        // The three services must give the same answer for a type, including the two whose names
        // read as opposites. A caller cannot negate one to get the other.
        EXPECT_EQ(QORRestrictedServicesForCleaner::IsGubDocument(type), expected) << type;
        EXPECT_EQ(QORTyxPrivatePersistServices::IsNotFeatureDocumentType(type), expected) << type;
        EXPECT_EQ(QORTyxPrivatePersistServices::IsFeatureDocumentType(type), expected) << type;
    }
}

TEST(StoredRelationsOfOneKind, TheNewestIsTheFirstWithTheLargestId)
{
    std::vector<QORPLMSemanticRelation> stored;
    // The vector is filled before any address is taken. The group works with pointers to its
    // elements, so later growth would invalidate them.
    for (const std::uint32_t id : {4u, 7u, 0u, 7u})
        stored.emplace_back(QORPLMID(), QORPLMSemanticRelationData(id, {"", "Default", "Reference"}, 1, 0));

    QORPLMSemanticRelationByRMD group(&QORTyxRelationMetaData::GetDefaultRelationMetaData());
    EXPECT_EQ(group.GetSRWithHighestIDRel(), nullptr);
    // The relation at index 2 has id 0, which does not count as an id, so the group still has no
    // highest one.
    group.Append(&stored[2]);
    EXPECT_EQ(group.GetSRWithHighestIDRel(), nullptr) << "no relation has an id";
    for (QORPLMSemanticRelation& relation : stored)
        group.Append(&relation);
    // The ids are 4, 7, 0 and 7. The later 7 at index 3 is equal, not larger, so the one at index
    // 1 stays.
    EXPECT_EQ(group.GetSRWithHighestIDRel(), &stored[1]);
}

TEST(StoredRelationsOfOneKind, AreGroupedByTheIdentityOfTheirMetaData)
{
    const QORTyxRelationMetaData& standard = QORTyxRelationMetaData::GetDefaultRelationMetaData();
    const QORTyxRelationMetaData* other = nullptr;
    ASSERT_EQ(QORTyxRelationMetaData::GetRelationMetaData("", "Reference", "Context", other), S_OK);
    const QORPLMSemanticRelationByRMD first(&standard);
    const QORPLMSemanticRelationByRMD second(&standard);
    const QORPLMSemanticRelationByRMD ofOther(other);

    // The hash is the address of the meta data shifted right by two bits and cut to 32 bits. An
    // address of 0x1000 would give 0x400. The content of the meta data plays no part.
    EXPECT_EQ(QORPLMSemanticRelationByRMD::Hash(&first),
              static_cast<unsigned>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&standard) >> 2)));
    EXPECT_EQ(QORPLMSemanticRelationByRMD::Hash(&first), QORPLMSemanticRelationByRMD::Hash(&second));
    // Compare answers 1 for the same meta data and 0 for different ones. It is a test of equality,
    // not an ordering where 0 means equal.
    EXPECT_EQ(QORPLMSemanticRelationByRMD::Compare(&first, &second), 1);
    EXPECT_EQ(QORPLMSemanticRelationByRMD::Compare(&first, &ofOther), 0);

    // A null group ends the process through an assertion, and its text tells which argument was
    // null.
    EXPECT_DEATH(QORPLMSemanticRelationByRMD::Hash(nullptr), "AssertionFailed:oxHandle");
    EXPECT_DEATH(QORPLMSemanticRelationByRMD::Compare(nullptr, &first), "AssertionFailed:oxHandleFirst");
    EXPECT_DEATH(QORPLMSemanticRelationByRMD::Compare(&first, nullptr), "AssertionFailed:oxHandleSecond");
}

}  // namespace
}  // namespace varnholt::test
