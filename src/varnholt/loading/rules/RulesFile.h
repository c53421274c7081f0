#pragma once

#include "varnholt/loading/rules/QORTyxLoadingModeRuleSet.h"

#include <array>
#include <span>

namespace varnholt {

/// The rules of each `QORTyxLoadingModeRuleSet::PredifinedLoadMode`.
using PredefinedRules = std::array<std::vector<QORZogLoadingModeRule>, 8>;

/// One file of loading-mode rules (see docs/configuration.md).
struct RulesFile {
    /// Only for the log.
    QORUnicodeString path;
    /// Only the first file may give default rules, and rules for "PLMMode".
    bool isFirst = false;

    /// Appends a rule for each line up to the first invalid one, which is logged.
    void Read(std::span<const QORUnicodeString> lines, PredefinedRules& rules) const;
};

}  // namespace varnholt
