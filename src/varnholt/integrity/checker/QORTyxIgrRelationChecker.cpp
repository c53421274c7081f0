/*
 * Checks one relation, given by role, category, pointed path and pointing component, against its
 * declarations in the semantic dictionary. `IsRelationValid` finds the declarations and puts each
 * through size, patterns and, if asked, contexts, then requires the registered scopes to be valid.
 * Code further down learns of the current checker, declaration and relation through the static
 * members of `Data`, which are set for the length of a step and then put back, because checks can
 * nest. The `Has...Context` queries use the same declarations and can be called inside or outside
 * a running check.
 */
#include "varnholt/integrity/checker/QORTyxIgrRelationChecker.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/integrity/checker/IntegrityTrace.h"
#include "varnholt/integrity/checker/QORTyxIgrComponentData.h"
#include "varnholt/integrity/checker/QORTyxIgrContextValidator.h"
#include "varnholt/integrity/checker/QORTyxIgrError.h"
#include "varnholt/integrity/checker/QORTyxIgrPatternCondition.h"
#include "varnholt/integrity/expressions/QORTyxIgrPatternValidityExpression.h"
#include "varnholt/integrity/expressions/QORTyxIgrSizeConstraint.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/platform/identifiers/QORIxoDevStatus.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/text/QORToken.h"
#include "varnholt/relations/access/QORTyxRelationSnapshotSpecification.h"

#include <algorithm>

using varnholt::ScopedValue;
using varnholt::TraceIntegrity;
using varnholt::Verdict;
using ContextConstraint = TrelmIDicSRContextConstraint;
using Data = QORTyxIgrComponentData;

namespace {

/// The patterns whose check has begun and not ended. A "follows" may lead back to one of them.
std::vector<const TrelmIDicSRPatternConstraint*> patternsUnderCheck;

/// Those whose name begins with `type` or one of its ancestors. A relation without a name ends the package.
std::vector<const TrelmIDicSemanticRelation*> SemanticRelationsOfType(const QORPLMTypeH& type)
{
    // The package is used without a null test, so it has to be loaded first, which
    // `GetSemanticRelation` does. The pointers found refer to the dictionary's own objects and do
    // not keep them alive.
    std::vector<const TrelmIDicSemanticRelation*> found;
    for (const auto& relation : GetTrelmIDicMgr()->FindPackage(TrelmIDicMgr::kSemanticRelationsPackage)->relations) {
        if (relation->name.IsEmpty())
            break;
        // The part of the name before the first dash is taken as a type: a relation T-R-C is found
        // for T and for types derived from it.
        if (QORPLMTypeDescriptor::IsKindOf(type, QORToken(relation->name).GetNextToken("-")) == S_OK)
            found.push_back(relation.Get());
    }
    return found;
}

bool Complies(QORTyxIgrType& type, const QORComponentId& component)
{
    bool compliant = false;
    bool throughSubtype = false;
    // A failed test counts as not compliant. Compliance through a subtype is accepted, but no
    // scope is marked for it here.
    return SUCCEEDED(type.IsCompliant(component, compliant, throughSubtype)) && compliant;
}

}  // namespace

bool varnholt::IsMasterRelation(const QORTyxRelationSnapshot& relation)
{
    QORUnicodeString role;
    // The role alone decides; the category is not consulted.
    static_cast<void>(relation.GetRole(role, false));  // always S_OK
    return role == "Wep_Result_AnimatedObject" || role == "Wep_StateVariable";
}

// The type test reads `m_pointing` and not the parameter, which has been moved from by then.
// Members are initialised in the order of their declaration, so `m_pointing` must stay declared
// ahead of `m_pointingIsGryphil`.
QORTyxIgrRelationChecker::QORTyxIgrRelationChecker(QORUnicodeString role, QORUnicodeString category,
                                                   QORComponentId pointed, QORComponentId pointing)
    : m_role(std::move(role))
    , m_category(std::move(category))
    , m_pointed(std::move(pointed))
    , m_pointing(std::move(pointing))
    , m_pointingIsGryphil(QORPLMTypeProtectedDescriptor::IsERType(m_pointing.GetPLMType()) == S_OK)
{
}

HRESULT QORTyxIgrRelationChecker::VisitRelationsOfThePointingComponent(QORRelationIdVisitor& visitor,
                                                                       const QORPLMRelationFilter* filter) const
{
    return m_pointing.VisitRelations(visitor, filter);
}

auto QORTyxIgrRelationChecker::GetSemanticRelation() const -> std::vector<const Declaration*>
{
    const HRESULT loaded = GetTrelmIDicMgr()->LoadPackage(TrelmIDicMgr::kSemanticRelationsPackage);
    QOR_ASSERT(SUCCEEDED(loaded));

    const QORPLMTypeH type = m_pointing.GetPLMType();
    // Such a component can have several declarations, all those that match its type. Any other
    // gets at most one, from the first lookup below that succeeds.
    if (m_pointingIsGryphil)
        return SemanticRelationsOfType(type);

    const Declaration* declaration = GetDicSRFromType(type);
    if (!declaration)
        declaration = GetDicSRFromType(varnholt::AlternateTypeOf(type));
    // As a last resort the role is taken as the complete name of a declaration.
    if (!declaration)
        declaration = GetTrelmIDicMgr()->FindSemanticRelation(m_role);
    if (!declaration)
        return {};
    return {declaration};
}

auto QORTyxIgrRelationChecker::GetDicSRFromType(const QORPLMTypeH& type) const -> const Declaration*
{
    QORUnicodeString package;
    if (FAILED(QORPLMTypeProtectedDescriptor::GetPackageName(type, package)) || package.IsEmpty())
        return nullptr;
    // Package P, role R and category C look up the name P-R-C.
    return GetTrelmIDicMgr()->FindSemanticRelation(package + '-' + m_role + '-' + m_category);
}

HRESULT QORTyxIgrRelationChecker::IsRelationValid(const QORTyxRelationSnapshotSpecification& relation)
{
    // Contexts are checked only for a relation that brings no context snapshot of its own.
    return IsRelationValid(relation.GetRelationSnapshot()->GetContextSnapshot() == nullptr);
}

HRESULT QORTyxIgrRelationChecker::IsRelationValid(bool checkContexts)
{
    // A relation without a declaration keeps this S_OK, and only the scopes can still refuse it.
    // With several declarations the first failure ends the check; otherwise the code of the last
    // one is returned.
    HRESULT result = S_OK;
    for (const Declaration* declaration : GetSemanticRelation()) {
        TraceIntegrity("BeginSemanticRelation", m_pointing, m_role, m_category);
        result = CheckSemanticRelation(*declaration, checkContexts);
        TraceIntegrity("EndSemanticRelation", m_pointing, m_role, m_category, Verdict(result));
        QOR_RETURN_IF_FAILED(result);
    }

    // Has to come after the declarations, because it is their patterns that mark scopes as valid.
    const HRESULT scopes = AreAllScopesValid();
    TraceIntegrity("ScopeValidation", m_pointing, Verdict(scopes));
    return FAILED(scopes) ? E_FAIL : result;
}

HRESULT QORTyxIgrRelationChecker::CheckSemanticRelation(const Declaration& declaration, bool checkContexts)
{
    // A check can start inside another one. Restoring both values on every way out lets the outer
    // check go on with its own checker and declaration.
    const ScopedValue checker(Data::_Checker, this);
    const ScopedValue current(Data::_RelationDic, &declaration);

    // A size that does not comply ends the check before any pattern is tried.
    if (declaration.sizeConstraint) {
        const HRESULT size = QORTyxIgrSizeConstraint(*declaration.sizeConstraint).IsCompliant(m_pointed);
        TraceIntegrity("SizeConstraint", m_pointed, *declaration.sizeConstraint, Verdict(size));
        QOR_RETURN_IF_FAILED(size);
    }

    std::vector<const Pattern*> patterns;
    patterns.reserve(declaration.patterns.size());
    // The addresses must be those of the dictionary's patterns: `CheckPatterns` recognises a
    // pattern under check by its pointer, and a copy would not be recognised.
    for (const Pattern& pattern : declaration.patterns)
        patterns.push_back(&pattern);
    const HRESULT result = CheckPatterns(patterns);
    // Contexts can only turn a success into a failure. When they pass, the caller still gets the
    // code of the patterns.
    if (SUCCEEDED(result) && checkContexts)
        QOR_RETURN_IF_FAILED(CheckContexts(declaration));
    return result;
}

HRESULT QORTyxIgrRelationChecker::CheckValidity(const std::optional<QORUnicodeString>& condition,
                                                QORUnicodeString& type) const
{
    // No condition means that the rule applies, and `type` is left as the caller passed it.
    if (!condition)
        return S_OK;

    // While this flag is set, a support that a condition finds is not reported as that of the
    // relation itself.
    const ScopedValue checking(Data::_CheckingValidityCondition, true);
    // A condition makes the support that it finds the current relation.
    const ScopedValue relation(Data::_CurrentRelation, Data::_CurrentRelation);

    QORTyxIgrPatternValidityExpression::Pointer expression;
    // An expression that cannot be built fails like one that does not hold. For a pattern this
    // means that it is passed over.
    QOR_RETURN_IF_FAILED(QORTyxIgrPatternValidityExpression::CreateValidityExpression(true, *condition, expression));
    QOR_RETURN_IF_FAILED(expression->CheckValidity(m_pointing));
    static_cast<void>(expression->GetTypeExpression(type));  // an expression that names no type leaves it empty
    return S_OK;
}

HRESULT QORTyxIgrRelationChecker::CheckPatterns(std::span<const Pattern* const> patterns)
{
    // Spares the work of formatting the count when no one receives the trace.
    if (QORIxoSessionTraceManager::GetDumper())
        TraceIntegrity("BeginPatterns", m_pointing, std::to_string(patterns.size()));

    QORTyxRelationSnapshotSpecification* const relation = Data::GetRelation();
    // Patterns are alternatives. An empty list is valid, but a list in which every pattern is
    // skipped or fails gives E_FAIL. The loop does not stop at the first match, since later
    // matches may mark further scopes: with S_OK, a failure and S_FALSE in turn, the result is
    // S_FALSE and the third pattern is named in the trace.
    HRESULT result = patterns.empty() ? S_OK : E_FAIL;
    std::string_view lastValid;
    for (const Pattern* pattern : patterns) {
        // Breaks the circle when checking a pattern leads back to itself. The inner check passes
        // over it and has to succeed through another pattern.
        if (std::ranges::count(patternsUnderCheck, pattern) > 0)
            continue;
        patternsUnderCheck.push_back(pattern);
        // Takes the pattern off again on each `continue` below as well. A leftover entry would
        // make later checks skip that pattern.
        const varnholt::ScopeExit leave([] { patternsUnderCheck.pop_back(); });

        QORUnicodeString scope;
        const HRESULT applies = CheckValidity(pattern->validityCondition, scope);
        TraceIntegrity("PatternCondition", m_pointing, pattern->name, Verdict(applies));
        if (FAILED(applies))
            continue;

        // An earlier pattern may have left another relation behind, so each pattern starts again
        // from the one found on entry.
        Data::SetRelation(relation);
        const HRESULT verdict = CheckPattern(*pattern);
        if (FAILED(verdict))
            continue;
        if (!scope.IsEmpty())
            static_cast<void>(ValidateScope(scope, pattern->name));  // a type without a scope has none to mark
        lastValid = pattern->name;
        result = verdict;
    }
    TraceIntegrity("EndPatterns", m_pointing, Verdict(result), lastValid);
    return result;
}

HRESULT QORTyxIgrRelationChecker::CheckPattern(const Pattern& pattern) const
{
    // A pattern that sets neither a last type nor a path accepts the relation. The path is
    // examined only once the last type complies.
    HRESULT result = pattern.lastAuthorizedType ? CheckLastType(*pattern.lastAuthorizedType) : S_OK;
    std::string_view reason = "The last authorized type is not compliant.";
    if (SUCCEEDED(result) && pattern.pathOfInstances) {
        result = CheckPathOfInstances(*pattern.pathOfInstances);
        reason = "The path of instances is wrong.";
    }
    TraceIntegrity("Pattern", m_pointed, pattern.name, FAILED(result) ? reason : Verdict(result));
    return result;
}

HRESULT QORTyxIgrRelationChecker::CheckLastType(const QORUnicodeString& type) const
{
    const QORComponentId last = m_pointed.GetLastPathElement();
    // Without a last element there is no type to name, so a plain failure is returned instead of a
    // refusal.
    if (!last)
        return E_FAIL;
    QORTyxIgrType authorized(type);
    return Complies(authorized, last) ? S_OK : QORTyxIgrError::RefuseType(IgrCheckerLastComponentErr_001, last);
}

HRESULT QORTyxIgrRelationChecker::CheckPathOfInstances(const TrelmIDicPathOfInstances& path) const
{
    if (!m_pointed)
        return E_UNEXPECTED;
    // A missing bound is replaced by the count itself and so holds. A path of depth 4 has 3
    // instances: with a maximum of 2 it fails, with only a minimum of 1 it passes.
    const int instances = m_pointed.GetElementaryPathDepth() - 1;
    if (instances > path.maximum.value_or(instances) || instances < path.minimum.value_or(instances))
        return E_FAIL;

    // The three forms exclude each other, and a declaration that mixes them is answered with
    // E_UNEXPECTED. If none is given, the empty list of instances passes below and only the bounds
    // have mattered.
    const int forms = path.allInstances.has_value() + path.beginWith.has_value() + !path.instances.empty();
    if (forms > 1)
        return E_UNEXPECTED;
    if (path.allInstances)
        return CheckAllInstances(*path.allInstances);
    // With the toggle off, a declared beginning is not evaluated. The list of instances is empty
    // in that case, so the path passes on its number of instances.
    if (path.beginWith
        && QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLMIntegrity_IntegrityUnit_CompliantReroute))
        return CheckBeginWithPath(*path.beginWith);
    return CheckInstances(path.instances);
}

HRESULT QORTyxIgrRelationChecker::CheckAllInstances(const TrelmIDicAllInstancesPath& all) const
{
    QORTyxIgrType type(all.type);
    const auto complies = [&](const QORComponentId& instance) { return Complies(type, instance); };
    // Holds for a path without instances. A mismatch is a plain E_FAIL that does not name the
    // instance.
    return std::ranges::all_of(varnholt::InstancesOf(m_pointed), complies) ? S_OK : E_FAIL;
}

HRESULT QORTyxIgrRelationChecker::CheckBeginWithPath(const TrelmIDicBeginWithPath& beginning) const
{
    QORTyxIgrPathBeginsWithValidator begins(m_pointed, m_pointing, beginning.path);
    // Must run before the validator for the remaining instances, which takes the number of treated
    // ones from `begins`.
    const HRESULT result = begins.IsValid();
    const QORUnicodeString remainingType = beginning.remainingType.value_or("");
    if (FAILED(result) || remainingType.IsEmpty())
        return result;
    QORTyxIgrAllRemainingInstancesValidator remaining(m_pointed, m_pointing, remainingType, begins);
    // The code for the beginning survives, so an S_FALSE from it still reaches the caller when the
    // remaining instances comply.
    return FAILED(remaining.IsValid()) ? E_FAIL : result;
}

HRESULT QORTyxIgrRelationChecker::CheckInstances(std::span<const TrelmIDicInstanceEntry> instances) const
{
    // Every entry must hold, and the first failure is returned.
    for (const TrelmIDicInstanceEntry& entry : instances)
        QOR_RETURN_IF_FAILED(QORTyxIgrInstanceValidator(m_pointed, m_pointing, entry.position, entry.type).IsValid());
    return S_OK;
}

HRESULT QORTyxIgrRelationChecker::CheckContexts(const Declaration& declaration) const
{
    // Contexts are alternatives, and S_OK from one ends the search. If the first refuses and the
    // second accepts, the result is S_OK; if both refuse, it is the code of the second. A
    // declaration without contexts is accepted.
    HRESULT result = S_OK;
    for (const ContextConstraint& constraint : declaration.contexts) {
        result = CheckContext(constraint);
        if (result == S_OK)
            break;
    }
    return result;
}

HRESULT QORTyxIgrRelationChecker::CheckContext(const ContextConstraint& constraint) const
{
    // Keeps `AddScope` from registering scopes while a context is checked. For the same reason the
    // type that the condition names is not used afterwards.
    const ScopedValue checking(Data::_CheckingContext, true);
    QORUnicodeString scope;
    QOR_RETURN_IF_FAILED(CheckValidity(constraint.validityCondition, scope));
    return varnholt::ValidateContext(constraint, m_pointed, m_pointing);
}

const ContextConstraint* QORTyxIgrRelationChecker::FindContext(const Declaration& declaration,
                                                               ContextConstraint::Kind kind, bool force)
{
    // Outside a check the first constraint of the right kind is enough. During one it must also
    // pass `CheckContext`, which reads the shared state.
    const bool duringCheck = Data::_Checker != nullptr;
    // An outer check keeps its own declaration unless the caller forces the change or none is set.
    // When nothing is taken over, the scoped values below are set to what they already hold.
    const bool takesOver = duringCheck && (force || !Data::_RelationDic);
    const ScopedValue checker(Data::_Checker, takesOver ? this : Data::_Checker);
    const ScopedValue current(Data::_RelationDic, takesOver ? &declaration : Data::_RelationDic);
    const ScopedValue relation(Data::_CurrentRelation,
                               takesOver && m_currentRelation ? m_currentRelation : Data::_CurrentRelation);

    for (const ContextConstraint& constraint : declaration.contexts) {
        if (constraint.kind == kind && (!duringCheck || SUCCEEDED(CheckContext(constraint))))
            return &constraint;
    }
    return nullptr;
}

HRESULT QORTyxIgrRelationChecker::HasExplicitContext(QORUnicodeString& contextPath, bool force,
                                                     QORTyxRelationSnapshotSpecification* relation)
{
    // Kept beyond this call: later queries on this checker also use it when they take over the
    // running check.
    if (relation)
        m_currentRelation = relation;

    const ContextConstraint* found = nullptr;
    for (const Declaration* declaration : GetSemanticRelation()) {
        found = FindContext(*declaration, ContextConstraint::Kind::Explicit, force);
        if (found && found->explicitContextPath)
            contextPath = *found->explicitContextPath;
    }
    return YesOrNo(found != nullptr);
}

HRESULT QORTyxIgrRelationChecker::HasImplicitContext()
{
    const ContextConstraint* found = nullptr;
    for (const Declaration* declaration : GetSemanticRelation())
        found = FindContext(*declaration, ContextConstraint::Kind::Implicit, false);
    return YesOrNo(found != nullptr);
}

bool QORTyxIgrRelationChecker::DeclaresExplicitContext() const
{
    return std::ranges::any_of(GetSemanticRelation(), [](const Declaration* declaration) {
        // Looks only at the kinds that are declared and evaluates no condition, so the answer does
        // not depend on a running check.
        return std::ranges::count(declaration->contexts, ContextConstraint::Kind::Explicit, &ContextConstraint::kind)
               > 0;
    });
}

QORTyxIgrScope* QORTyxIgrRelationChecker::FindScope(const QORUnicodeString& type) const
{
    // `AddScope` merges scopes of the same type, so the first match is the only one. The list
    // keeps the reference; the caller gets a plain pointer.
    const auto found = std::ranges::find(m_scopes, type, &QORTyxIgrScope::GetType);
    return found == m_scopes.end() ? nullptr : found->Get();
}

HRESULT QORTyxIgrRelationChecker::AddScope(const QORRef<QORTyxIgrScope>& scope)
{
    if (!scope)
        return E_INVALIDARG;
    // Reported as success, so a condition of a context can be evaluated without adding a scope
    // that `AreAllScopesValid` would then demand.
    if (Data::_CheckingContext)
        return S_OK;

    TraceIntegrity("AddScope", m_pointing, scope->GetType());
    if (QORTyxIgrScope* const same = FindScope(scope->GetType()))
        return same->Merge(scope);
    m_scopes.push_back(scope);
    return S_OK;
}

HRESULT QORTyxIgrRelationChecker::ValidateScope(const QORUnicodeString& type, const QORString& pattern)
{
    // The codes tell apart a checker without scopes, an empty type and a type that has no scope.
    // `CheckPatterns` ignores all three.
    if (m_scopes.empty())
        return E_UNEXPECTED;
    if (type.IsEmpty())
        return E_INVALIDARG;
    QORTyxIgrScope* const scope = FindScope(type);
    if (!scope)
        return E_FAIL;

    scope->SetValidPattern(pattern);
    TraceIntegrity("ValidateScope", m_pointing, type, pattern);
    return S_OK;
}

void QORTyxIgrRelationChecker::ResetScope()
{
    TraceIntegrity("ResetScope", m_pointing);
    // `IsRelationValid` does not clear the list, so scopes carry over into the next check on this
    // checker until they are reset here.
    m_scopes.clear();
}

HRESULT QORTyxIgrRelationChecker::AreAllScopesValid() const
{
    // Passes when the setting is off or no scope is registered. Otherwise a single scope without a
    // valid pattern fails the whole relation, even if all declarations accepted it.
    const bool valid =
        !QORIxoDevStatus::env().validateScopes || std::ranges::all_of(m_scopes, &QORTyxIgrScope::IsPatternValid);
    return valid ? S_OK : E_FAIL;
}
