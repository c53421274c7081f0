#include "support/RelationTest.h"
#include "varnholt/platform/components/QORPLMSemanticRelation.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/relations/transfer/QORTyxRelationTransferAssistant.h"

#include <cstdlib>

namespace varnholt::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Assistant = QORTyxRelationTransferAssistant;
using Reader = QORTyxRelationTransferRecordReadHelper;
using SubRelationship = QORTyxRelationTransferSubRelationship;
using Violation = QORTyxRelationTransferViolation;

/// Keeps what it hears, and may ask for the call to fail.
class Listener : public QORTyxRelationTransferListener {
public:
    bool MustAbort() override { return abort; }
    void OnViolation(const Violation& violation) override
    {
        messages.emplace_back(violation.GetMessage().View());
        withSubRelationship.push_back(!!violation.GetSubRelationship());
        objects.push_back(violation.GetPLMID());
        // What a listener keeps, it copies.
        if (const auto* concrete = dynamic_cast<const QORTyxRelationTransferSubRelationshipViolation*>(&violation))
            kept.push_back(*concrete);
    }

    bool abort = false;
    std::vector<std::string> messages;
    std::vector<bool> withSubRelationship;
    std::vector<QORPLMID> objects;
    std::vector<QORTyxRelationTransferSubRelationshipViolation> kept;
};

/// A reference whose type declares one relation for each way of comparing a path, and a path of three instances.
class Transfer : public RelationTest {
protected:
    using Semantics = QORPLMRelationshipSemantics;

    void SetUp() override
    {
        RelationTest::SetUp();
        EXPECT_EQ(S_OK,
                  GetTrelmIDicMgr()->AddCategory(
                      {"Place", {}, {}, Semantics::Orientation::Forward, Semantics::SynchroSensitivity::AllButLast}));
        for (const auto& [name, category] :
             {std::pair{"None", "Reference3"}, {"Last", "Reference2"}, {"AllButLast", "Place"}, {"All", "Reference"}})
            EXPECT_EQ(S_OK, GetTrelmIDicMgr()->DeclareRelation(PLMType_CoreReference,
                                                               {name, {"", "Default", category}, true}));

        const QORComponentId root = Keep(m_product.CreateReference("Root"));
        const QORComponentId middle = Keep(m_product.CreateReference("Middle"));
        m_object = root.GetPLMID();
        for (const QORComponentId& target : {middle, m_a, m_b})
            m_elements.push_back(Keep(m_product.CreateInstance(root, target)).GetPLMID());
        m_listener = QORMakeRef<Listener>();
    }

    /// A sub-relationship through the first `length` elements of the path.
    SubRelationship Make(const char* name, std::size_t length = 3, unsigned position = 1) const
    {
        SubRelationship made(name, position);
        for (std::size_t i = 0; i < length; ++i)
            EXPECT_EQ(made.Append(m_elements[i], QORQuvAny(static_cast<int>(i + 10))), S_OK);
        return made;
    }

    Assistant Started(QORTyxRelationTransferListener* listener)
    {
        Assistant assistant(m_object, listener);
        EXPECT_EQ(assistant.Init(), S_OK);
        return assistant;
    }

    QORPLMID m_object;
    std::vector<QORPLMID> m_elements;
    QORRef<Listener> m_listener;
};

TEST_F(Transfer, ReadsBackEachDeclaredSubRelationshipWithItsPathPositionAndComparedElements)
{
    Assistant assistant = Started(m_listener.Get());
    EXPECT_EQ(assistant.GetStatus(), Assistant::AssistantRunning);
    for (const char* name : {"None", "Last", "AllButLast", "All"})
        ASSERT_EQ(assistant.SetSubRelationship(Make(name, 3, 7)), S_OK) << name;
    ASSERT_EQ(assistant.SetSubRelationship(Make("Last", 1, 8)), S_OK);
    ASSERT_EQ(assistant.SetSubRelationship(Make("All", 0, 9)), S_OK);
    ASSERT_EQ(assistant.Complete(), S_OK);
    EXPECT_EQ(assistant.GetStatus(), Assistant::AssistantCompleted);
    EXPECT_THAT(m_listener->messages, IsEmpty());

    const Reader reader(assistant);
    EXPECT_EQ(reader.GetState(), Reader::State::Readable);
    unsigned count = 0;
    ASSERT_EQ(reader.SemanticRelationCount(count), S_OK);
    ASSERT_EQ(count, 6u);

    // The synchronisation property is set for the elements whose changes are not compared.
    struct Row {
        const char* category;
        int position;
        std::vector<bool> notCompared;
    };
    const Row rows[] = {
        {"Reference3", 7, {true, true, true}},
        {"Reference2", 7, {true, true, false}},
        {"Place", 7, {false, false, true}},
        {"Reference", 7, {false, false, false}},
        {"Reference2", 8, {false}},
        {"Reference", 9, {}},
    };
    for (unsigned index = 1; index <= count; ++index) {
        const Row& row = rows[index - 1];
        QORPLMID path;
        QORPLMSemanticRelationData data;
        ASSERT_EQ(reader.GetSemanticRelation(index, path, data), S_OK) << index;
        EXPECT_EQ(data.GetIDRel(), index);
        EXPECT_EQ(data.GetMetaData().GetCategory(), row.category) << index;
        EXPECT_EQ(data.GetPosition(), row.position) << index;
        ASSERT_EQ(data.GetPathLength(), static_cast<int>(row.notCompared.size())) << index;
        ASSERT_EQ(path.Size(), data.GetPathLength()) << index;
        for (int k = 0; k < path.Size(); ++k) {
            EXPECT_EQ(QORPLMID(path.GetElementAt(k + 1)), m_elements[k]);
            EXPECT_EQ(data.GetSynchInfos()[k].synchronizable, row.notCompared[k]) << index << " element " << k;
            EXPECT_EQ(data.GetSynchInfos()[k].stamp, QORQuvAny(k + 10));
        }
    }
}

TEST_F(Transfer, ReportsUndeclaredAndDuplicatedSubRelationshipsAndRefusesReading)
{
    Assistant assistant = Started(m_listener.Get());
    const Reader early(assistant);

    EXPECT_EQ(assistant.SetSubRelationship(Make("All")), S_OK);
    EXPECT_EQ(assistant.SetSubRelationship(Make("Unknown")), S_OK) << "the listener lets it pass";
    EXPECT_EQ(assistant.SetSubRelationship(Make("Unknown")), S_OK) << "an undeclared one is never a duplicate";
    EXPECT_EQ(assistant.SetSubRelationship(Make("All")), S_OK);
    EXPECT_EQ(assistant.SetSubRelationship(Make("All", 2)), S_OK) << "another path";
    EXPECT_EQ(assistant.SetSubRelationship(Make("All", 3, 2)), S_OK) << "another position";
    EXPECT_EQ(assistant.SetSubRelationship(Make("Last")), S_OK) << "another declaration";
    EXPECT_THAT(m_listener->messages,
                ElementsAre(Violation::kUndeclared, Violation::kUndeclared, Violation::kDuplicated));
    EXPECT_THAT(m_listener->withSubRelationship, ElementsAre(true, true, true));
    EXPECT_EQ(m_listener->objects.front(), m_object);

    m_listener->abort = true;
    EXPECT_EQ(assistant.SetSubRelationship(Make("Last")), E_FAIL) << "a listener that aborts fails the call";
    EXPECT_EQ(assistant.Complete(), S_OK);
    EXPECT_EQ(assistant.GetStatus(), Assistant::AssistantCompletedWithViolations);

    unsigned count = 0;
    QORPLMID path;
    QORPLMSemanticRelationData data;
    const Reader late(assistant);
    EXPECT_EQ(late.GetState(), Reader::State::Refused);
    EXPECT_EQ(late.SemanticRelationCount(count), E_ACCESSDENIED);
    EXPECT_EQ(late.GetSemanticRelation(1, path, data), E_ACCESSDENIED);

    // Made before the first violation, a reader keeps its state; every record stayed, violations too.
    EXPECT_EQ(early.GetState(), Reader::State::Readable);
    ASSERT_EQ(early.SemanticRelationCount(count), S_OK);
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(early.GetSemanticRelation(1, path, data), S_OK);
    EXPECT_EQ(early.GetSemanticRelation(2, path, data), E_ACCESSDENIED) << "its name is not declared";
}

TEST_F(Transfer, FailsTheCallThatMeetsAViolationWhenNobodyListens)
{
    Assistant assistant = Started(nullptr);
    EXPECT_EQ(assistant.SetSubRelationship(Make("All")), S_OK);
    EXPECT_EQ(assistant.SetSubRelationship(Make("Unknown")), E_FAIL);
    EXPECT_EQ(assistant.SetSubRelationship(Make("All")), E_FAIL);
    EXPECT_EQ(assistant.SetSubRelationship(Make("Last")), S_OK);
    EXPECT_EQ(assistant.SetSubRelationship(SubRelationship()), E_INVALIDARG);
    static_cast<void>(assistant.Complete());  // the status is checked below
    EXPECT_EQ(assistant.GetStatus(), Assistant::AssistantCompletedWithViolations);
}

TEST_F(Transfer, ReportsOnceATypeWhoseDeclarationsDoNotSuitLightMode)
{
    const QORPLMID representation = m_a.GetPLMID();
    Assistant assistant(representation, m_listener.Get());
    EXPECT_EQ(assistant.Init(), S_OK);
    EXPECT_EQ(assistant.SetSubRelationship(Make("Unknown")), S_OK);
    EXPECT_THAT(m_listener->messages, ElementsAre(Violation::kNotLightMode, Violation::kUndeclared));
    EXPECT_THAT(m_listener->withSubRelationship, ElementsAre(false, true));
    EXPECT_EQ(Assistant(representation, nullptr).Init(), E_FAIL);

    ASSERT_EQ(m_listener->kept.size(), 2u);
    EXPECT_EQ(m_listener->kept[0].GetMessage().View(), Violation::kNotLightMode);
    EXPECT_EQ(m_listener->kept[1].GetSubRelationship().GetDictionaryName().View(), "Unknown");
    const QORTyxRelationTransferSubRelationshipViolation ofTheObject(representation, Violation::kNotLightMode);
    EXPECT_FALSE(!!ofTheObject.GetSubRelationship());
    EXPECT_EQ(ofTheObject.GetPLMID(), representation);
}

TEST_F(Transfer, RefusesEverySubRelationshipOfATypeThatTheDictionaryDoesNotKnow)
{
    Assistant assistant(QORPLMID(), m_listener.Get());
    EXPECT_EQ(assistant.Init(), E_FAIL);
    EXPECT_EQ(assistant.GetStatus(), Assistant::AssistantRunning);
    EXPECT_EQ(assistant.SetSubRelationship(Make("All")), E_FAIL);
    static_cast<void>(assistant.Complete());  // the status is checked below
    EXPECT_EQ(assistant.GetStatus(), Assistant::AssistantCompleted) << "neither counts as a violation";
    unsigned count = 1;
    ASSERT_EQ(Reader(assistant).SemanticRelationCount(count), S_OK);
    EXPECT_EQ(count, 0u) << "no record is kept";
}

TEST_F(Transfer, WithoutPositionsTwoSubRelationshipsThatDifferOnlyByPositionAreDuplicates)
{
    setenv("TYX_ALWAYS_SET_APPINDEX", "0", 1);
    Assistant assistant = Started(m_listener.Get());
    EXPECT_EQ(assistant.SetSubRelationship(Make("All", 3, 1)), S_OK);
    EXPECT_EQ(assistant.SetSubRelationship(Make("All", 3, 2)), S_OK);
    EXPECT_THAT(m_listener->messages, ElementsAre(Violation::kDuplicated));

    Assistant other = Started(nullptr);
    ASSERT_EQ(other.SetSubRelationship(Make("All", 3, 5)), S_OK);
    QORPLMID path;
    QORPLMSemanticRelationData data;
    ASSERT_EQ(Reader(other).GetSemanticRelation(1, path, data), S_OK);
    EXPECT_EQ(data.GetPosition(), 0);
}

TEST_F(Transfer, AppendsOnlySimpleIdentifiersToAnOpenSubRelationship)
{
    QORPLMID complex;
    ASSERT_EQ(complex.DefineComplex({m_elements[0], m_elements[1]}), S_OK);
    SubRelationship subRelationship("All", 1);
    EXPECT_EQ(subRelationship.Append(complex, {}), E_INVALIDARG);
    EXPECT_EQ(subRelationship.Append(QORPLMID(), {}), E_INVALIDARG);
    EXPECT_EQ(subRelationship.GetPath().Size(), 0);
    EXPECT_THAT(subRelationship.GetDescriptions(), IsEmpty());
    EXPECT_EQ(SubRelationship().Append(m_elements[0], {}), E_UNEXPECTED);

    EXPECT_EQ(Started(nullptr).SetSubRelationship(subRelationship), S_OK);
    EXPECT_DEATH(static_cast<void>(subRelationship.Append(m_elements[0], {})), "_Frozen");
}

TEST(TransferHandles, EmptyOnesAnswerUnexpected)
{
    Assistant empty;
    EXPECT_TRUE(!empty);
    EXPECT_EQ(empty.GetStatus(), Assistant::AssistantInvalid);
    EXPECT_EQ(empty.Init(), E_UNEXPECTED);
    EXPECT_EQ(empty.SetSubRelationship(SubRelationship("All", 1)), E_UNEXPECTED);
    EXPECT_EQ(empty.Complete(), E_UNEXPECTED);
}

}  // namespace
}  // namespace varnholt::test
