#include "support/SwitchTest.h"
#include "support/platform/Reports.h"
#include "varnholt/loading/rules/QORTyxInternalLoadingModeRule.h"
#include "varnholt/loading/rules/RulesFile.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/platform/object/Dictionary.h"

namespace varnholt::test {
namespace {

using RuleSet = QORTyxLoadingModeRuleSet;

class Rules : public SwitchTest {
protected:
    /// The mode of that rank; empty when there is none.
    std::string Compute(const QORComponentId& representation, int rank = 1) const
    {
        const QORTyxComponentStreamsAccess access(representation);
        QORTyxLoadingModeObjectInfos infos(access);
        // A representation without a stream leaves the infos without a type, which the rules take as none.
        static_cast<void>(QORTyxLoadingModeComputation::FillObjectInfos(infos));
        QORUnicodeString mode;
        const HRESULT result = m_rules.Compute(infos, rank, mode);
        EXPECT_EQ(result, mode.IsEmpty() ? E_FAIL : S_OK);
        return mode.ToStdString();
    }

    void Use(RuleSet::PredifinedLoadMode list)
    {
        RuleSet rules;
        EXPECT_EQ(S_OK, rules.ApplyPredefinedRules(list));
        m_rules = {};
        EXPECT_EQ(S_OK, m_rules.AddRuleSet(rules));
    }

    void Install(const char* name, const char* content)
    {
        m_folder.WriteFile(std::string("install/code/LoadingModeRules/") + name, content);
        setenv("QORInstallPath", m_folder.Path("install").c_str(), 1);
    }

    QORTyxLoadingModeComputation m_rules;
};

TEST_F(Rules, TheMostSpecificDecides)
{
    const QORComponentId part = NewRepresentation("part");
    const QORComponentId other = NewRepresentation("other", 0, "fea");
    EXPECT_EQ(Compute(part), "");

    EXPECT_EQ(S_OK, m_rules.AddRule(QORTyxDefaultLoadingModeRule("first default")));
    EXPECT_EQ(S_OK, m_rules.AddRule(QORTyxDefaultLoadingModeRule("last default")));
    EXPECT_EQ(S_OK, m_rules.AddRule(QORTyxLoadingModeByTypeRule("QORPart", "first by type")));
    EXPECT_EQ(S_OK, m_rules.AddRule(QORTyxLoadingModeByTypeRule("QORPart", "last by type")));
    EXPECT_EQ(S_OK, m_rules.AddRule(QORTyxLoadingModeRuleByCompletionLevel(QORPLMCompletionLevel_Light, "PLM_Mode")));
    EXPECT_EQ(Compute(other), "last default");
    EXPECT_EQ(Compute(part), "first by type");

    QORTyxLoadingModeByPLMIdRule rule(part.GetPLMID(), "first by id");
    EXPECT_EQ(S_OK, rule.AddAlternativeLoadingMode("alternative"));
    EXPECT_EQ(S_OK, m_rules.AddRule(rule));
    EXPECT_EQ(S_OK, rule.AddAlternativeLoadingMode("too late"));
    EXPECT_EQ(S_OK, m_rules.AddRule(QORTyxLoadingModeByPLMIdRule(part.GetPLMID(), "last by id")));
    EXPECT_EQ(Compute(part), "first by id");
    EXPECT_EQ(Compute(part, 2), "alternative");
    EXPECT_EQ(Compute(part, 3), "");
    EXPECT_TRUE(Incidents().empty());
}

TEST_F(Rules, AMinimumModeOnlyRaisesTheMode)
{
    const QORComponentId part = NewRepresentation("part");
    EXPECT_EQ(S_OK, m_rules.AddRule(QORTyxLoadingModeByPLMIdConstraintRule(part.GetPLMID(), "Authoring_Mode")));
    const std::pair<const char*, const char*> cases[] = {{"PLM_Mode", "Authoring_Mode"},
                                                         {"AuthoringFullEdit_Mode", "AuthoringFullEdit_Mode"},
                                                         {"Thumbnail_Mode", "Thumbnail_Mode"}};
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(S_OK, m_rules.AddRule(QORTyxDefaultLoadingModeRule(given)));
        EXPECT_EQ(Compute(part), expected);
    }
    EXPECT_EQ(IncidentKeys(), Texts{"ERR_TYX_SWITCH_0001"});
}

TEST_F(Rules, AForeignDocumentTakesTheRuleOfItsNearestForeignAncestorOrOfTheFirstOtherAncestor)
{
    Dictionary::Instance().DefineLateType("ScanDocument", "QORNonZYREXDocument");
    Dictionary::Instance().DefineLateType("DenseScanDocument", "ScanDocument");
    const QORComponentId representation = NewRepresentation("rep");
    const auto modeAs = [&](const char* lateType) {
        const QORTyxComponentStreamsAccess access(representation);
        QORTyxLoadingModeObjectInfos infos(access);
        // A representation without a stream leaves the infos without a type, which the rules take as none.
        static_cast<void>(QORTyxLoadingModeComputation::FillObjectInfos(infos));
        infos.lateType = lateType;
        QORUnicodeString mode;
        static_cast<void>(m_rules.Compute(infos, 1, mode));  // no mode is an empty text
        return mode.ToStdString();
    };

    EXPECT_EQ(S_OK, m_rules.AddRule(QORTyxDefaultLoadingModeRule("by default")));
    EXPECT_EQ(S_OK, m_rules.AddRule(QORTyxLoadingModeByTypeRule("QORDocument", "as a document")));
    EXPECT_EQ(modeAs("DenseScanDocument"), "as a document");
    EXPECT_EQ(modeAs("QORPart"), "by default");

    EXPECT_EQ(S_OK, m_rules.AddRule(QORTyxLoadingModeRule(QORMakeRef<QORTyxInternalLoadingModeByTypeAndPLMTypeRule>(
                        QORPLMTypeH(PLMType_CoreReference), "QORNonZYREXDocument", "as another PLM type"))));
    EXPECT_EQ(modeAs("DenseScanDocument"), "as a document");
    EXPECT_EQ(S_OK, m_rules.AddRule(QORTyxLoadingModeByTypeRule("QORNonZYREXDocument", "as a foreign document")));
    EXPECT_EQ(modeAs("DenseScanDocument"), "as a foreign document");
    EXPECT_EQ(S_OK, m_rules.AddRule(QORTyxLoadingModeByTypeRule("ScanDocument", "as a scan")));
    EXPECT_EQ(modeAs("DenseScanDocument"), "as a scan");
    EXPECT_EQ(modeAs("QORNonZYREXDocument"), "as a foreign document");
}

TEST_F(Rules, TheShippedFileIsValidAndServesEveryListThatFilesCan)
{
    const QORComponentId representation = NewRepresentation("rep", 0, "fea");
    const LogCapture log;
    for (const auto list : {RuleSet::PLMMode, RuleSet::VisuMode, RuleSet::VisuMode2, RuleSet::LinkableMode,
                            RuleSet::EditMode, RuleSet::VisuModeGub, RuleSet::PLMModeExceptionFor3D}) {
        Use(list);
        EXPECT_NE(Compute(representation), "") << list;
        EXPECT_FALSE(m_rules.HasAlternatives());
    }
    EXPECT_EQ(log.Text(), "");
}

TEST_F(Rules, FilesComeBeforeTheBuiltInRulesAndAreReadOnceASession)
{
    Install("A.txt", "(*, QORPart) : VisuMode => PLM_Mode | Authoring_Mode\n"
                     "(PLMCoreReference, fea) : VisuMode => Thumbnail_Mode\n"
                     "(PLMCoreRepReference, fea) : VisuMode => Authoring_Mode\n");
    Install("Tyx.txt", "# first\n\n(*,*):PLMMode=>PLM_Mode\n");
    const QORComponentId part = NewRepresentation("part");

    Use(RuleSet::VisuMode);
    EXPECT_EQ(Compute(part), "PLM_Mode");
    EXPECT_EQ(Compute(part, 2), "Authoring_Mode");
    EXPECT_EQ(Compute(NewRepresentation("other", 0, "fea")), "Authoring_Mode");
    Use(RuleSet::VisuModeBuiltIn);
    EXPECT_EQ(Compute(part), "AuthoringVisu_Mode");

    Install("A.txt", "");
    Use(RuleSet::VisuMode);
    EXPECT_EQ(Compute(part), "PLM_Mode");
    RestartSession();
    Use(RuleSet::VisuMode);
    EXPECT_EQ(Compute(NewRepresentation("part")), "AuthoringVisu_Mode");
}

TEST_F(Rules, AnInvalidLineIsLoggedAndEndsItsFile)
{
    EXPECT_EQ(S_OK, DefinePLMType({.name = "Customized", .parent = PLMType_CoreRepReference, .customized = true}));
    const struct {
        const char* line;
        bool isFirstFile;
        int error;
    } cases[] = {
        {" # not a comment", true, 148},
        {"(*, fea) : EditMode => PLM_Mode | PLM_Mode | PLM_Mode", true, 148},
        {"(Customized, fea) : EditMode => PLM_Mode", true, 171},
        {"(PLMCoreRepReference, *) : EditMode => PLM_Mode", true, 183},
        {"(*, *) : EditMode => PLM_Mode", false, 192},
        {"(*, QORFeatCont) : EditMode => PLM_Mode", true, 192},
        {"(*, fea) : PLMMode => PLM_Mode", false, 215},
        {"(*, fea) : VisuModeBuiltIn => PLM_Mode", true, 215},
        {"(*, fea) : EditMode => No_Mode", true, 223},
        {"(*, fea) : EditMode => Migration_Mode", true, 223},
        {"(*, fea) : EditMode => PLM_Mode | No_Mode", true, 234},
    };
    const QORUnicodeString valid = "(*, fea) : EditMode => PLM_Mode";
    for (const auto& row : cases) {
        const LogCapture log;
        PredefinedRules rules;
        const QORUnicodeString lines[] = {"(NotInstalled, fea) : EditMode => PLM_Mode", valid, row.line, valid};
        RulesFile{"f.txt", row.isFirstFile}.Read(lines, rules);
        EXPECT_EQ(rules[RuleSet::EditMode].size(), 1u) << row.line;
        EXPECT_TRUE(log.Contains("line 3 of f.txt is invalid, error=" + std::to_string(row.error))) << row.line;
    }
}

}  // namespace
}  // namespace varnholt::test
