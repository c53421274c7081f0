/*
 * Checks that relations declared on a type are listed for it and for the types derived from it,
 * and what the dictionary holds at start. Both tests work on the one manager that GetTrelmIDicMgr
 * returns, so what one declares stays visible to later code in that process. The first test
 * therefore defines a type of its own, and the second runs in a fresh process. Order matters
 * within each: a role has to exist before a relation can use it.
 */
#include "support/platform/FreshProcess.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/platform/identifiers/QORPLMInfra.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"

#include <gmock/gmock.h>

TEST(Dictionary, ATypeInheritsTheRelationsOfItsAncestors)
{
    TrelmIDicMgr& dictionary = *GetTrelmIDicMgr();
    EXPECT_EQ(S_OK, varnholt::DefinePLMType({.name = "Part", .parent = PLMType_CoreReference}));
    const QORSemanticRelationMetaData material("", "Material", "Reference");
    EXPECT_EQ(dictionary.DeclareRelation("Part", {"Material", material}), E_INVALIDARG) << "the role is unknown";

    // The same declaration that was refused above succeeds once its role exists.
    EXPECT_EQ(S_OK, dictionary.AddRole("Material", "is made of"));
    ASSERT_EQ(dictionary.DeclareRelation("Part", {"Material", material}), S_OK);
    ASSERT_EQ(dictionary.DeclareRelation(PLMType_CoreReference, {"Origin", {"", "Default", "Reference"}}), S_OK);
    // Part, which descends from this type, already has a Material. The answer is S_FALSE and
    // nothing is added, as the last expectation shows.
    EXPECT_EQ(dictionary.DeclareRelation(PLMType_CoreReference, {"Material", material}), S_FALSE);
    EXPECT_EQ(dictionary.DeclareRelation(PLMType_CoreRepReference, {"Material", material}), E_INVALIDARG);

    const auto named = [](const char* name) {
        return testing::Field(&QORPLMDeclaredRelation::name, QORQuvKeyString(name));
    };
    // Ancestors come first: Origin precedes Material although it was declared later.
    EXPECT_THAT(dictionary.GetDeclaredRelations("Part"), testing::ElementsAre(named("Origin"), named("Material")));
    EXPECT_THAT(dictionary.GetDeclaredRelations(PLMType_CoreReference), testing::ElementsAre(named("Origin")));
}

TEST(Dictionary, StartsWithWhatTheLibraryNamesAndFindsItsDeclarationsByName)
{
    // Starting contents can be checked only where no other test has added roles or relations.
    EXPECT_IN_A_FRESH_PROCESS({
        for (const char* role : {"Default", "Input", "Context", "Import", "DFT_ViewDefinition"})
            EXPECT_TRUE(QORPLMGetRoleEnumValue(role)) << role;
        EXPECT_FALSE(QORPLMGetRoleEnumValue("Nothing"));
        EXPECT_EQ(QORPLMGetSemanticsEnumValue("Reference")->text, "Reference");

        std::vector<QORPLMRelationshipSemantics> categories;
        EXPECT_EQ(S_OK, QORPLMRelationshipSemantics::ListAvailableRelationshipSemantics(categories));
        const auto name = [](const char* category) {
            return testing::Field(&QORPLMRelationshipSemantics::name, QORUnicodeString(category));
        };
        EXPECT_THAT(categories, testing::ElementsAre(name("Reference"), name("Reference2"), name("Reference3")));
        QORPLMRelationshipSemantics semantics;
        EXPECT_EQ(QORPLMRelationshipSemantics::GetSemanticsByName("Nothing", semantics), E_FAIL);

        const TrelmIDicMgr& dictionary = *GetTrelmIDicMgr();
        EXPECT_EQ(dictionary.LoadPackage(TrelmIDicMgr::kEnumerationsPackage), S_OK) << "though it is empty";
        EXPECT_EQ(dictionary.LoadPackage(TrelmIDicMgr::kSemanticRelationsPackage), S_OK);
        EXPECT_EQ(dictionary.LoadPackage("Nothing"), E_FAIL);

        ASSERT_EQ(GetTrelmIDicMgr()->DeclareRelation(PLMType_CoreReference, {"Origin", {"", "Default", "Reference"}}),
                  S_OK);
        auto* const retrieve = reinterpret_cast<decltype(QORWuddRetrievePathDefs)*>(
            QORPLMInfraGetFunctionAddress(QORPLMInfraLibrary::ProductStructure, "QORWuddRetrievePathDefs"));
        ASSERT_TRUE(retrieve) << "nobody registered another";
        std::vector<QORPLMDeclaredRelation> declared;
        ASSERT_EQ(retrieve(PLMType_CoreReference, declared), S_OK);
        EXPECT_THAT(declared,
                    testing::ElementsAre(testing::Field(&QORPLMDeclaredRelation::name, QORQuvKeyString("Origin"))));
    });
}
