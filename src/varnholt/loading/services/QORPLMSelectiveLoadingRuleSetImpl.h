#pragma once

#include "varnholt/loading/rules/QORTyxLoadingModeRuleSet.h"
#include "varnholt/platform/components/QORIZogLinkServicesProvider.h"

/// A copy of a rule set, in the form in which the component layer carries it.
class QORPLMSelectiveLoadingRuleSetImpl : public QORIPLMSelectiveLoadingRuleSet {
    QOR_CLASS(QORPLMSelectiveLoadingRuleSetImpl, QORIPLMSelectiveLoadingRuleSet);

public:
    explicit QORPLMSelectiveLoadingRuleSetImpl(const QORTyxLoadingModeRuleSet& rules)
        : m_rules(rules)
    {
    }

    const QORTyxLoadingModeRuleSet& GetRuleSet() const { return m_rules; }

private:
    QORTyxLoadingModeRuleSet m_rules;
};
