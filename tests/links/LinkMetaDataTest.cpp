/*
 * Checks how metadata of links and relations is looked up, shared and judged. A relation is found
 * by type, category and role, and a role must be in the dictionary before it is asked for. Link
 * metadata joins such a relation with a private part of name and flags, and equal content leads to
 * the same pointer. The remaining tests cover what follows from a relation: its shown role, minor
 * sensitivity, weakness and whether its view is permanently unsynchronised.
 */
#include "varnholt/naming/meta_data/QORTyxLinkMetaData.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"

#include <cstdlib>
#include <gmock/gmock.h>
#include <unistd.h>

namespace varnholt::test {
namespace {

using LinkProperty = QORTyxPrivateLinkMetaData::LinkProperty;
using MinorSensitivity = QORTyxRelationMetaData::Semantics::TyxSRMinorSensitivity;

// An unknown relation is no error: the lookup answers S_FALSE and the result stays null, and the
// two are checked to agree. The role comes first here, while the lookup takes type, category,
// role.
const QORTyxRelationMetaData* Find(const char* role, const char* category = "Reference", const char* type = "")
{
    const QORTyxRelationMetaData* found = nullptr;
    const HRESULT result = QORTyxRelationMetaData::GetRelationMetaData(type, category, role, found);
    EXPECT_EQ(result, found ? S_OK : S_FALSE);
    return found;
}

TEST(LinkMetaData, IsOneInstanceForEachValue)
{
    const QORTyxRelationMetaData* const relation = Find("Input");
    ASSERT_TRUE(relation);
    const QORTyxRelationMetaData* again = nullptr;
    // This overload takes type, role, category, whereas the one behind Find wants the category
    // before the role. Both must lead to the same object, so pointers are compared.
    ASSERT_EQ(QORTyxRelationMetaData::GetRelationMetaData({"", "Input", "Reference"}, again), S_OK);
    EXPECT_EQ(again, relation);
    EXPECT_NE(Find("Context"), relation);

    // The two private parts each differ from a fresh one in a single respect, a name or one flag,
    // which must be enough for another instance.
    QORTyxPrivateLinkMetaData named;
    named.SetName("named");
    QORTyxPrivateLinkMetaData flagged;
    EXPECT_EQ(flagged.Set(LinkProperty::Flag3, 1), S_OK);
    const QORTyxLinkMetaData* const plain = QORTyxLinkMetaData::GetLinkMetaData({}, *relation);
    EXPECT_EQ(QORTyxLinkMetaData::GetLinkMetaData({}, *relation), plain);
    EXPECT_EQ(plain->GetRelationMetaData(), relation);
    EXPECT_NE(QORTyxLinkMetaData::GetLinkMetaData(named, *relation), plain);
    EXPECT_NE(QORTyxLinkMetaData::GetLinkMetaData(flagged, *relation), plain);
    EXPECT_NE(QORTyxLinkMetaData::GetLinkMetaData({}, QORTyxRelationMetaData::GetDefaultRelationMetaData()), plain);

    // The dummy has the content of the default, and is another instance.
    const QORTyxLinkMetaData& standard = QORTyxLinkMetaData::GetDefaultLinkMetaData();
    const QORTyxLinkMetaData& dummy = QORTyxLinkMetaData::GetDummyLinkMetaData();
    EXPECT_FALSE(standard == dummy);
    EXPECT_TRUE(standard.GetPrivateLinkMetaData() == dummy.GetPrivateLinkMetaData());
    EXPECT_EQ(standard.GetRelationMetaData(), dummy.GetRelationMetaData());
    EXPECT_EQ(standard.GetRelationMetaData()->GetRole(), "Default");
    EXPECT_EQ(standard.GetRelationMetaData()->GetCategory(), "Reference");
}

TEST(LinkMetaData, KeepsFiveFlagsAndRefusesAnyOther)
{
    const auto outside = static_cast<LinkProperty>(5);
    for (int set = 0; set <= 4; ++set) {
        QORTyxPrivateLinkMetaData metaData;
        ASSERT_EQ(metaData.Set(static_cast<LinkProperty>(set), 1), S_OK);
        // The refused call comes after a flag was set, so the reads below also show that it left
        // the five flags as they were.
        EXPECT_EQ(metaData.Set(outside, 1), E_FAIL);
        for (int read = 0; read <= 4; ++read)
            EXPECT_EQ(metaData.Get(static_cast<LinkProperty>(read)), read == set) << set << " " << read;
        EXPECT_FALSE(metaData.Get(outside));
        QORTyxPrivateLinkMetaData cleared = metaData;
        EXPECT_EQ(cleared.Set(static_cast<LinkProperty>(set), 0), S_OK);
        EXPECT_TRUE(cleared == QORTyxPrivateLinkMetaData());
    }
}

TEST(LinkMetaData, KeepsTheLowBitOfTheValueGiven)
{
    const std::pair<unsigned char, bool> cases[] = {{0, false}, {1, true},     {2, false},
                                                    {3, true},  {0xFE, false}, {0xFF, true}};
    for (const auto& [value, kept] : cases) {
        QORTyxPrivateLinkMetaData metaData;
        // The flag starts set, so an even value has to clear it: 2 is binary 10, its low bit is 0,
        // and the object ends equal to a fresh one.
        EXPECT_EQ(metaData.Set(LinkProperty::Flag2, 1), S_OK);
        ASSERT_EQ(metaData.Set(LinkProperty::Flag2, value), S_OK);
        EXPECT_EQ(metaData.Get(LinkProperty::Flag2), kept) << int{value};
        EXPECT_EQ(metaData == QORTyxPrivateLinkMetaData(), !kept) << int{value};
    }
}

TEST(RelationMetaData, IsRefusedForARoleOrACategoryThatTheDictionaryDoesNotKnow)
{
    // Pairs of role and category. Default and Reference are both known, so a single unknown half
    // is enough for a refusal.
    const std::pair<const char*, const char*> cases[] = {
        {"Default", "Nowhere"},
        {"Nobody", "Reference"},
        {"Default", ""},
        {"", "Reference"},
    };
    for (const auto& [role, category] : cases)
        EXPECT_EQ(Find(role, category), nullptr) << role << "/" << category;
}

TEST(RelationMetaData, TakesItsShownRoleAndItsMinorSensitivityFromTheDictionary)
{
    TrelmIDicMgr& dictionary = *GetTrelmIDicMgr();
    for (const char* role : {"Alone", "Quiet", "Loud", "Unlisted"})
        EXPECT_EQ(S_OK, dictionary.AddRole(role, std::string("is ") + role));
    // Must run before the loop adds relations. Alone has no semantic relation and counts as
    // insensitive; Unlisted has none either, but is asked once Quiet and Loud have theirs, and
    // counts as sensitive.
    EXPECT_EQ(Find("Alone")->GetMinorSensitivity(), MinorSensitivity::Insensitive) << "a package without members";

    for (const auto& [role, sensitive] : {std::pair("Quiet", false), std::pair("Loud", true)}) {
        const auto relation = QORMakeRef<TrelmIDicSemanticRelation>();
        relation->name = role;
        relation->minorSensitive = sensitive;
        ASSERT_EQ(dictionary.AddSemanticRelation(relation), S_OK);
    }
    EXPECT_EQ(Find("Quiet")->GetMinorSensitivity(), MinorSensitivity::Insensitive);
    EXPECT_EQ(Find("Loud")->GetMinorSensitivity(), MinorSensitivity::Sensitive);
    EXPECT_EQ(Find("Unlisted")->GetMinorSensitivity(), MinorSensitivity::Sensitive);
    EXPECT_EQ(Find("Unlisted")->GetNLSRole(), "is Unlisted");
}

TEST(RelationMetaData, OnlyTheResultsOfDraftingAreWeakAndTheirViewsNeverSynchronised)
{
    // Weakness needs both halves: the last two rows change only the category or only the role, and
    // are not weak.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"DFT_Result", "Reference2", true},
        {"DFT_Specification", "Reference2", true},
        {"DFT_ViewProjectedObject", "Reference2", true},
        {"DFT_Result", "Reference", false},
        {"Default", "Reference2", false},
    };
    for (const auto& [role, category, weak] : cases)
        EXPECT_EQ(QORTyxRelationMetaData::ComputeWeakness({"", role, category}), weak) << role << "/" << category;

    EXPECT_FALSE(QORTyxRelationMetaData::GetDefaultRelationMetaData().IsDeclaredAsPermanentlyUnsynch());
    EXPECT_EQ(S_OK, GetTrelmIDicMgr()->AddRole("Viewed"));
    // Here the type makes the view unsynchronised, with an ordinary role and category; in the next
    // check the role and category do.
    EXPECT_TRUE(Find("Viewed", "Reference", "DFT_ViewDefinition_Reference3")->IsDeclaredAsPermanentlyUnsynch());
    EXPECT_TRUE(Find("DFT_ViewDefinition", "Reference3")->IsDeclaredAsPermanentlyUnsynch());
}

TEST(RelationMetaData, NoneIsWeakWhenBundlesAreNotToBeRerouted)
{
    // The variable is read once, by the first question: the child is a fresh run of this program, in which no test
    // that ran before has asked.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The variable is set in the child, so this process keeps its environment. The same role and
    // category are weak in the test above, so exit code 0 shows the effect of the variable. _exit
    // skips exit handlers and static destructors.
    EXPECT_EXIT(
        {
            setenv("TYX_NO_BUNDLE_REROUTE_AND_BREAK", "", 1);
            _exit(QORTyxRelationMetaData::ComputeWeakness({"", "DFT_Result", "Reference2"}) ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace varnholt::test
