/*
 * Builds the loading rules that callers hold and the bodies that write them into a computation.
 * Each rule's constructor makes a shared body holding the target mode first, to which alternatives
 * may be appended. When the rule is added, the computation calls the body's RegisterInComputation,
 * which copies the modes into the table for its kind. The bodies differ mainly in what a second
 * rule for the same key does: it replaces the first, yields to it, or trips an assertion.
 */
#include "varnholt/loading/rules/QORTyxLoadingModeRule.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/loading/rules/QORTyxInternalLoadingModeRule.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

#include <algorithm>

namespace {

using Computation = QORTyxLoadingModeComputation;

class QORTyxInternalDefaultLoadingModeRule : public QORTyxInternalLoadingModeRule {
public:
    using QORTyxInternalLoadingModeRule::QORTyxInternalLoadingModeRule;

    // The last default rule registered wins, and its whole list replaces the former one.
    [[nodiscard]] HRESULT RegisterInComputation(Computation& computation) const override
    {
        computation.GetTables().defaultModes = modes;
        return S_OK;
    }
};

class QORTyxInternalLoadingModeByPLMIdConstraintRule : public QORTyxInternalLoadingModeRule {
public:
    QORTyxInternalLoadingModeByPLMIdConstraintRule(QORPLMID identifier, const QORUnicodeString& mode)
        : QORTyxInternalLoadingModeRule(mode)
        , m_identifier(std::move(identifier))
    {
    }

    // The first constraint for an identifier holds; a later one is dropped and still answers S_OK.
    // The table is separate from the identifier rules, so one identifier can have both a rule and
    // a constraint.
    [[nodiscard]] HRESULT RegisterInComputation(Computation& computation) const override
    {
        computation.GetTables().byPLMIdConstraint.try_emplace(m_identifier, modes);
        return S_OK;
    }

private:
    QORPLMID m_identifier;
};

class QORTyxInternalLoadingModeByTypeRule : public QORTyxInternalLoadingModeRule {
public:
    QORTyxInternalLoadingModeByTypeRule(QORUnicodeString lateType, const QORUnicodeString& mode)
        : QORTyxInternalLoadingModeRule(mode)
        , m_lateType(std::move(lateType))
    {
    }

    [[nodiscard]] HRESULT RegisterInComputation(Computation& computation) const override
    {
        // The entry may already exist without modes, made by a sub-rule for a PLM type. Testing
        // for empty modes, not for a missing entry, lets this rule still fill it, whichever of the
        // two came first.
        Computation::LateTypeEntry& entry = computation.GetTables().byLateType[m_lateType];
        if (entry.modes.empty())
            entry.modes = modes;
        return S_OK;
    }

private:
    QORUnicodeString m_lateType;
};

class QORTyxInternalLoadingModeRuleByCompletionLevel : public QORTyxInternalLoadingModeRule {
public:
    QORTyxInternalLoadingModeRuleByCompletionLevel(QORPLMCompletionLevel level, const QORUnicodeString& mode)
        : QORTyxInternalLoadingModeRule(mode)
        , m_level(level)
    {
    }

    [[nodiscard]] HRESULT RegisterInComputation(Computation& computation) const override
    {
        // Two rules for one level break the caller's contract. The first one's modes stay in the
        // table.
        const bool isFirst = computation.GetTables().byCompletionLevel.try_emplace(m_level, modes).second;
        QOR_ASSERT_TEXT(isFirst, "rc");
        return S_OK;
    }

private:
    QORPLMCompletionLevel m_level;
};

}  // namespace

QORTyxInternalLoadingModeRule* QORTyxInternalLoadingModeRule::Of(const QORZogLoadingModeRule& rule)
{
    // The cast also gives null for a body of another class, not just for a missing one.
    return dynamic_cast<QORTyxInternalLoadingModeRule*>(rule.rule.Get());
}

QORTyxInternalLoadingModeByPLMIdRule::QORTyxInternalLoadingModeByPLMIdRule(QORPLMID identifier,
                                                                           const QORUnicodeString& mode,
                                                                           Earlier earlier)
    : QORTyxInternalLoadingModeRule(mode)
    , m_identifier(std::move(identifier))
    , m_earlier(earlier)
{
}

// Since a rule's modes are never empty, an empty list means the entry was just created here. If A
// is registered and then B for the same identifier, A stays when B's setting is Holds, and B takes
// over when it is IsReplaced. The setting of the later rule decides.
HRESULT QORTyxInternalLoadingModeByPLMIdRule::RegisterInComputation(Computation& computation) const
{
    Computation::Modes& entry = computation.GetTables().byPLMId[m_identifier];
    if (entry.empty() || m_earlier == Earlier::IsReplaced)
        entry = modes;
    return S_OK;
}

QORTyxInternalLoadingModeByTypeAndPLMTypeRule::QORTyxInternalLoadingModeByTypeAndPLMTypeRule(
    QORPLMTypeH type, QORUnicodeString lateType, const QORUnicodeString& mode)
    : QORTyxInternalLoadingModeRule(mode)
    , m_type(std::move(type))
    , m_lateType(std::move(lateType))
{
}

HRESULT QORTyxInternalLoadingModeByTypeAndPLMTypeRule::RegisterInComputation(Computation& computation) const
{
    // This may create the late type's entry with no modes of its own; ChooseIn then gives null for
    // components that match no sub-rule.
    auto& subRules = computation.GetTables().byLateType[m_lateType].byPLMType;
    // Only the very same type counts as a duplicate, and the first one holds. A base type and a
    // type derived from it are both kept, in order of registration, which is the order in which
    // ChooseIn tries them.
    if (std::ranges::none_of(subRules, [this](const auto& subRule) { return subRule.first == m_type; }))
        subRules.emplace_back(m_type, modes);
    return S_OK;
}

// The position in the list is the rank: a rule made with A, then given B and C, offers B at rank 2
// and C at rank 3. Copies of the rule share the body and so see the new mode, but a computation
// that has already registered the rule does not.
HRESULT QORTyxLoadingModeRule::AddAlternativeLoadingMode(const QORUnicodeString& mode)
{
    QORTyxInternalLoadingModeRule* const body = QORTyxInternalLoadingModeRule::Of(*this);
    QOR_ASSERT_TEXT(body, "rule");
    body->modes.push_back(mode);
    return S_OK;
}

QORTyxDefaultLoadingModeRule::QORTyxDefaultLoadingModeRule(const QORUnicodeString& mode)
    : QORTyxLoadingModeRule(QORMakeRef<QORTyxInternalDefaultLoadingModeRule>(mode))
{
}

QORTyxLoadingModeByTypeRule::QORTyxLoadingModeByTypeRule(const QORUnicodeString& lateType,
                                                         const QORUnicodeString& iTargetLoadingMode)
    : QORTyxLoadingModeRule(QORMakeRef<QORTyxInternalLoadingModeByTypeRule>(lateType, iTargetLoadingMode))
{
    // The caller's contract.
    QOR_ASSERT_TEXT(iTargetLoadingMode != tyx_cst().Migration_Mode, "iTargetLoadingMode!=tyx_cst().Migration_Mode");
}

// Rules made this way yield to an earlier rule for the same identifier.
QORTyxLoadingModeByPLMIdRule::QORTyxLoadingModeByPLMIdRule(const QORPLMID& identifier, const QORUnicodeString& mode)
    : QORTyxLoadingModeRule(QORMakeRef<QORTyxInternalLoadingModeByPLMIdRule>(
        identifier, mode, QORTyxInternalLoadingModeByPLMIdRule::Earlier::Holds))
{
}

QORTyxLoadingModeByPLMIdConstraintRule::QORTyxLoadingModeByPLMIdConstraintRule(const QORPLMID& identifier,
                                                                               const QORUnicodeString& mode)
    : QORTyxLoadingModeRule(QORMakeRef<QORTyxInternalLoadingModeByPLMIdConstraintRule>(identifier, mode))
{
}

QORTyxLoadingModeRuleByCompletionLevel::QORTyxLoadingModeRuleByCompletionLevel(QORPLMCompletionLevel iCompletionLevel,
                                                                               const QORUnicodeString& iLoadingMode)
    : QORTyxLoadingModeRule(QORMakeRef<QORTyxInternalLoadingModeRuleByCompletionLevel>(iCompletionLevel, iLoadingMode))
{
    // Neither of these two levels may key a rule.
    QOR_ASSERT(QORPLMCompletionLevel_Null != iCompletionLevel);
    // Both are the caller's contract.
    QOR_ASSERT(QORPLMCompletionLevel_Full != iCompletionLevel);
    // The mode must already be known to the dictionary when the rule is made.
    QOR_ASSERT_TEXT(QORTyxSLDictionary::Get().FindLoadingMode(iLoadingMode),
                    "QORTyxSLDictionary::Get().GetLoadingModeDefinition(iLoadingMode)");
}
