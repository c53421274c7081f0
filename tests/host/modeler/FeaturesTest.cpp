#include "support/SessionTest.h"
#include "varnholt/host/modeler/FeatureContainer.h"

namespace varnholt::test {
namespace {

using Features = SessionTest;
using host::FeatureKey;

TEST_F(Features, ALinkToAFeatureThatItsFileNeverKeptReachesNoOtherFeatureOfThatNumber)
{
    QORDocument& part = NewDocument();
    AddFeature(part, "kept");
    SaveAs(part, "part.QORPart");
    Feature& unsaved = AddFeature(part, "unsaved", 1);
    const std::uint32_t number = unsaved.GetNumber();
    QORDocument& assembly = NewDocument("QORProduct");
    ASSERT_EQ(AddFeature(assembly, "joint").SetLink("bolt", &unsaved), S_OK);
    SaveAs(assembly, "assembly.QORProduct");
    RestartSession();

    // The part is read as its file has it, and gives the next number to a new feature.
    Feature& later = AddFeature(Open("part.QORPart"), "later", 2);
    EXPECT_EQ(later.GetNumber(), number);
    EXPECT_EQ(Follow(GetFeature(Open("assembly.QORProduct"), "joint"), "bolt"), nullptr);
}

TEST_F(Features, KeepTheirKeysThroughASave)
{
    QORDocument& part = NewDocument();
    Feature& feature = AddFeature(part, "f", 1, &AddFeature(part, "parent"));
    const FeatureKey key = feature.GetKey();
    EXPECT_NE(key.generation, 0u);
    SaveAs(part, "part.QORPart");
    RestartSession();

    FeatureContainer& read = *FeatureContainer::Of(Open("part.QORPart"));
    ASSERT_NE(read.FindFeature(key), nullptr);
    EXPECT_EQ(read.FindFeature(key)->GetAlias(), "f");
    EXPECT_EQ(read.FindFeature(FeatureKey{key.number}), read.FindFeature(key)) << "a key without generation";
    EXPECT_EQ(read.FindFeature(FeatureKey{key.number, key.generation + 1}), nullptr);
    EXPECT_NE(AddFeature(*read.GetDocument(), "g").GetKey().generation, key.generation)
        << "a new life of the container";
}

TEST(FeatureIdentifiers, ReadBothForms)
{
    using host::FeatureIdentifier;
    using host::ParseFeatureIdentifier;
    const _SEQUENCE_octet older{9, 7, 0, 0, 0};
    ASSERT_TRUE(ParseFeatureIdentifier(older));
    EXPECT_EQ(ParseFeatureIdentifier(older)->number, 7u);
    EXPECT_EQ(ParseFeatureIdentifier(older)->generation, 0u);
    EXPECT_EQ(FeatureIdentifier({7, 0}), older);
    const _SEQUENCE_octet current = FeatureIdentifier({7, 0x01020304});
    EXPECT_EQ(current, (_SEQUENCE_octet{9, 7, 0, 0, 0, 4, 3, 2, 1}));
    EXPECT_EQ(ParseFeatureIdentifier(current)->generation, 0x01020304u);
    for (const _SEQUENCE_octet& wrong :
         {_SEQUENCE_octet{3, 7, 0, 0, 0}, _SEQUENCE_octet{9, 7, 0, 0}, _SEQUENCE_octet{9, 7, 0, 0, 0, 1}})
        EXPECT_FALSE(ParseFeatureIdentifier(wrong));
}

}  // namespace
}  // namespace varnholt::test
