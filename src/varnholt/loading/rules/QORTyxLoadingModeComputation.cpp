/*
 * Gathers loading rules into tables and works out from them the mode of one representation. Rules
 * are added first, and each writes itself into the tables; FillObjectInfos then finds the stream
 * descriptor and late type that Compute relies on. Compute takes the first table that matches, in
 * the order identifier, completion level, late type, default, then picks the mode at the asked
 * rank and lastly lets a constraint on the identifier raise it. The infos object carries what was
 * read from one step to the next, so it serves a single representation.
 */
#include "varnholt/loading/rules/QORTyxLoadingModeComputation.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/loading/rules/QORTyxInternalLoadingModeRule.h"
#include "varnholt/loading/rules/QORTyxLoadingModeRuleSet.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"

namespace {

using Computation = QORTyxLoadingModeComputation;
using Infos = QORTyxLoadingModeObjectInfos;

// PickMode compares against this text to stay silent about the default, so FindRule must pass this
// very name.
constexpr const char* kByDefault = "ByDefault";

/// An empty table does not even ask for the key.
template <class Table>
const typename Table::mapped_type* Lookup(const Table& table, const auto& getKey)
{
    // The getter runs only for a table with entries, which spares reading an identifier or
    // completion level that no rule needs. The result points into the table.
    const auto entry = table.empty() ? table.end() : table.find(getKey());
    return entry == table.end() ? nullptr : &entry->second;
}

/// Of two sub-rules that match, the first holds.
const Computation::Modes* ChooseIn(const Computation::LateTypeEntry& entry, Infos& infos)
{
    // Sub-rules are tried in the order they were added, so a general type placed before a more
    // special one hides it. If none matches, or the type cannot be had, the entry's own modes
    // serve. Null, when there are none, sends FindByLateType on to the parent type.
    QORPLMTypeH baseType;
    if (!entry.byPLMType.empty()
        && SUCCEEDED(QORPLMTypeDescriptor::GetBrevType(QORPLMTypeH(infos.GetPLMID()), baseType))) {
        for (const auto& [type, modes] : entry.byPLMType) {
            if (QORPLMTypeDescriptor::IsKindOf(baseType, type) == S_OK)
                return &modes;
        }
    }
    return entry.modes.empty() ? nullptr : &entry.modes;
}

/// Only foreign documents inherit rules. Empty for any other late type.
QORUnicodeString InheritsRulesFrom(const QORUnicodeString& lateType)
{
    // The test is made on the type itself and not on its parent, so a foreign type's parent is
    // still looked up when it is no foreign document; the climb ends one step later.
    const QORMetaClass* pType = fct_FindMetaObject(lateType);
    if (!pType || !pType->IsAKindOf(tyx_cst().QORNonZYREXDocument))
        return {};
    pType = pType->GetParent();
    QOR_ASSERT(pType);
    return pType->IsA();
}

void ReportUnusableRule(const char* key, const Computation::Modes& modes, const QORComponentId& component,
                        const char* kind)
{
    // For kind ByPLMID and modes A and B the text reads "ByPLMID Rule (A,B)". The comma test
    // compares addresses, so a mode listed twice is still separated properly.
    QORUnicodeString text = QORUnicodeString(kind) + " Rule (";
    for (const QORUnicodeString& mode : modes)
        text.Append(&mode == modes.data() ? "" : ",").Append(mode);

    QORRuzIncidentGroup incidents;
    QORTyxErrorContext(component).LogLoadRuleError(key, "QORTyxSessionErrors", QORErrorType::Error, text + ")");
    incidents.Empty();
}

}  // namespace

const QORPLMID& Infos::GetPLMID()
{
    // The value is emplaced before it is read, so a failed read is remembered too and not tried
    // again.
    if (!m_identifier)
        static_cast<void>(access.GetPLMID(m_identifier.emplace()));  // an identifier that cannot be had stays null
    return *m_identifier;
}

HRESULT Computation::AddRule(const QORZogLoadingModeRule& iLoadingRule)
{
    const QORTyxInternalLoadingModeRule* const body = QORTyxInternalLoadingModeRule::Of(iLoadingRule);
    QOR_ASSERT_TEXT(body, "iLoadingRule.rule");  // the caller's contract
    // Registration copies the modes into the tables, so alternatives must be added to a rule
    // before it comes here.
    const HRESULT result = body->RegisterInComputation(*this);
    if (SUCCEEDED(result) && body->modes.size() > 1)
        m_hasAlternatives = true;
    return result;
}

HRESULT Computation::AddRuleSet(const QORTyxLoadingModeRuleSet& rules)
{
    // A failing rule does not stop the ones after it. The last failure is returned, and the rules
    // that succeeded stay registered.
    HRESULT lastFailure = S_OK;
    for (const QORZogLoadingModeRule& rule : rules.GetRules()) {
        if (const HRESULT result = AddRule(rule); FAILED(result))
            lastFailure = result;
    }
    return lastFailure;
}

HRESULT Computation::FillObjectInfos(Infos& ioInfos)
{
    if (QORTyxAreDevelopmentChecksActive())
        QOR_ASSERT(!!ioInfos.GetPLMID());  // the caller's contract

    QORTyxStreamDescriptorObjectImpl* descriptor = ioInfos.access.GetGlobalMasterSD();
    // On this early return, representative and late type stay as they were.
    if (descriptor && descriptor->GetRole() == tyx_cst().ZYREXGub)
        return S_FALSE;
    if (!descriptor || descriptor->GetLateType() == tyx_cst().QORNonZYREXDocument)
        descriptor = ioInfos.access.GetMainAuthoringSD(false);
    if (!descriptor)
        return S_FALSE;

    ioInfos.representative = descriptor;
    ioInfos.lateType = descriptor->GetLateType();
    return S_OK;
}

HRESULT Computation::Compute(Infos& infos, int rank, QORUnicodeString& mode) const
{
    mode.Clear();
    // The match is final: if its list is too short for the rank, no later table is tried. With
    // modes A and B, rank 2 gives B and rank 3 gives E_FAIL, even if a default rule exists.
    const Match match = FindRule(infos);
    static_cast<void>(PickMode(*match.modes, rank, infos.access.GetComponentId(), match.kind,
                               mode));  // a failure leaves the mode empty, answered next
    return mode.IsEmpty() ? E_FAIL : ApplyConstraint(infos, match.kind, mode);
}

Computation::Match Computation::FindRule(Infos& infos) const
{
    if (const Modes* modes = Lookup(m_tables.byPLMId, [&] { return infos.GetPLMID(); }))
        return {modes, "ByPLMID"};
    if (const Modes* modes = Lookup(m_tables.byCompletionLevel, [&] { return infos.access.GetCompletionLevel(); }))
        return {modes, "ByCompletionLevel"};
    if (const Modes* modes = FindByLateType(infos))
        return {modes, "ByLateType"};
    // Match.modes is never null. Without a default rule the list is empty, and PickMode then
    // refuses any rank.
    return {&m_tables.defaultModes, kByDefault};
}

const Computation::Modes* Computation::FindByLateType(Infos& infos) const
{
    if (m_tables.byLateType.empty())
        return nullptr;
    // With a rule only for C and a foreign type D derived from C, D finds no entry, the parent C
    // is tried next, and its modes are used. An empty late type skips the loop.
    for (QORUnicodeString type = infos.lateType; !type.IsEmpty(); type = InheritsRulesFrom(type)) {
        const auto entry = m_tables.byLateType.find(type);
        if (const Modes* modes = entry == m_tables.byLateType.end() ? nullptr : ChooseIn(entry->second, infos))
            return modes;
    }
    return nullptr;
}

HRESULT Computation::ApplyConstraint(Infos& infos, const char* kind, QORUnicodeString& mode) const
{
    const Modes* const constraint = Lookup(m_tables.byPLMIdConstraint, [&] { return infos.GetPLMID(); });
    if (!constraint)
        return S_OK;

    const QORComponentId& component = infos.access.GetComponentId();
    QORUnicodeString least;
    // The constraint counts with its first mode, whatever rank was asked of the rule.
    QOR_RETURN_IF_FAILED(PickMode(*constraint, 1, component, kind, least));

    // The order of the arguments matters: S_OK replaces the mode by the constraint's. Any other
    // success keeps the mode, and so does a failed comparison, which is only logged.
    const HRESULT leastIncludesMode = QORTyxSLDictionary::Get().CompareModes(least, mode);
    if (leastIncludesMode == S_OK)
        mode = least;
    else if (FAILED(leastIncludesMode))
        QORTyxErrorContext(component).LogTyxError("ERR_TYX_SWITCH_0001", "QORSelectiveLoading", QORErrorType::Error,
                                                  {.message = {mode, least}});
    return S_OK;
}

HRESULT Computation::PickMode(const Modes& modes, int rank, const QORComponentId& component, const char* kind,
                              QORUnicodeString& mode)
{
    // Running out of ranks on the default is not reported, since it also happens when no default
    // rule was given.
    if (rank < 1 || rank > std::ssize(modes)) {
        if (std::string_view(kind) != kByDefault)
            ReportUnusableRule("ERR_TYX_SWITCH_RULE_001", modes, component, kind);
        return E_FAIL;
    }
    mode = modes[rank - 1];
    if (!mode.IsEmpty())
        return S_OK;
    ReportUnusableRule("ERR_TYX_SWITCH_RULE_002", modes, component, kind);
    return E_FAIL;
}
