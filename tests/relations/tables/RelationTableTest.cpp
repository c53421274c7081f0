/*
 * Checks how links between components turn into numbered relations, and how these live, are stored
 * and come back. Link makes a source in the holder and points it at a target; the holder's link
 * table then keeps the link, its relation table keeps the relation, and the target sees it from
 * the inverse side. Storing takes two routes, relation rows through Export and ImportStored and
 * links through a stream, and the rows must be imported before the links are read. Later tests
 * settle which table a source belongs to, including that of a clipboard cell, and in what order
 * links are restored or visited.
 */
#include "support/RelationTest.h"
#include "varnholt/host/repository/Repository.h"
#include "varnholt/platform/components/QORComponentIdVisitor.h"
#include "varnholt/platform/components/QORIxoClipServices.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/platform/identifiers/QORIxoDevStatus.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"
#include "varnholt/relations/rules/QORTyxRelationRuleManager.h"
#include "varnholt/relations/services/QORPLMDuplicationServices.h"
#include "varnholt/relations/tables/QORTyxComponentLinkSet.h"
#include "varnholt/relations/tables/QORTyxComponentLinkSetStreamer.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"
#include "varnholt/relations/tables/QORTyxLinkMap.h"

#include "varnholt/storage/virtual/QORTyxVirtualStorage.h"

namespace varnholt::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using Relation = QORTyxRelationInterface;
using Relations = RelationTest;
// Selects the relations of other components that point at the one asked. Their ids are numbered by
// the holder, so two holders can both show an id 1 on the same target.
constexpr auto kInverse = QORIxoRelationKind::Inverse;

TEST_F(Relations, LinksWithOneTargetAndRoleShareARelation)
{
    // Five links give three relations. The first two share relation 1 to m_b, the link to m_c has
    // relation 2, the link inside m_a has none, and the other role to m_b needs relation 3.
    ComponentLink& first = Link(m_a, m_b);
    ComponentLink& second = Link(m_a, m_b);
    Link(m_a, m_c);
    ComponentLink& inside = Link(m_a, m_a);
    Link(m_a, m_b, {"Import"});

    EXPECT_THAT(Ids(m_a), ElementsAre(1, 2, 3));
    EXPECT_EQ(first.Relation(), second.Relation());
    EXPECT_EQ(first.Relation()->CountValidLinks(), 2);
    EXPECT_EQ(inside.Relation(), nullptr);
    // The link table counts links, including the one without a relation, so it has five entries
    // where the relation table has three.
    EXPECT_EQ(Table(m_a).GetLinkIterator().Size(), 5);
    EXPECT_THAT(Ids(m_b, kInverse), ElementsAre(1, 3));
    // Being pointed at does not make m_b a holder: it has inverse relations but no relations of
    // its own.
    EXPECT_FALSE(QORTyxRelationAccess::GetRelationIterator(m_b));

    const QORPLMRelationFilter imports{.role = "Import"};
    EXPECT_THAT(QORTyxRelationAccess::GetRelations(m_a, &imports), ElementsAre(&RelationOf(m_a, 3)));
}

TEST_F(Relations, ARelationFollowsTheLifeOfItsLinks)
{
    ComponentLink& source = Link(m_a, m_b);
    const Relation& relation = *source.Relation();
    // Saving first gives the log a clean start, so the entries read below come from the changes in
    // this test.
    EXPECT_EQ(S_OK, m_product.MarkSaved(m_a));
    const auto logged = [&](std::uint32_t id) { return Table(m_a).GetMediator().GetLog().at(id).GetSRLogStatus(); };

    QORTyxLink& link = source.Link();
    // Losing its only valid link takes the relation out of the inverse side and out of the export,
    // but it is kept so that a restore can bring it back.
    EXPECT_EQ(link.Garbage(), S_OK);
    EXPECT_EQ(relation.GetLifeCycleState(), Relation::Garbaged);
    EXPECT_EQ(logged(1), QORPLMSemanticRelationLogStatus::Removed);
    EXPECT_THAT(Ids(m_b, kInverse), IsEmpty());
    EXPECT_THAT(Export(m_a), IsEmpty());

    // Restoring the link undoes the removal completely: the relation has its old id again and the
    // view counts as unchanged since the save.
    EXPECT_EQ(link.Restore(), S_OK);
    EXPECT_THAT(Ids(m_b, kInverse), ElementsAre(1));
    EXPECT_FALSE(QORTyxComponentOpenSaveHelper::IsRelationalViewDirty(m_a));

    // Pointing elsewhere destroys relation 1 and makes relation 2. The id of a destroyed relation
    // is not handed straight to a different target.
    ASSERT_EQ(source.PointAt(m_c), S_OK);
    EXPECT_EQ(relation.GetLifeCycleState(), Relation::Destroyed);
    EXPECT_THAT(Ids(m_c, kInverse), ElementsAre(2));
    EXPECT_EQ(logged(2), QORPLMSemanticRelationLogStatus::Created);
    EXPECT_EQ(m_a.GetCIDStatus(), QORCIDStatus::Changed);

    // The table refuses to be flushed while relation 2 is in use. The removal of the link below
    // then leaves m_a without relations.
    EXPECT_EQ(Table(m_a).RelationTable().Flush(), E_FAIL) << "a relation still has its link";
    EXPECT_EQ(source.Link().Remove(), S_OK);
    EXPECT_THAT(Ids(m_a), IsEmpty());
    // The destroyed object stays in memory and is used again for the same target and role, which
    // is why the reference taken at the start can still be compared.
    EXPECT_EQ(Link(m_a, m_b).Relation(), &relation) << "a destroyed relation is taken up again";
}

TEST_F(Relations, OutliveTheUnloadOfTheirTargetButNotOfTheirHolder)
{
    ComponentLink& source = Link(m_a, m_b);
    EXPECT_EQ(S_OK, m_product.MarkSaved(m_b));
    EXPECT_EQ(S_OK, m_product.Unload(m_b));
    // The relation belongs to m_a, so it outlasts the absence of m_b and shows on the inverse side
    // again after the load.
    EXPECT_EQ(S_OK, m_product.Load(m_b, {}, 1));
    EXPECT_THAT(Ids(m_b, kInverse), ElementsAre(1));

    // Unloading the holder ends its relations and takes the link off its table. The source object
    // itself still exists but has neither table nor relation.
    EXPECT_EQ(S_OK, m_product.Unload(m_a));
    EXPECT_THAT(Ids(m_b, kInverse), IsEmpty());
    EXPECT_EQ(source.Link().GetLinkTable(), nullptr);
    EXPECT_EQ(source.Relation(), nullptr);
}

TEST_F(Relations, AReferenceHoldsOnlyDeclaredLinksEachInItsPlace)
{
    // Declares for references the one relation name that this test may use, together with the role
    // and semantic that it accepts.
    EXPECT_EQ(S_OK, GetTrelmIDicMgr()->DeclareRelation(PLMType_CoreReference,
                                                       {"Shapes", {"", "Default", "Reference"}, true}));
    const QORComponentId part = Keep(m_product.CreateReference("Part"));

    // The first kind uses the declared name with a role that it does not accept, and the second
    // uses the accepted role under another name. Both must match for a link to be made.
    const std::pair<LinkKind, const char*> refused[] = {
        {{"Import", "Reference", "Shapes"}, "no associated relationship"},
        {{"Default", "Reference", "Other"}, "relationship name mismatch"},
    };
    for (const auto& [kind, reason] : refused) {
        EXPECT_TRUE(FAILED(Source(part, kind).PointAt(m_b)));
        EXPECT_TRUE(m_log.Contains(reason)) << reason;
    }

    // The positions run against the order of creation: relation 1 is at position 2 and relation 2
    // at position 1.
    Link(part, m_b, {.attribute = "Shapes", .position = 2});
    Link(part, m_b, {.attribute = "Shapes", .position = 1});
    EXPECT_THAT(Ids(part), ElementsAre(1, 2));
    EXPECT_FALSE(QORTyxRelationRuleManager(part).IsStreamingMandatory());

    // Without a stream, the relations alone give the links back.
    const QORComponentId copy = Keep(m_product.CreateReference("Copy"));
    ASSERT_EQ(ImportStored(copy, Export(part)), S_OK);
    QORTyxComponentLinkSetBuilder builder(copy);
    ASSERT_EQ(builder.Init(), S_OK);
    std::unique_ptr<QORTyxLinkSet> links;
    ASSERT_EQ(builder.GetLinkSet("Shapes").RestoreLinks(NewDocument(), links), S_OK);
    // Relation 2 comes first because its position is 1. Sorting by id would have given relation 1.
    EXPECT_EQ(links->Next()->GetLinkInterface().GetRelationId(), 2u);
    EXPECT_EQ(links->Next()->GetPointedComponentId(), m_b);
    EXPECT_EQ(links->Next(), nullptr);
}

/// A component with a plain link, an import in context and a link to itself, saved and brought into a new session.
class SavedRelations : public RelationTest {
protected:
    // Saves the links to memory and notes what the tests compare later. Despite the name it leaves
    // the session running, so a test has to call Restart itself.
    void SaveAndRestart()
    {
        const QORComponentId instance = m_product.CreateInstance(m_product.CreateReference("Root"), m_a);
        // Synchronising gives the relation a stamp, which is compared with the one read back after
        // the restart.
        Link(m_a, m_b).Synchronize();
        Import(m_a, instance, m_c);
        QORTyxComponentLinkSetStreamer streamer;
        for (ComponentLink& source : m_sources)
            EXPECT_EQ(S_OK, streamer.Append(source));

        QORRef<QORTyxVirtualStorage> storage;
        EXPECT_EQ(S_OK, QORCreateMemILockBytes(m_memory));
        EXPECT_EQ(S_OK, QORTyxVirtualStorage::CreateSimpleStorage(*m_memory, STGM_READWRITE, storage));
        // The order matters: the links are saved, the storage is committed and then closed, so
        // that ReadLinks can open the same memory for reading.
        ASSERT_EQ(streamer.Save(*storage, true), S_OK);
        ASSERT_EQ(storage->Commit(), S_OK);
        EXPECT_EQ(storage->Close(), S_OK);
        // Link addresses do not outlast the session, so the number that the streamer gave each
        // link is kept to find it again. Source 0 is the plain link and source 3 is the input made
        // by Import.
        m_plainId = streamer.GetCorrID(m_sources[0].Link());
        m_inputId = streamer.GetCorrID(m_sources[3].Link());
        m_stamp = m_sources[0].Relation()->GetSynchroStamp();
        // The relation rows are kept apart from the stream, because they are imported by a
        // separate step.
        m_stored = Export(m_a);
    }

    // Component ids belong to a session, so m_a and m_b are reserved again from their lasting
    // identifiers. Only m_a is loaded, which lets a test see a relation whose target is known but
    // absent.
    void Restart()
    {
        RestartSession();
        m_product = ProductStructure::Authoring();
        m_a = Reserve(m_product, m_a.GetPLMID());
        m_b = Reserve(m_product, m_b.GetPLMID());
        EXPECT_EQ(S_OK, m_product.Load(m_a, {}, 1));
    }

    // Reads the links into a new document. The relation rows must have been imported before, since
    // a link looks for its relation by id and the load fails without it.
    HRESULT ReadLinks()
    {
        QORRef<QORTyxVirtualStorage> storage;
        EXPECT_EQ(S_OK, QORTyxVirtualStorage::OpenForRead(*m_memory, storage));
        return m_reader.emplace(m_a, NewDocument()).Load(*storage);
    }

    // The bytes are held by the fixture and not by the session, so they are still there after the
    // restart.
    QORRef<QORILockBytes2> m_memory;
    std::vector<QORPLMSemanticRelation> m_stored;
    // Stays alive after the load because GetCorrLink answers from it. A further read replaces it.
    std::optional<QORTyxComponentLinkSetUnstreamer> m_reader;
    QORQuvAny m_stamp;
    unsigned m_plainId = 0;
    unsigned m_inputId = 0;
};

TEST_F(SavedRelations, LinksComeBackIntoTheRelationsOfTheirIds)
{
    SaveAndRestart();
    // The live ids are noted before the restart, because fewer rows are stored than there are
    // relations.
    const std::vector<std::uint32_t> ids = Ids(m_a);
    ASSERT_EQ(m_stored.size(), 2u) << "the context travels inside its input";
    Restart();

    ASSERT_EQ(ImportStored(m_a, m_stored), S_OK);
    // Bringing relations back is not a change, so the component must still count as stored.
    EXPECT_EQ(m_a.GetCIDStatus(), QORCIDStatus::AsStored);
    ASSERT_EQ(ReadLinks(), S_OK);
    EXPECT_EQ(Ids(m_a), ids);
    // Confirms that the links from the stream and the relations from the rows match each other.
    EXPECT_EQ(Table(m_a).RelationTable().CheckLinksAndRelationsConsistency(), S_OK);

    // Goes from the number in the stream to the new link, and from there to its relation, which
    // the import made before any link existed.
    const Relation& plain = *m_reader->GetCorrLink(m_plainId)->GetLinkInterface().GetRelation();
    QORUnicodeString alias;
    EXPECT_EQ(S_OK, m_b.HasAlias(alias));
    EXPECT_EQ(plain.GetPointedComponentOnBuild(), m_b);
    EXPECT_EQ(plain.GetSynchroStamp(), m_stamp);
    EXPECT_EQ(plain.GetRelationSessionStatus(), QORTyxRelationStatus::NotOpened);
    EXPECT_EQ(alias, "B") << "it is known by name though it is not loaded";

    const Relation& input = *m_reader->GetCorrLink(m_inputId)->GetLinkInterface().GetRelation();
    EXPECT_EQ(input.Properties().GetContextualRole(), "Import");
    // The context refers back to the same input object, so the pair was joined again although only
    // the input had a row.
    EXPECT_EQ(input.GetContextRelations()->Next()->GetInputRelation(), &input);
}

TEST_F(SavedRelations, ALinkWhoseRelationIsMissingFailsTheOpen)
{
    SaveAndRestart();
    Restart();
    // Leaves out one of the two rows. The import cannot notice this and still succeeds; the gap
    // appears only when the stream holds a link that needs the relation.
    m_stored.erase(m_stored.begin());
    ASSERT_EQ(ImportStored(m_a, m_stored), S_OK);
    EXPECT_TRUE(FAILED(ReadLinks()));
    EXPECT_TRUE(FindIncident("ERR_101"));
}

TEST_F(Relations, TheFirstStoredRelationThatIsRefusedEndsTheImport)
{
    const QORPLMSemanticRelation wrongDepth(m_c.GetPLMID(), {2, {"", "Default", "Reference"}, 2, 0});
    // The rows fail for different reasons: an id already taken by the first row, no id, an unknown
    // role, and a depth that the dictionary does not declare.
    const std::pair<QORPLMSemanticRelation, const char*> cases[] = {
        {Stored(1, m_c), "has the same IDrel"},
        {Stored(0, m_c), "has no IDrel"},
        {Stored(2, m_c, "NoSuchRole"), "is unknown"},
        {wrongDepth, "depth is not declared"},
    };
    for (const auto& [refused, report] : cases) {
        // The refused row stands between two good ones. Relation 1 stays, relation 3 is not
        // reached, and the call still answers S_OK, so the log is the only sign. Each import also
        // starts afresh, or relation 1 would already be there.
        EXPECT_EQ(ImportStored(m_a, {Stored(1, m_b), refused, Stored(3, m_c, "Import")}), S_OK);
        EXPECT_THAT(Ids(m_a), ElementsAre(1));
        EXPECT_TRUE(m_log.Contains(report)) << report;
    }
    EXPECT_TRUE(FindIncident("ERR_REL_1"));
}

TEST_F(Relations, HalfAContextualPairFailsTheImport)
{
    // An input announces a context that does not come, a context names an id that is absent, a
    // context names itself, and a context names a relation that is present but is no input.
    const std::vector<QORPLMSemanticRelation> cases[] = {
        {Stored(1, m_b, "Input", {.contextualRole = "Import"})},
        {Stored(1, m_b, "Context", {.linkedId = 9})},
        {Stored(1, m_b, "Context", {.linkedId = 1})},
        {Stored(1, m_b), Stored(2, m_c, "Context", {.linkedId = 1})},
    };
    for (const auto& stored : cases) {
        // Without this the keys of earlier cases would add up, and the check for exactly one
        // incident would fail.
        ClearIncidents();
        EXPECT_EQ(ImportStored(m_a, stored), E_FAIL);
        EXPECT_THAT(IncidentKeys(), ElementsAre("ERR_REL_2"));
    }
}

TEST_F(Relations, APlainInputThatAContextNamesBecomesAnInputRelation)
{
    // The component starts out saved, so the later check for a clean view concerns the import
    // alone.
    EXPECT_EQ(S_OK, m_product.MarkSaved(m_a));
    // Row 4 does not say that it has a context. Row 7 names it, and that is enough to join them,
    // whereas the same link to a default relation fails in the test above.
    ASSERT_EQ(ImportStored(m_a, {Stored(4, m_b, "Input"), Stored(7, m_c, "Context", {.linkedId = 4})}), S_OK);
    EXPECT_EQ(RelationOf(m_a, 4).GetContextualType(), Relation::Input);
    EXPECT_EQ(RelationOf(m_a, 7).GetInputPointedComponent(), m_b);
    EXPECT_FALSE(QORTyxComponentOpenSaveHelper::IsRelationalViewDirty(m_a));
    // The next id is one more than the largest, 7, and the unused 5 and 6 are not filled in.
    EXPECT_EQ(Link(m_a, m_b).Relation()->GetRelationId(), 8u);
}

TEST_F(Relations, ARepeatedRelationIsReportedOrRepaired)
{
    // Both rows have the same target and role, which one relation should cover. The second is
    // refused and reported, so m_b sees only relation 1.
    ImportStored(m_a, {Stored(1, m_b), Stored(2, m_b)});
    EXPECT_TRUE(FindIncident("ERR_102"));
    EXPECT_TRUE(m_log.Contains("Could not insert relation (Default,Reference), with idrel=2 on A"));
    EXPECT_THAT(Ids(m_b, kInverse), ElementsAre(1));

    // With this switch the import goes on past the repeated row.
    QORIxoDevStatus::env().repairDuplicatedRelations = true;
    ImportStored(m_a, {Stored(1, m_b), Stored(2, m_b), Stored(3, m_c)});
    EXPECT_THAT(Ids(m_a), ElementsAre(1, 2, 3));
    // The repeated relation keeps its id so that a link can still find it, but its status marks it
    // as broken.
    EXPECT_EQ(RelationOf(m_a, 2).GetRelationSessionStatus(), QORTyxRelationStatus::BrokenRemote);
}

TEST_F(Relations, IdsStayUniqueAfterTheLargestThereIs)
{
    // The first id is the largest that 32 bits can hold, so adding one would wrap to 0, which is
    // no id. A free id is searched from the bottom instead: 1 is taken, so the new link gets 2.
    ImportStored(m_a, {Stored(0xFFFFFFFF, m_b), Stored(1, m_b, "Import")});
    EXPECT_EQ(Link(m_a, m_c).Relation()->GetRelationId(), 2u);
}

TEST_F(Relations, ARelationToItselfStaysOneInACopy)
{
    EXPECT_EQ(S_OK, m_product.SetAttribute(m_a, "Length", 5));
    // A link inside one component normally makes no relation. This one names an attribute, and
    // there is a relation to export.
    Link(m_a, m_a, {.attributes = {{"Length", PLMType_CoreRepReference}}});
    ASSERT_EQ(ImportStored(m_b, Export(m_a)), S_OK);
    // The target follows the component that receives the rows: what pointed from m_a to m_a points
    // from m_b to m_b, not back to m_a.
    EXPECT_EQ(RelationOf(m_b, 1).GetPointedComponentOnBuild(), m_b);
}

TEST_F(Relations, DuplicatingAConnectionCopiesItsRelationsAndLinks)
{
    const QORComponentId root = m_product.CreateReference("Root");
    const QORComponentId original = m_product.CreateConnection(root);
    const QORComponentId copy = m_product.CreateConnection(root);
    QORTyxLinkMap copies;
    EXPECT_EQ(QORPLMDuplicationServices::DuplicateLinks(original, copy, copies), S_FALSE);

    // The first and third links share relation 1, so the copy gets two relations for three links.
    ComponentLink* const sources[] = {&Link(original, m_b), &Link(original, m_c), &Link(original, m_b)};
    ASSERT_EQ(QORPLMDuplicationServices::DuplicateLinks(original, copy, copies), S_OK);
    EXPECT_THAT(Ids(copy), ElementsAre(1, 2));
    for (const ComponentLink* source : sources) {
        QORTyxLink* copied = nullptr;
        // The map leads from each original link to its copy, and the copy must be in the relation
        // with the same id on the new connection.
        ASSERT_EQ(copies.ReadMapping(QORTyxLinkMap::MapOrientation::SourceToTarget, source->Link(), copied), S_OK);
        EXPECT_EQ(copied->GetLinkInterface().GetRelation(), &RelationOf(copy, source->Relation()->GetRelationId()));
    }

    Link(m_a, m_b);
    // These two are representations, which this service refuses even though m_a has a link.
    EXPECT_EQ(QORPLMDuplicationServices::DuplicateLinks(m_a, m_c, copies), E_INVALIDARG);
}

TEST_F(Relations, AnImportLetsGoOfTheLinksThatWereLeftRegistered)
{
    // A link inside m_a has no relation but is registered in the link table, so it is still there
    // when the import begins.
    ComponentLink& inside = Link(m_a, m_a);
    ASSERT_EQ(ImportStored(m_a, {Stored(1, m_b)}), S_OK);
    EXPECT_TRUE(m_log.Contains("Component still loaded !!!"));
    EXPECT_EQ(inside.Link().GetLinkTable(), nullptr);
    // The filter also counts links that are no longer valid, which shows that the old link was
    // taken out and not just marked.
    EXPECT_EQ(Table(m_a).GetLinkIterator(QORTyxLinkFilters::State::All).Size(), 0);
    EXPECT_THAT(Ids(m_a), ElementsAre(1));
    EXPECT_EQ(inside.Link().Remove(), S_OK) << "the link no longer counts on the table";
}

TEST_F(Relations, AskingAComponentWithoutTablesMakesNone)
{
    const QORComponentId bare = Keep(m_product.CreateRepresentation("Bare"));
    // Asks without creating, so the check can be repeated and leaves the component as it was.
    const auto hasMediator = [&] { return QORTyxComponentTablesMediator::Get(bare, false) != nullptr; };
    OwnedSemanticRelations written;
    QORTyxRelationalExportFormat_SRList format(written);

    // The four calls accept a component without tables and must not create them as a side effect.
    EXPECT_EQ(QORTyxComponentLinkTable::RetrieveInternalLinks(bare), S_FALSE);
    EXPECT_EQ(QORTyxComponentOpenSaveHelper::SaveRelationalView(bare, format), S_FALSE);
    EXPECT_FALSE(QORTyxComponentOpenSaveHelper::IsRelationalViewDirty(bare));
    EXPECT_EQ(QORTyxComponentUnsafeTransformer(bare).FlushRelationalViewDuringMigration(), S_OK);
    EXPECT_FALSE(hasMediator());

    QORTyxComponentTablesMediator& mediator = *QORTyxComponentTablesMediator::Get(bare, true);
    bool visited = false;
    auto visitor = MakeRelationVisitor([&](QORIxoRelation&) { return visited = true; });
    // With a mediator but no relation table there is nothing to visit, and the answer is S_FALSE
    // without a call to the visitor.
    EXPECT_EQ(mediator.VisitRelations(visitor, nullptr), S_FALSE);
    EXPECT_EQ(mediator.VisitLocalRelations(visitor, nullptr), S_FALSE);
    EXPECT_FALSE(visited);
    // A last id of 0 means that no relation was numbered yet, so nothing has to be remembered and
    // no table is made.
    mediator.SetLastRelationId(0);
    EXPECT_EQ(mediator.GetLinkTable(false), nullptr);

    // A last id of 5 has to be kept somewhere, so the tables now come into being although they are
    // empty. The next link then gets relation 6.
    mediator.SetLastRelationId(5);
    ASSERT_NE(mediator.GetRelationTable(false), nullptr);
    EXPECT_EQ(mediator.GetLinkTable(false)->GetLinkById(1), nullptr) << "the table has no link";
    EXPECT_EQ(Link(bare, m_b).Relation()->GetRelationId(), 6u);
}

TEST_F(Relations, ACleanViewIsNotWrittenAgain)
{
    ComponentLink& source = Link(m_a, m_b);
    EXPECT_EQ(S_OK, m_product.MarkSaved(m_a));
    OwnedSemanticRelations written;
    QORTyxRelationalExportFormat_SRList format(written);
    // S_OK with nothing written means that the stored view is still valid. A component without
    // tables answers S_FALSE instead.
    EXPECT_EQ(QORTyxComponentOpenSaveHelper::SaveRelationalView(m_a, format), S_OK);
    EXPECT_TRUE(written.IsEmpty());
    EXPECT_EQ(Table(m_a).GetLinkById(source.Link().GetId()), &source.Link());
}

TEST_F(Relations, AnInstanceHoldsNoLinkTable)
{
    const QORComponentId instance = m_product.CreateInstance(m_product.CreateReference("Root"), m_b);
    // Even a request to create gives no tables, so a caller has to expect null for an instance.
    EXPECT_EQ(QORTyxComponentTablesMediator::Get(Source(instance), true), nullptr);
    EXPECT_EQ(QORTyxComponentLinkTable::GetLinkTable(Source(m_a), true), &Table(m_a));
}

TEST_F(Relations, ASourceHasTheTableOfItsComponentUnlessThatIsAnInstance)
{
    const QORComponentId root = Keep(m_product.CreateReference("Root"));
    const QORComponentId part = Keep(m_product.CreateReference("Part"));
    // The table runs through the kinds of component, with instances of both a reference and a
    // representation, as neither may hold links.
    const struct {
        const char* kind;
        QORComponentId component;
        bool holdsLinks;
    } cases[] = {
        {"reference", root, true},
        {"representation", m_a, true},
        {"instance of a reference", m_product.CreateInstance(root, part), false},
        {"instance of a representation", m_product.CreateInstance(part, m_b), false},
        {"port", m_product.CreatePort(root, "port"), true},
        {"connection", m_product.CreateConnection(root), true},
    };
    for (const auto& [kind, component, holdsLinks] : cases) {
        ASSERT_TRUE(component) << kind;
        QORTyxComponentTablesMediator* const mediator = QORTyxComponentTablesMediator::Get(Source(component), true);
        EXPECT_EQ(mediator != nullptr, holdsLinks) << kind;
        if (mediator) {
            // Asking through the source and asking through the component must lead to the same
            // tables, otherwise links could end up in two places.
            EXPECT_EQ(mediator, QORTyxComponentTablesMediator::Get(component, false)) << kind;
        }
    }
}

TEST_F(Relations, ASourceInNoComponentHasTheTableOfTheClipboardCellThatItsObjectIs)
{
    Feature& pasted = AddFeature(*m_document, "pasted");
    QORComponentId cell;
    // The cell is made, tied to the pasted object and then named as the clipboard cell. The lookup
    // goes from the object to the cell, so it needs both ties.
    ASSERT_EQ(QORIxoClipServices::CreateVRIMClipCell(m_product.GetSpace(), cell), S_OK);
    ASSERT_EQ(cell.AssociateEntity(&pasted), S_OK);
    ASSERT_EQ(QORIxoClipServices::SetClipboardCell(cell), S_OK);

    // This source names no component, so its pointing object is what leads to the table.
    ComponentLink& fromCell = Source({}, {.pointingObject = &pasted});
    EXPECT_EQ(QORTyxComponentLinkTable::GetLinkTable(fromCell, true), &Table(cell));
    EXPECT_EQ(QORTyxComponentLinkTable::GetLinkTable(Source(m_a, {.pointingObject = &pasted}), true), &Table(m_a))
        << "the component that the source gives comes first";
    EXPECT_EQ(QORTyxComponentLinkTable::GetLinkTable(Source({}), true), nullptr) << "its document has no component";

    // The table is looked up on each request, so the same source loses it as soon as the cell
    // leaves the clipboard.
    ASSERT_EQ(QORIxoClipServices::RemoveClipboardCell(cell), S_OK);
    EXPECT_EQ(QORTyxComponentLinkTable::GetLinkTable(fromCell, true), nullptr);
}

/// A session of plain documents until a test makes a clipboard cell.
using ClipboardCell = SessionTest;

TEST_F(ClipboardCell, HoldsTheLinksThatItsObjectMakesWhileItIsItsObject)
{
    Feature& pasted = AddFeature(NewDocument(), "pasted");
    Feature& target = AddFeature(NewDocument(), "target");
    // Reads the table that the link was registered in when it was made, without asking for a new
    // lookup.
    const auto tableOf = [&](const char* attribute) {
        return pasted.GetLink(attribute)->GetLinkInterface().GetLinkTable();
    };
    // The session's first link is made while no component has an object.
    ASSERT_EQ(pasted.SetLink("before", &target), S_OK);

    QORComponentId cell;
    ASSERT_EQ(QORIxoClipServices::CreateVRIMClipCell(ProductStructure::Authoring().GetSpace(), cell), S_OK);
    ASSERT_EQ(cell.AssociateEntity(&pasted), S_OK);
    ASSERT_EQ(QORIxoClipServices::SetClipboardCell(cell), S_OK);
    // The same feature makes three links, before, during and after its time as the object of the
    // cell. Only the middle one is required to lie in the table of the cell.
    ASSERT_EQ(pasted.SetLink("inCell", &target), S_OK);
    EXPECT_EQ(tableOf("inCell"), QORTyxComponentLinkTable::GetLinkTable(cell, false));
    // The comparison above would also hold if both sides were null, so the table is checked for
    // itself.
    EXPECT_TRUE(tableOf("inCell"));

    ASSERT_EQ(QORIxoClipServices::RemoveClipboardCell(cell), S_OK);
    ASSERT_EQ(pasted.SetLink("after", &target), S_OK);
    EXPECT_FALSE(tableOf("after")) << "the cell has left the session";
}

TEST_F(ClipboardCell, AFeatureLinkLiesInTheTableOfTheRepresentationWhoseDocumentHoldsItsFeatureAndAPlainOneInNone)
{
    Feature& plain = AddFeature(NewDocument(), "plain");
    Feature& target = AddFeature(NewDocument(), "target");
    // GetComponent hands over a reference, which Adopt takes so that it is released when the
    // lambda ends. The pointer returned is for comparison only and keeps nothing alive.
    const auto componentOf = [](const Feature& feature, const char* attribute) {
        QORIComponent* component = nullptr;
        const HRESULT answer = feature.GetLink(attribute)->GetLinkInterface().GetSource()->GetComponent(component);
        const QORRef<QORIComponent> held = QORRef<QORIComponent>::Adopt(component);
        return std::pair{answer, held.Get()};
    };
    const auto tableOf = [](const Feature& feature, const char* attribute) {
        return feature.GetLink(attribute)->GetLinkInterface().GetLinkTable();
    };
    // While no component has an object, as in a session of plain documents.
    ASSERT_EQ(plain.SetLink("before", &target), S_OK);
    EXPECT_EQ(componentOf(plain, "before"), std::pair(S_FALSE, static_cast<QORIComponent*>(nullptr)));
    EXPECT_FALSE(tableOf(plain, "before"));

    host::Repository repository(m_folder.Path("repository"));
    ProductStructure product = ProductStructure::Authoring();
    // Holds the representation as a root while the test works with its document.
    QORPLMLifeGuard guard;
    const QORComponentId holder = product.CreateRepresentation("D");
    ASSERT_EQ(guard.InsertRoot(holder), S_OK);
    // Gives the representation a document of its own. A feature added to that document then
    // belongs to the component without naming it.
    ASSERT_EQ(host::Repository::CreateAuthoringStream(holder, "QORPart"), S_OK);
    Feature& inside = AddFeature(*host::Repository::GetAuthoringDocument(holder), "inside");
    ASSERT_EQ(inside.SetLink("input", &target), S_OK);
    const auto [answer, component] = componentOf(inside, "input");
    EXPECT_EQ(answer, S_OK);
    EXPECT_EQ(component, QORIComponent_var(holder.GetObjectInSession()).Get());
    ASSERT_TRUE(tableOf(inside, "input"));
    EXPECT_EQ(tableOf(inside, "input"), QORTyxComponentLinkTable::GetLinkTable(holder, false));

    // The same plain feature is asked again now that a component has an object, since the first
    // answer came from a session in which there was none to find.
    ASSERT_EQ(plain.SetLink("beside", &target), S_OK);
    EXPECT_EQ(componentOf(plain, "beside"), std::pair(S_FALSE, static_cast<QORIComponent*>(nullptr)));
    EXPECT_FALSE(tableOf(plain, "beside")) << "while a component has an object";
}

TEST_F(Relations, RelationsAtOnePlaceAreRestoredInTheOrderOfTheirIds)
{
    EXPECT_EQ(S_OK, GetTrelmIDicMgr()->DeclareRelation(PLMType_CoreReference,
                                                       {"Shapes", {"", "Default", "Reference"}, true}));
    const QORComponentId part = Keep(m_product.CreateReference("Part"));
    // Relations 1 and 2 claim the same position, and relation 3 is made without one.
    Link(part, m_c, {.attribute = "Shapes", .position = 3});
    Link(part, m_b, {.attribute = "Shapes", .position = 3});
    Link(part, m_a, {.attribute = "Shapes"});

    QORTyxComponentLinkSetBuilder builder(part);
    ASSERT_EQ(builder.Init(), S_OK);
    std::unique_ptr<QORTyxLinkSet> links;
    ASSERT_EQ(builder.GetLinkSet("Shapes").RestoreLinks(NewDocument(), links), S_OK);
    std::vector<std::uint32_t> ids;
    while (const QORTyxLink* link = links->Next())
        ids.push_back(link->GetLinkInterface().GetRelationId());
    // The relation without a position comes first, then the two at position 3 in the order of
    // their ids.
    EXPECT_THAT(ids, ElementsAre(3, 1, 2));
    // The tie is settled but also reported. Each pair in the message is a relation id and its
    // position.
    EXPECT_TRUE(
        m_log.Contains("Could not sort relations, owner=Part metadata=(Default,Reference) rel1=(1,3) rel2=(2,3)"));

    // A link set that was not obtained from a builder has nothing to restore, and it clears the
    // result that the previous call left.
    EXPECT_EQ(QORTyxComponentLinkSet().RestoreLinks(NewDocument(), links), S_FALSE);
    EXPECT_EQ(links, nullptr);
}

TEST_F(Relations, TheIntrospectorGivesEachValidLinkWithItsSourceUntilAVisitFails)
{
    struct Visits : QORTyxComponentLinkSourceVisitor {
        HRESULT Visit(QORTyxLinkSource& source, QORTyxLink& link) override
        {
            met.emplace_back(&source, &link);
            // The count is at least 1 after the first visit, so the default stopAt of 0 never
            // matches and the visit runs to its end.
            return met.size() == stopAt ? E_ABORT : S_OK;
        }
        std::size_t stopAt = 0;
        std::vector<std::pair<QORTyxLinkSource*, QORTyxLink*>> met;
    };
    ComponentLink& first = Link(m_a, m_b);
    ComponentLink& second = Link(m_a, m_c);
    // The third link is made invalid at once and must not be visited, though it has the same
    // target as the second.
    EXPECT_EQ(Link(m_a, m_c).Link().Garbage(), S_OK);

    Visits all;
    ASSERT_EQ(QORTyxComponentLinkSourceIntrospector(m_a).Visit(all), S_OK);
    EXPECT_THAT(all.met, UnorderedElementsAre(std::pair<QORTyxLinkSource*, QORTyxLink*>(&first, &first.Link()),
                                              std::pair<QORTyxLinkSource*, QORTyxLink*>(&second, &second.Link())));
    Visits once;
    once.stopAt = 1;
    // The visitor's own error comes back unchanged, and the second valid link is not visited.
    EXPECT_EQ(QORTyxComponentLinkSourceIntrospector(m_a).Visit(once), E_ABORT);
    EXPECT_EQ(once.met.size(), 1u);

    EXPECT_EQ(QORTyxComponentLinkSourceIntrospector({}).Visit(all), E_INVALIDARG);
    // A component without tables is a valid thing to visit and simply gives no links, while an
    // empty id is refused.
    EXPECT_EQ(QORTyxComponentLinkSourceIntrospector(Keep(m_product.CreateRepresentation("Bare"))).Visit(all), S_OK);
}

}  // namespace
}  // namespace varnholt::test
