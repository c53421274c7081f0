/*
 * Checks the dictionary that holds the loading modes and stream definitions of a session: how
 * modes compare, how late types find a definition, when records are shared and how a define
 * context adds secondaries. The late types and the context registered at the top are the input for
 * the lookups further down. The dictionary is obtained through a static getter but built anew for
 * each session, so a test that changes a switch restarts the session before it asks again. The
 * last test needs no session and questions the default adapter directly.
 */
#include "support/StreamsTest.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/streams/descriptors/QORITyxStreamDescriptorDefineContext.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

using namespace varnholt::test;
using Dictionary = StreamsTest;

// Has no definition of its own, so a lookup has to climb to QORPart. The type below has an
// ancestor too, but one that offers no authoring definition.
QOR_LATE_TYPE("SheetMetalPart", "QORPart");
QOR_LATE_TYPE("UndeclaredDocument", "QORDocument");

// Supplies the secondaries for the "fea" definitions: the authoring stream is the expected main
// one and one visualisation stream goes with it.
class QORTyxSDefineContextForFea : public QORTyxStreamDescriptorDefineContextAdapter {
    QOR_CLASS(QORTyxSDefineContextForFea, QORTyxStreamDescriptorDefineContextAdapter);

public:
    HRESULT DefineAsSynchronous(std::vector<Qualifiers>& secondaries, std::optional<Qualifiers>& expected) override
    {
        // States which main definition the answer is meant for. The test that declares secondaries
        // also passes a definition with another key and gets E_INVALIDARG.
        expected.emplace(QORTyxLoadableDataUniqueKey::Authoring(), "fea");
        secondaries.emplace_back(QORTyxLoadableDataUniqueKey::AuthoringVisu(), "fea");
        return S_OK;
    }
};
QOR_CREATABLE(QORTyxSDefineContextForFea);

TEST_F(Dictionary, OrdersModesByInclusionThenByTransitions)
{
    // S_OK means that the first mode ranks at or above the second, S_FALSE that it ranks below,
    // and E_FAIL that the two have no order. Swapping the first pair turns S_OK into S_FALSE.
    const struct {
        const char* first;
        const char* second;
        HRESULT order;
    } cases[] = {
        {"AuthoringFullEdit_Mode", "Authoring_Mode", S_OK},
        {"Authoring_Mode", "AuthoringFullEdit_Mode", S_FALSE},
        {"PLM_Mode", "Index_Mode", E_FAIL},
        {"VisuRep_Mode", "FullLoadingOfAll_Mode", S_FALSE},
        {"AuthoringFullEdit_Mode", "PartEdit_Mode", S_OK},
        {"PLM_Mode", "No_Mode", E_FAIL},
    };
    const QORTyxSLDictionary& dictionary = QORTyxSLDictionary::Get();
    for (const auto& [first, second, order] : cases)
        EXPECT_EQ(dictionary.CompareModes(first, second), order) << first << " " << second;

    // Counts ordered pairs, a mode with itself included: the 19 modes of a default session give 19
    // x 19 = 361 questions, of which 41 are answered with yes. Adding a mode or an inclusion can
    // change this total.
    int pairs = 0;
    for (const auto& first : dictionary.GetLoadingModes()) {
        for (const auto& second : dictionary.GetLoadingModes())
            pairs += dictionary.IsIncludedMode(first->GetName(), second->GetName());
    }
    EXPECT_EQ(pairs, 41);
    // CompareModes still ranks this pair with S_OK above, so that order comes from the transitions
    // and not from inclusion.
    EXPECT_FALSE(dictionary.IsIncludedMode("AuthoringFullEdit_Mode", "PartEdit_Mode"));
}

TEST_F(Dictionary, EachSessionBuildsItsOwnUnderItsSwitches)
{
    EXPECT_EQ(QORTyxSLDictionary::Get().GetLoadingModes().size(), 19u);
    EXPECT_FALSE(QORTyxLoadingMode::Find("Archive_Mode"));

    QORIxoDevStatus::env().streamsOnEntities = true;
    // The switch alone does not alter the dictionary already built; the new session builds one
    // that knows the archive mode.
    RestartSession();
    ASSERT_TRUE(QORTyxLoadingMode::Find("Archive_Mode"));
    EXPECT_TRUE(QORTyxLoadingMode::Find("Archive_Mode")->IsSelfTransitionAllowed());
    EXPECT_FALSE(QORTyxLoadingMode::GetPLMMode()->IsSelfTransitionAllowed());
    EXPECT_TRUE(QORTyxSLDictionary::Get().FindSDDefinition({{QORQuvKeyString("scan"), "Archive"}, "ArchiveDocument"}));
}

TEST_F(Dictionary, ALateTypeInheritsTheDefinitionOfItsAncestor)
{
    const QORTyxSLDictionary& dictionary = QORTyxSLDictionary::Get();
    const auto* const inherited = dictionary.FindSDDefinition({Key::Authoring(), "SheetMetalPart"});
    ASSERT_TRUE(inherited);
    // The definition found is the ancestor's own, so it reports the ancestor's type and not the
    // type that was asked for.
    EXPECT_EQ(inherited->GetLateType(), "QORPart");
    EXPECT_TRUE(inherited->GetMatchingDefinition().IsAbstract());
    EXPECT_FALSE(dictionary.FindSDDefinition({Key::Authoring(), "UndeclaredDocument"}));
    // A name that is no registered type gives null, just like a type without a definition.
    EXPECT_FALSE(dictionary.FindSDDefinition({Key::Authoring(), "no such type"}));
}

TEST_F(Dictionary, SharesRecordsUnlessTheKeyHasAName)
{
    QORTyxSLDictionary& dictionary = QORTyxSLDictionary::Get();
    // Dereferences the lookup, so it may only be called with keys that are declared for "vmz".
    const auto intern = [&](const Key& key, const char* persistencyType) {
        return dictionary.InternDefinitionQualifiers({key, "vmz"}, *dictionary.FindSDDefinition({key, "vmz"}),
                                                     persistencyType);
    };
    EXPECT_EQ(intern(Visu(""), ""), intern(Visu(""), ""));
    // The persistency type takes part in the match, so a different one gives a separate record.
    // With a named key, even two equal requests get separate records.
    EXPECT_NE(intern(Visu(""), ""), intern(Visu(""), "other"));
    EXPECT_NE(intern(Visu("", "name"), ""), intern(Visu("", "name"), ""));
}

TEST_F(Dictionary, ABuiltInDefineContextIsAskedOnce)
{
    QORTyxSLDictionary& dictionary = QORTyxSLDictionary::Get();
    auto& authoring = *dictionary.FindSDDefinition({Key::Authoring(), "fea"});
    EXPECT_EQ(dictionary.DeclareSynchronizedDefinitions(authoring, nullptr, nullptr), S_OK);
    // Repeating the declaration succeeds but must not add the secondary again: the list below
    // still has one entry.
    EXPECT_EQ(dictionary.DeclareSynchronizedDefinitions(authoring, nullptr, nullptr), S_OK);
    EXPECT_THAT(KeysOf(authoring.GetSynchronizedDefinitions(nullptr)), testing::ElementsAre("AuthoringVisu++"));

    auto& olderGeneration = *dictionary.FindSDDefinition({Key::AuthoringZYREXGub(), "fea"});
    EXPECT_EQ(dictionary.DeclareSynchronizedDefinitions(olderGeneration, nullptr, nullptr), E_INVALIDARG);
}

TEST(DefineContextAdapter, DeclaresAnExternalSynchroOnlyForADrawingSavedWithParameters)
{
    const auto none = QORMakeRef<QORTyxImportExportParameters>();
    const auto some = QORMakeRef<QORTyxImportExportParameters>();
    EXPECT_EQ(S_OK, some->RegisterParameter("Target", "Sheet"));
    // Both conditions are needed: the type is a drawing and at least one parameter is registered.
    // An empty parameter set counts the same as a null one.
    const struct {
        const char* lateType;
        QORTyxImportExportParameters* parameters;
        HRESULT answer;
        unsigned char declared;
    } cases[] = {
        {"QORDrawing", some.Get(), S_OK, 1},
        {"QORDrawing", none.Get(), S_FALSE, 0},
        {"QORDrawing", nullptr, S_FALSE, 0},
        {"QORPart", some.Get(), S_FALSE, 0},
    };
    const auto adapter = QORMakeRef<QORTyxStreamDescriptorDefineContextAdapter>();
    for (const auto& [lateType, parameters, answer, declared] : cases) {
        // Starts at 2, which is neither answer, so that an expected 0 proves that the adapter
        // wrote it.
        unsigned char given = 2;
        EXPECT_EQ(
            adapter->IsExternalSynchroDeclared({QORTyxLoadableDataUniqueKey::Authoring(), lateType}, parameters, given),
            answer)
            << lateType;
        EXPECT_EQ(given, declared) << lateType;
    }
}
