#pragma once

#include "varnholt/loading/rules/QORTyxLoadingModeRule.h"

#include <vector>

class QORQuvFilePath;

/// Rules in the order in which an engine is to take them. Copies share the rules.
class QORTyxLoadingModeRuleSet {
public:
    /// The predefined lists. Each but `VisuModeBuiltIn` has its name as keyword in the rules files.
    enum PredifinedLoadMode {
        PLMMode = 0,
        VisuMode = 1,
        VisuMode2 = 2,
        VisuModeBuiltIn = 3,
        LinkableMode = 4,
        EditMode = 5,
        VisuModeGub = 6,
        PLMModeExceptionFor3D = 7,
    };

    virtual ~QORTyxLoadingModeRuleSet() = default;

    [[nodiscard]] HRESULT AddALoadingModeRule(const QORZogLoadingModeRule& rule);
    /// Appends the rules that the installation's files give to that list, then the built-in ones.
    [[nodiscard]] HRESULT ApplyPredefinedRules(PredifinedLoadMode list);
    /// The same: the other set is not used.
    [[nodiscard]] HRESULT ApplyPredefinedRules(PredifinedLoadMode list, QORTyxLoadingModeRuleSet& other);
    /// What the product's visualisation context answers for "Product_Visu_Mode"; S_FALSE when there is none.
    [[nodiscard]] HRESULT GetVisuStreamType();

    const std::vector<QORZogLoadingModeRule>& GetRules() const { return m_rules; }

private:
    static void ReadRulesFiles();
    static void ClearPredefinedLists();
    /// Negative when the first file is read before the second.
    static int CompareRulesFiles(const QORQuvFilePath& first, const QORQuvFilePath& second);

    void AddBuiltInRules(PredifinedLoadMode list);

    std::vector<QORZogLoadingModeRule> m_rules;
};
