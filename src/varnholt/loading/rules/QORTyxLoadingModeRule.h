#pragma once

#include "varnholt/platform/components/QORIZogSwitchEngine.h"
#include "varnholt/platform/identifiers/QORPLMCompletionLevel.h"

class QORPLMID;

/// Gives some representations their loading mode. The most specific rule decides: by identifier, by completion level,
/// by late type, then the default. An engine copies a rule's modes when it is given the rule.
class QORTyxLoadingModeRule : public QORZogLoadingModeRule {
public:
    using QORZogLoadingModeRule::QORZogLoadingModeRule;

    /// A mode to try when those before it are refused. Every copy of the rule gets it.
    [[nodiscard]] HRESULT AddAlternativeLoadingMode(const QORUnicodeString& mode);
};

/// For every representation. The last one given to an engine holds.
class QORTyxDefaultLoadingModeRule : public QORTyxLoadingModeRule {
public:
    explicit QORTyxDefaultLoadingModeRule(const QORUnicodeString& mode);
};

/// For the representations whose main document has a late type. The first one for a type holds.
class QORTyxLoadingModeByTypeRule : public QORTyxLoadingModeRule {
public:
    /// The mode must not be "Migration_Mode".
    QORTyxLoadingModeByTypeRule(const QORUnicodeString& lateType, const QORUnicodeString& iTargetLoadingMode);
};

/// For one representation. The first one for an identifier holds.
class QORTyxLoadingModeByPLMIdRule : public QORTyxLoadingModeRule {
public:
    QORTyxLoadingModeByPLMIdRule(const QORPLMID& identifier, const QORUnicodeString& mode);
};

/// The least mode of one representation, whatever the other rules give it.
class QORTyxLoadingModeByPLMIdConstraintRule : public QORTyxLoadingModeRule {
public:
    QORTyxLoadingModeByPLMIdConstraintRule(const QORPLMID& identifier, const QORUnicodeString& mode);
};

/// For the representations that were read only in part. An engine takes at most one for a level.
class QORTyxLoadingModeRuleByCompletionLevel : public QORTyxLoadingModeRule {
public:
    /// The level must be neither null nor full, and the mode must be known.
    QORTyxLoadingModeRuleByCompletionLevel(QORPLMCompletionLevel iCompletionLevel,
                                           const QORUnicodeString& iLoadingMode);
};
