/*
 * Lets an integrity check create specifications that keep its reports and hand those reports over,
 * with two process-wide switches that start at 0, that is, off.
 */
#include "varnholt/relations/access/QORTyxRestrictedServicesForPLMIntegrity.h"

using Services = QORTyxRestrictedServicesForPLMIntegrity;
using Specification = QORTyxRelationSnapshotSpecification;

unsigned char Services::_fineReportActivated = 0;
unsigned char Services::_normalizationSupported = 0;

HRESULT Services::GetSpecificationForIntegrity(QORTyxRelationSnapshot* snapshot, Specification*& specification)
{
    // A pointer that is already set is refused rather than overwritten, since the reference it may
    // stand for would be lost.
    if (!snapshot || specification)
        return E_INVALIDARG;
    specification = new Specification(snapshot, Specification::Purpose::Integrity);
    return S_OK;
}

void Services::ReportPLMIntegrityInformation(Specification* specification, Status status, unsigned unit,
                                             QORError* error, const QORComponentId& normalizedTarget)
{
    QOR_ASSERT_TEXT(specification, "pImpl");  // the caller's contract
    specification->ReportPLMIntegrityInformation({status, unit, error, normalizedTarget});
}
