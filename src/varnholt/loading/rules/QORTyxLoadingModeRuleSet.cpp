#include "varnholt/loading/rules/QORTyxLoadingModeRuleSet.h"

#include "varnholt/base/diagnostics/QORTyxTestHooks.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/session/OnSessionDestruction.h"
#include "varnholt/loading/rules/RulesFile.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/system/QORQuvConcatenationWalker.h"
#include "varnholt/platform/text/QORQuvTextFileReader.h"
#include "varnholt/streams/descriptors/QORITyxStreamDescriptorDefineContext.h"

#include <algorithm>
#include <utility>

namespace {

using RuleSet = QORTyxLoadingModeRuleSet;

varnholt::PredefinedRules& Predefined()
{
    static varnholt::PredefinedRules rules;
    return rules;
}

const QORUnicodeString& VisualisationMode()
{
    return QORTyxVariables::ForceVisuInUV() ? tyx_cst().AuthoringVisu2_Mode : tyx_cst().AuthoringVisu_Mode;
}

/// Null when the list has no rule for shapes.
const QORUnicodeString* ModeOfShapes(RuleSet::PredifinedLoadMode list)
{
    switch (list) {
    case RuleSet::VisuMode:
    case RuleSet::VisuModeBuiltIn:
        return &VisualisationMode();
    case RuleSet::VisuMode2:
        return &tyx_cst().AuthoringVisu2_Mode;
    case RuleSet::LinkableMode:
        return &tyx_cst().PartBRep_Mode;
    case RuleSet::EditMode:
        return &tyx_cst().PartEdit_Mode;
    case RuleSet::PLMModeExceptionFor3D:
        return &tyx_cst().PLM_Mode;
    case RuleSet::PLMMode:
    case RuleSet::VisuModeGub:
        break;
    }
    return nullptr;
}

}  // namespace

HRESULT RuleSet::AddALoadingModeRule(const QORZogLoadingModeRule& rule)
{
    m_rules.push_back(rule);
    return S_OK;
}

HRESULT RuleSet::ApplyPredefinedRules(PredifinedLoadMode list)
{
    if (QORTyxTestHooksStruct::Asks(&QORTyxTestHooksStruct::ReloadRulesFiles))
        ClearPredefinedLists();
    if (Predefined()[PLMMode].empty()) {
        ReadRulesFiles();
        // Files without a rule for the first list are read at every call: the session forgets them once.
        static bool isClearedWithTheSession = false;
        if (!std::exchange(isClearedWithTheSession, true))
            QORTyxCallOnSessionDestruction(
                +[] {
                    ClearPredefinedLists();
                    isClearedWithTheSession = false;
                },
                TYX_CALL_ONCE | TYX_CALL_AFTER);
    }

    const std::vector<QORZogLoadingModeRule>& fromFiles = Predefined()[list];
    m_rules.insert(m_rules.end(), fromFiles.begin(), fromFiles.end());
    AddBuiltInRules(list);
    return S_OK;
}

HRESULT RuleSet::ApplyPredefinedRules(PredifinedLoadMode list, QORTyxLoadingModeRuleSet&)
{
    return ApplyPredefinedRules(list);
}

void RuleSet::AddBuiltInRules(PredifinedLoadMode list)
{
    const QORTyxConstants& names = tyx_cst();
    const auto add = [this](std::initializer_list<QORUnicodeString> lateTypes, const QORUnicodeString& mode) {
        for (const QORUnicodeString& lateType : lateTypes)
            static_cast<void>(AddALoadingModeRule(QORTyxLoadingModeByTypeRule(lateType, mode)));  // always S_OK
    };

    if (list == VisuMode || list == VisuModeBuiltIn) {
        add({names.model, names.QORPart}, VisualisationMode());
        add({names.QORSimulation},
            varnholt::IsDefined<"TYX_QORSimulationVisuMode">() ? names.AuthoringVisu_Mode : names.Authoring_Mode);
    } else if (list == PLMModeExceptionFor3D) {
        add({names.model, names.QORPart, names.QOROlvix3DDocument}, names.PLM_Mode);
        add({names.QORSimulation, names.uvr, names.QORData, names.QORDocumentImage, names.QORNature, names.drwLight,
             names.Wuq},
            names.Authoring_Mode);
    }
    if (const QORUnicodeString* mode = QORTyxVariables::NewRulesForQORShape() ? ModeOfShapes(list) : nullptr)
        add({names.QORShape}, *mode);
}

HRESULT RuleSet::GetVisuStreamType()
{
    QORITyxStreamDescriptorDefineContext_var context;
    if (FAILED(QORInstantiateComponent("QORFrolmStreamUVDefineContext", context)))
        return S_FALSE;
    std::vector<QORTyxStreamDescriptorDefinitionQualifiers> streams;
    QORUnicodeString mode = "Product_Visu_Mode";
    return context->SetSDsToBeLoadedForGivenMode(streams, mode);
}

void RuleSet::ReadRulesFiles()
{
    const QORQuvConcatenationWalker walker("QORInstallPath", "code/LoadingModeRules", ".*/./w+");
    std::vector<QORQuvFilePath> files(walker.begin(), walker.end());
    std::ranges::stable_sort(files, [](const auto& a, const auto& b) { return CompareRulesFiles(a, b) < 0; });

    for (const QORQuvFilePath& file : files) {
        const varnholt::RulesFile reader{.path = file.GetPath(), .isFirst = &file == files.data()};
        reader.Read(QORQuvTextFileReader(file.GetPath()).ReadLines(), Predefined());
    }
}

void RuleSet::ClearPredefinedLists()
{
    Predefined() = {};
}

int RuleSet::CompareRulesFiles(const QORQuvFilePath& first, const QORQuvFilePath& second)
{
    constexpr std::string_view kOwnFile = "Tyx.txt";
    const QORUnicodeString a = first.GetFileName();
    const QORUnicodeString b = second.GetFileName();
    if (a == b)
        return 0;
    return a == kOwnFile ? -1 : b == kOwnFile ? 1 : a.SortCompare(b);
}
