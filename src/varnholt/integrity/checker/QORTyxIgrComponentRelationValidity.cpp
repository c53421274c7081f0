/*
 * Runs the checker over the relations of one component and condenses the answers into one result
 * and one error. For each relation the shared state is pointed at it, the checker leaves its
 * support relation and reduced path there, and these are read for the fine report before they are
 * cleared for the next relation. The groups live as long as one such run, so unit numbers start
 * afresh with each component.
 */
#include "varnholt/integrity/checker/QORTyxIgrComponentRelationValidity.h"

#include "varnholt/integrity/checker/IntegrityGroups.h"
#include "varnholt/integrity/checker/IntegrityTrace.h"
#include "varnholt/integrity/checker/QORTyxIgrComponentData.h"
#include "varnholt/integrity/checker/QORTyxIgrError.h"
#include "varnholt/integrity/checker/QORTyxIgrRelationChecker.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/relations/access/QORTyxRestrictedServicesForPLMIntegrity.h"

using Data = QORTyxIgrComponentData;
using Specification = QORTyxRelationSnapshotSpecification;

namespace {

QORRef<QORError> GeneralError(const char* key, unsigned id)
{
    return QORMakeRef<QORTyxIgrError>(key, id);
}

void ForgetFindings()
{
    Data::ResetIntegrityGroup();
    Data::ResetReducedPath();
}

/// Reports what the checker has answered, and gives that answer with every refusal as E_FAIL.
[[nodiscard]] HRESULT TreatErrors(HRESULT answer, Specification& relation, varnholt::IntegrityGroups& groups)
{
    // The checker's own E_INVALIDARG becomes E_FAIL as well, so that in IsComponentValid this code
    // can only stand for unusable input. E_UNEXPECTED is kept because it ends the loop in
    // CheckRelations.
    const HRESULT result = SUCCEEDED(answer) || answer == E_UNEXPECTED ? answer : E_FAIL;
    if (!QORTyxRestrictedServicesForPLMIntegrity::IsFineReportActivated())
        return result;

    // The error is looked up by the original answer, not by the condensed result. The local
    // reference keeps it alive during the report.
    QORRef<QORError> error = FAILED(answer) ? QORError::QORGetLastError(answer) : nullptr;
    if (FAILED(answer) && !error)
        error = GeneralError(QORTyxIgrError::IgrGeneralError_GNR, QORTyxIgrError::FailingValidityCondition);
    groups.Report({relation, result, error.Get(), Data::GetReducedPath()}, Data::GetSupportRelation());
    return result;
}

[[nodiscard]] HRESULT CheckRelations(const QORComponentId& pointing, QORRef<QORError>& firstError)
{
    varnholt::IntegrityGroups groups;
    if (QORTyxRestrictedServicesForPLMIntegrity::IsFineReportActivated())
        groups.Reserve(Data::GetIterator().size());
    HRESULT result = S_OK;
    for (const QORRef<Specification>& relation : Data::GetIterator()) {
        QORComponentId pointed;
        QORUnicodeString role;
        QORUnicodeString category;
        if (FAILED(Data::GetPointedComponent(*relation, pointed))
            || FAILED(relation->GetRelationSnapshot()->GetRoleAndCategory(role, category)))
            return E_INVALIDARG;

        varnholt::TraceIntegrity("BeginRelationCheck", pointing, role, category);
        const varnholt::ScopedValue current(Data::_CurrentRelation, relation.Get());
        // Runs at the end of each pass, after TreatErrors has read the findings, and also when the
        // checker throws. Otherwise the next relation could be reported with this one's support.
        const varnholt::ScopeExit forget(ForgetFindings);
        const HRESULT answer = QORTyxIgrRelationChecker(role, category, pointed, pointing).IsRelationValid(*relation);
        const HRESULT verdict = TreatErrors(answer, *relation, groups);

        // Stays null if the checker left no error; IsComponentValid then puts a general one in its
        // place.
        if (FAILED(verdict) && !firstError)
            firstError = QORError::QORGetLastError(answer);
        // A failure always replaces the result, a success only S_OK. Thus S_OK, S_FALSE, S_OK
        // gives S_FALSE, and an E_FAIL anywhere is not undone by later successes.
        if (FAILED(verdict) || result == S_OK)
            result = verdict;
        varnholt::TraceIntegrity("EndRelationCheck", pointed, role, category, varnholt::Verdict(result));
        if (result == E_UNEXPECTED)
            break;
    }
    return result;
}

}  // namespace

HRESULT QORTyxIgrComponentRelationValidity::IsComponentValid(QORTyxRelationSnapshotSpecificationIterator& relations,
                                                             QORError*& error)
{
    // A checker that was asked on its own leaves its findings behind.
    ForgetFindings();
    relations.Reset();
    const varnholt::ScopedValue iterator(Data::_Iterator, &relations);

    const QORComponentId pointing = relations.GetOwnerId();
    // An error that is present on entry makes the call fail before any relation is checked.
    const QORRef<QORError> given = QORRef<QORError>::Adopt(error);
    QORRef<QORError> refusal;
    const HRESULT result = given || !pointing ? E_INVALIDARG : CheckRelations(pointing, refusal);

    if (result == E_INVALIDARG)
        refusal = GeneralError(QORTyxIgrError::IgrGeneralError_003, QORTyxIgrError::InvalidCheckCondition);
    else if (FAILED(result) && !refusal)
        refusal = GeneralError(QORTyxIgrError::IgrGeneralError_GNR, QORTyxIgrError::InvalidCheckCondition);
    // Null after a success, since an error is only collected together with a failing result.
    error = refusal.Detach();
    return result;
}
