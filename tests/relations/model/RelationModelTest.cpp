#include "support/RelationTest.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/components/QORPLMAttributeAccess.h"
#include "varnholt/relations/model/QORTyxRelationIterator.h"
#include "varnholt/relations/model/QORTyxRelationProperties.h"
#include "varnholt/relations/rules/QORTyxRelationRuleManager.h"

namespace varnholt::test {
namespace {

using testing::ElementsAre;
using Relation = QORTyxRelationInterface;
using Filter = QORPLMRelationFilter;
using Synchro = QORTyxRelationSynchroStatus;
using Code = QORTyxRelationProperties::OccurrenceCode;
constexpr auto kInverse = QORIxoRelationKind::Inverse;

using RelationModel = RelationTest;

TEST_F(RelationModel, AFilterAsksForStatesOrientationsStatusesRolesAndCategories)
{
    const Relation& valid = *Link(m_a, m_b).Relation();
    ComponentLink& garbagedLink = Link(m_a, m_c, {"Import"});
    const Relation& garbaged = *garbagedLink.Relation();
    EXPECT_EQ(garbagedLink.Link().Garbage(), S_OK);
    ComponentLink& destroyedLink = Link(m_a, m_c);
    const Relation& destroyed = *destroyedLink.Relation();
    EXPECT_EQ(destroyedLink.Link().Remove(), S_OK);
    ASSERT_EQ(garbaged.GetLifeCycleState(), Relation::Garbaged);
    ASSERT_EQ(destroyed.GetLifeCycleState(), Relation::Destroyed);

    struct Case {
        Filter filter;
        bool valid;
        bool garbaged;
        bool destroyed;
    };
    const Case cases[] = {
        {{.mask = 0}, true, true, true},
        {{.mask = Filter::Valid}, true, false, false},
        {{.mask = Filter::Garbaged | Filter::Destroyed}, false, true, true},
        {{.mask = Filter::AnyState, .role = "Import"}, false, true, false},
        {{.mask = Filter::AnyState, .category = "Reference2"}, false, false, false},
        {{.mask = Filter::Valid | Filter::FirstOrientation << 1}, true, false, false},
        {{.mask = Filter::Valid | Filter::FirstOrientation}, false, false, false},
        {{.mask = Filter::Valid | Filter::Solved}, true, false, false},
        {{.mask = Filter::AnyState | Filter::BrokenSession}, false, true, true},
        {{.mask = Filter::Valid | Filter::Displayable}, true, false, false},
        {{.mask = Filter::Valid | Filter::NotDisplayable}, false, false, false},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(valid.MatchesFilter(&row.filter), row.valid) << &row - cases;
        EXPECT_EQ(garbaged.MatchesFilter(&row.filter), row.garbaged) << &row - cases;
        EXPECT_EQ(destroyed.MatchesFilter(&row.filter), row.destroyed) << &row - cases;
    }
    EXPECT_TRUE(valid.MatchesFilter(nullptr));
    EXPECT_FALSE(garbaged.MatchesFilter(nullptr));
}

TEST_F(RelationModel, AnIteratorIsReadOnceAndCountsWithoutMoving)
{
    Link(m_a, m_b);
    Link(m_a, m_c);
    const std::unique_ptr<QORTyxRelationIterator> relations = QORTyxRelationAccess::GetRelationIterator(m_a);
    ASSERT_TRUE(relations);
    EXPECT_EQ(relations->Size(), 2);
    EXPECT_EQ(relations->Next()->GetRelationId(), 1u);
    EXPECT_EQ(relations->Size(), 2);
    EXPECT_EQ(relations->Next()->GetRelationId(), 2u);
    EXPECT_EQ(relations->Next(), nullptr);
    EXPECT_EQ(relations->Next(), nullptr);
    EXPECT_FALSE(QORTyxRelationAccess::GetRelationIterator(m_c)) << "no relation gives no iterator";
    EXPECT_FALSE(QORTyxRelationAccess::GetRelationIterator(QORComponentId()));
}

// A caller may gather relations with its own visit: the visitor keeps those that match and always goes on.
TEST_F(RelationModel, AFilteringVisitorKeepsWhatMatchesAndNeverStopsAVisit)
{
    Link(m_a, m_b);
    Link(m_a, m_c);
    const std::vector<QORTyxRelationInterface*> all = QORTyxRelationAccess::GetRelations(m_a);
    ASSERT_EQ(all.size(), 2u);

    const Filter nothing{.role = QORUnicodeString("no such role")};
    std::vector<QORTyxRelationInterface*> gathered;
    QORTyxRelationFilteringVisitor rejecting(&nothing, gathered);
    for (QORTyxRelationInterface* relation : all)
        EXPECT_TRUE(rejecting.Visit(*relation));
    EXPECT_TRUE(gathered.empty());

    QORTyxRelationFilteringVisitor valid(nullptr, gathered);
    for (QORTyxRelationInterface* relation : all)
        EXPECT_TRUE(valid.Visit(*relation));
    EXPECT_EQ(gathered, all);
}

TEST_F(RelationModel, ADumpShowsTheStatusThePropertiesTheStampsAndTheTarget)
{
    ComponentLink& source = Link(m_a, m_b);
    source.Synchronize();
    QORListValQORUnicodeString dump;
    ASSERT_EQ(source.Relation()->Dump(dump), S_OK);
    const std::vector<QORUnicodeString> lines(dump.begin(), dump.end());
    ASSERT_GE(lines.size(), 10u);

    QORQuvAny present;
    EXPECT_EQ(S_OK, QORIxoRestrictedServices::GetMasterStamp(m_b, present));
    const QORUnicodeString stamp = QORIxoBaseDumpServices::ConvertMasterStampForDump(present);
    EXPECT_THAT(std::vector(lines.begin(), lines.begin() + 7),
                ElementsAre("<RELATION Status=\"Solver\" Category=\"Reference\" Role=\"Default\" >",
                            "   <PROPERTIES ID=\"1\" LinkedID=\"0\" Depth=\"1\" Position=\"0\" >",
                            "      <SIMPLE STS=\"" + stamp + "\" >", "   </PROPERTIES>",
                            "   <SYNCHRONIZATION SessionStatus=\"Synchronized Session\" Synchronizable=\"Yes\" >",
                            "      <SIMPLE STS:TS=\"" + stamp + ":" + stamp + "\" >", "   </SYNCHRONIZATION>"));
    EXPECT_EQ(lines[7], "   <POINTED_COMPONENT>");
    EXPECT_EQ(lines[lines.size() - 2], "   </POINTED_COMPONENT>");
    EXPECT_EQ(lines.back(), "</RELATION>");
}

TEST_F(RelationModel, MakingAReferencesRelationsNonSharedKeepsTheirTargetAndStamps)
{
    ComponentLink& first = Link(m_a, m_b);
    ComponentLink& second = Link(m_a, m_b);
    first.Synchronize();
    second.Synchronize();
    Relation& shared = *first.Relation();
    Synchro before = Synchro::Undefined;
    ASSERT_EQ(shared.GetSynchroStatus(before), S_OK);
    ASSERT_EQ(before, Synchro::SynchronizedSession);

    const QORComponentId part = Keep(m_product.CreateReference("Part"));
    ASSERT_EQ(shared.MakeNonShared(QORTyxRelationRuleManager(part)), S_OK);
    EXPECT_EQ(shared.GetLifeCycleState(), Relation::Garbaged);
    for (const ComponentLink* source : {&first, &second}) {
        const Relation& own = *source->Relation();
        EXPECT_NE(&own, &shared);
        EXPECT_FALSE(own.IsShareable());
        EXPECT_EQ(own.GetPointedComponentOnBuild(), m_b) << "it points where the shared one did";
        EXPECT_EQ(own.CountValidLinks(), 1);
        Synchro synchro = Synchro::Undefined;
        EXPECT_EQ(S_OK, own.GetSynchroStatus(synchro));
        EXPECT_EQ(synchro, Synchro::SynchronizedSession);
    }
    EXPECT_NE(first.Relation(), second.Relation());
    EXPECT_THAT(Ids(m_b, kInverse), ElementsAre(2, 3));
    EXPECT_THAT(Ids(m_a, kInverse), testing::IsEmpty());
}

TEST_F(RelationModel, ANewContextualLinkNeedsARelationOfItsContextLink)
{
    ComponentLink& consumer = Link(m_a, m_b, {"Import"});
    ComponentLink& inside = Link(m_a, m_a, {"Context"});  // a link inside its own component has no relation
    ComponentLink& input = Link(m_a, m_c, {"Input"});
    ASSERT_TRUE(inside.Link().GetLinkTable());
    ASSERT_FALSE(inside.Relation());
    EXPECT_DEATH(consumer.Link().GetFactory().CreateContextualLink(consumer.Link(), inside.Link(), input.Link()),
                 "AssertionFailed:ContextRelation");
}

TEST_F(RelationModel, AContextualPairMovesItsLinksEvenOutOfRelationsThatAreNotShared)
{
    EXPECT_EQ(S_OK, m_product.SetAttribute(m_c, "Length", 3));
    const QORComponentId instance = m_product.CreateInstance(m_product.CreateReference("Root"), m_a);
    ComponentLink& consumer = Link(m_a, m_a, {"Import"});
    ComponentLink& context = Link(m_a, instance, {"Context"});
    ComponentLink& input = Link(m_a, m_c, {.role = "Input", .attributes = {{"Length", PLMType_CoreRepReference}}});
    const Relation& plainInput = *input.Relation();
    ASSERT_FALSE(plainInput.IsShareable());

    consumer.Link().GetFactory().CreateContextualLink(consumer.Link(), context.Link(), input.Link());
    EXPECT_TRUE(m_log.Contains("Non shareable input for a contextual relation is not authorized"));
    EXPECT_FALSE(m_log.Contains("Non shareable context")) << "the context relation is shared";
    ASSERT_EQ(input.Relation()->GetContextualType(), Relation::Input);
    EXPECT_NE(input.Relation(), &plainInput);
    EXPECT_EQ(input.Relation()->GetDomains().size(), 1u) << "the input takes the domains of the relation it leaves";
    ASSERT_EQ(context.Relation()->GetContextualType(), Relation::Context);
    EXPECT_EQ(context.Relation()->GetInputRelation(), input.Relation());
    EXPECT_EQ(input.Relation()->GetInputPointedComponent(), instance);
    EXPECT_EQ(context.Relation()->GetInputPointedComponent(), m_c);
    EXPECT_EQ(input.Relation()->CheckCorruption(true), S_OK);
    EXPECT_EQ(context.Relation()->CheckCorruption(true), S_OK);

    // The pair is frozen through its input, whose contextual role is that of the consumer.
    EXPECT_EQ(context.Relation()->SetSynchroEnabled(false), E_FAIL);
    EXPECT_EQ(input.Relation()->SetSynchroEnabled(false), S_OK);
    EXPECT_FALSE(context.Relation()->IsSynchroEnabled());
}

TEST_F(RelationModel, SynchronisationDomainsFoldInTheirOrder)
{
    EXPECT_EQ(S_OK, m_product.SetAttribute(m_b, "Length", 10));
    Relation& relation = *Link(m_a, m_b, {.attributes = {{"Length", PLMType_CoreRepReference}}}).Relation();
    QORPLMSynchronizationDomainArray own = relation.GetDomains();
    ASSERT_EQ(own.size(), 1u);

    using enum QORPLMDomainStatus;
    struct Case {
        std::vector<QORPLMDomainStatus> statuses;
        Synchro remote;
    };
    const Case cases[] = {
        {{Unsynchronized, Synchronized}, Synchro::SynchronizedRemote},
        {{Synchronized, Unsynchronized}, Synchro::UnsynchronizedRemote},
        {{Unsynchronized, Unsynchronized}, Synchro::UnsynchronizedRemote},
        {{Unreadable, Unsynchronized}, Synchro::Undefined},
        {{Synchronized, Unknown}, Synchro::Undefined},
    };
    for (const Case& row : cases) {
        QORPLMSynchronizationDomainArray domains;
        for (const QORPLMDomainStatus status : row.statuses)
            domains.push_back({.key = "", .datas = own[0].datas, .status = status});
        relation.SwapDomains(domains);
        Synchro synchro = Synchro::Undefined;
        EXPECT_EQ(relation.GetRemoteSynchroStatus(synchro), S_OK);
        EXPECT_EQ(synchro, row.remote) << &row - cases;
        relation.SwapDomains(domains);
    }

    QORPLMSynchronizationDomainArray odd = {{.key = "attr_at_first", .datas = own[0].datas}};
    relation.SwapDomains(odd);
    Synchro synchro = Synchro::Undefined;
    EXPECT_EQ(relation.GetSynchroStatus(synchro), S_OK);
    EXPECT_EQ(synchro, Synchro::SynchronizedSession) << "an unknown domain is still compared";
    EXPECT_TRUE(m_log.Contains("TYXSYNCDOM"));
    EXPECT_TRUE(m_log.Contains("'attr_at_first', unsupported synchronization domain"));
}

TEST_F(RelationModel, APermanentlyUnsynchronisedRelationIsNeverSynchronised)
{
    ComponentLink& source = Link(m_a, m_b, {"DFT_ViewDefinition"});
    Relation& relation = *source.Relation();
    const std::vector<QORQuvAny> before = relation.Properties().GetSynchroStamps();
    EXPECT_EQ(S_OK, m_b.ToModify());
    EXPECT_EQ(relation.Synchronize(true), S_FALSE);
    EXPECT_EQ(relation.Properties().GetSynchroStamps(), before);
    EXPECT_FALSE(relation.IsSynchronizable());
}

TEST(RelationProperties, TheWorstOccurrenceOfThePathIsKept)
{
    using enum QORTyxRelationProperties::OccurrenceCode;
    const std::pair<std::vector<Code>, Code> cases[] = {
        {{Synchronized, Inconsistent, Substituted}, Substituted}, {{OutOfDate, Synchronized}, Unsynchronized},
        {{Synchronized, Unreachable, Substituted}, Broken},       {{Broken, Synchronized}, Broken},
        {{Inconsistent, Unsynchronized}, Inconsistent},           {{Synchronized, Synchronized}, Synchronized},
    };
    for (const auto& [merged, result] : cases) {
        QORTyxRelationProperties properties(static_cast<int>(merged.size()));
        for (const Code code : merged)
            properties.MergeOccurrenceCode(code);
        EXPECT_EQ(properties.GetOccurrenceCode(), result) << testing::PrintToString(merged);
    }
}

TEST(RelationProperties, ACopyTakesTheStampsAndTheOccurrenceAlone)
{
    QORTyxRelationProperties model(2);
    model.id = 4;
    model.position = 3;
    model.SetSynchroStamp(2, QORQuvAny(7));
    model.MergeOccurrenceCode(Code::Substituted);
    model.SetContextualRole("Import");
    model.SetContextualRole("Other");
    EXPECT_EQ(model.GetContextualRole(), "Import") << "the first role stays";
    EXPECT_EQ(model.GetContextualRole("NoSuchCategory", true), "FAIL_TO_BE_COMPUTED");

    QORTyxRelationProperties copy(2);
    copy.CopyFrom(model);
    EXPECT_EQ(copy.GetSynchroStamp(2), QORQuvAny(7));
    EXPECT_EQ(copy.GetOccurrenceCode(), Code::Substituted);
    EXPECT_EQ(copy.id, 0u);
    EXPECT_EQ(copy.position, 0);
    EXPECT_FALSE(copy.HasContextualRole());

    QORTyxRelationProperties shorter(1);
    EXPECT_DEATH(shorter.CopyFrom(model), "AssertionFailed:GetDepth\\(\\) == iRefProperties.GetDepth\\(\\)");
}

}  // namespace
}  // namespace varnholt::test
