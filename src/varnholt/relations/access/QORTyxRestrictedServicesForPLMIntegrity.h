#pragma once

#include "varnholt/relations/access/QORTyxRelationSnapshotSpecification.h"

/// All that the check of relations and the reroute know of each other.
class QORTyxRestrictedServicesForPLMIntegrity {
public:
    using Status = QORTyxIntegrityReport::Status;

    /// While not 0, the check reports on each specification. The octet is kept as it is given.
    static unsigned char IsFineReportActivated() { return _fineReportActivated; }
    static void SetFineReport(unsigned char activated) { _fineReportActivated = activated; }
    /// While not 0, the check may propose a shorter target. The octet is kept as it is given.
    static unsigned char IsNormalizationSupported() { return _normalizationSupported; }
    static void SetNormalizationSupport(unsigned char supported) { _normalizationSupported = supported; }

    /// Walks the specifications without moving the iterator's own cursor.
    static const QORTyxRelationSnapshotSpecificationIterator::Specifications&
    GetIterator(const QORTyxRelationSnapshotSpecificationIterator& specifications)
    {
        return specifications.GetSpecifications();
    }

    /// `specification`, null on entry, gets a new one that keeps reports.
    [[nodiscard]] static HRESULT GetSpecificationForIntegrity(QORTyxRelationSnapshot* snapshot,
                                                              QORTyxRelationSnapshotSpecification*& specification);
    /// Replaces the report of one that keeps reports.
    static void ReportPLMIntegrityInformation(QORTyxRelationSnapshotSpecification* specification, Status status,
                                              unsigned unit, QORError* error, const QORComponentId& normalizedTarget);

private:
    static unsigned char _fineReportActivated;
    static unsigned char _normalizationSupported;
};
