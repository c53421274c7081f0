/*
 * Gives validators and expressions access to the check in progress through static state that the
 * running check sets up beforehand. Scope and pattern requests are passed on to the current
 * checker, while pattern lookup starts from the current semantic relation and widens to a
 * dictionary package. The pointed component and the context constraints are worked out from the
 * arguments alone, without that state.
 */
#include "varnholt/integrity/checker/QORTyxIgrComponentData.h"

#include "varnholt/integrity/checker/QORTyxIgrContextValidator.h"
#include "varnholt/integrity/checker/QORTyxIgrRelationChecker.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/relations/access/QORTyxRestrictedServicesForPLMIntegrity.h"

auto QORTyxIgrComponentData::GetIterator() -> std::span<const QORRef<Specification>>
{
    QOR_ASSERT(_Iterator);
    return QORTyxRestrictedServicesForPLMIntegrity::GetIterator(*_Iterator);
}

HRESULT QORTyxIgrComponentData::AddScope(const QORRef<QORTyxIgrScope>& scope)
{
    return _Checker ? _Checker->AddScope(scope) : E_UNEXPECTED;
}

HRESULT QORTyxIgrComponentData::ValidateScope(const QORUnicodeString& type, const QORString& pattern)
{
    return _Checker ? _Checker->ValidateScope(type, pattern) : E_UNEXPECTED;
}

void QORTyxIgrComponentData::ResetScope()
{
    if (_Checker)
        _Checker->ResetScope();
}

HRESULT QORTyxIgrComponentData::CheckPatterns(std::span<const TrelmIDicSRPatternConstraint* const> patterns)
{
    QOR_ASSERT(_Checker);
    return _Checker->CheckPatterns(patterns);
}

HRESULT QORTyxIgrComponentData::GetPatternConstraint(const QORString& name,
                                                     const TrelmIDicSRPatternConstraint*& pattern,
                                                     const TrelmIDicSemanticRelation*& holder)
{
    QOR_ASSERT(_RelationDic && !pattern);  // an empty output: the caller's contract
    holder = nullptr;
    // The current relation's own pattern wins, and `holder` then stays null, which tells the
    // caller that it was not borrowed from another relation.
    pattern = _RelationDic->FindPattern(name);
    if (pattern)
        return S_OK;

    const TrelmIDicPackage* const package = GetTrelmIDicMgr()->FindPackage(
        _GWINPackage.IsEmpty() ? TrelmIDicMgr::kSemanticRelationsPackage : _GWINPackage.View());
    if (!package)
        return E_UNEXPECTED;
    // The first relation in package order that has the name wins, even if others have it too.
    for (const QORRef<TrelmIDicSemanticRelation>& relation : package->relations) {
        pattern = relation->FindPattern(name);
        if (pattern) {
            holder = relation.Get();
            return S_OK;
        }
    }
    // S_OK with a null pattern means that the package has no relations at all; S_FALSE means that
    // they were searched in vain.
    return package->relations.empty() ? S_OK : S_FALSE;
}

HRESULT QORTyxIgrComponentData::GetPointedComponent(const Specification& relation, QORComponentId& pointed)
{
    const HRESULT proposed = relation.GetTargetId(pointed);
    // Only S_FALSE leads on to the snapshot's path. A failure to get the proposed target is
    // returned as it is, not hidden by the old path.
    if (proposed != S_FALSE)
        return proposed;
    pointed = relation.GetRelationSnapshot()->GetPointedPath().GetId();
    return pointed ? S_OK : E_FAIL;
}

HRESULT QORTyxIgrComponentData::CheckContextConstraints(const TrelmIDicSemanticRelation* declaration,
                                                        const Specification& relation, const QORComponentId& pointed,
                                                        const QORComponentId& pointing)
{
    if (!declaration)
        return E_INVALIDARG;
    if (relation.GetRelationSnapshot()->GetContextSnapshot())
        return S_FALSE;

    // One satisfied constraint is enough, and a declaration without constraints passes. Otherwise
    // the last answer counts: E_FAIL followed by S_FALSE gives S_FALSE, while E_FAIL followed by
    // S_OK stops there with S_OK.
    HRESULT result = S_OK;
    for (const TrelmIDicSRContextConstraint& constraint : declaration->contexts) {
        result = varnholt::ValidateContext(constraint, pointed, pointing);
        if (result == S_OK)
            break;
    }
    return result;
}
