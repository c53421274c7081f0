#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"

#include <gmock/gmock.h>

TEST(Dictionary, ATypeInheritsTheRelationsOfItsAncestors)
{
    TrelmIDicMgr& dictionary = *GetTrelmIDicMgr();
    varnholt::DefinePLMType({.name = "Part", .parent = PLMType_CoreReference});
    const QORSemanticRelationMetaData material("", "Material", "Reference");
    EXPECT_EQ(dictionary.DeclareRelation("Part", {"Material", material}), E_INVALIDARG) << "the role is unknown";

    dictionary.AddRole("Material", "is made of");
    ASSERT_EQ(dictionary.DeclareRelation("Part", {"Material", material}), S_OK);
    ASSERT_EQ(dictionary.DeclareRelation(PLMType_CoreReference, {"Origin", {"", "Default", "Reference"}}), S_OK);
    EXPECT_EQ(dictionary.DeclareRelation(PLMType_CoreReference, {"Material", material}), S_FALSE);
    EXPECT_EQ(dictionary.DeclareRelation(PLMType_CoreRepReference, {"Material", material}), E_INVALIDARG);

    const auto named = [](const char* name) {
        return testing::Field(&QORPLMDeclaredRelation::name, QORQuvKeyString(name));
    };
    EXPECT_THAT(dictionary.GetDeclaredRelations("Part"), testing::ElementsAre(named("Origin"), named("Material")));
    EXPECT_THAT(dictionary.GetDeclaredRelations(PLMType_CoreReference), testing::ElementsAre(named("Origin")));
}
