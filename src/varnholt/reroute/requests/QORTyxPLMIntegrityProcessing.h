#pragma once

#include "varnholt/reroute/requests/QORTyxRerouteIntegrityUnitAssistant.h"
#include "varnholt/reroute/requests/RerouteManagers.h"

/// Has the relations of the pointing components checked as they would be after a reroute. One run at a time.
class QORTyxPLMIntegrityProcessing {
public:
    using Units = std::vector<std::unique_ptr<QORTyxRerouteIntegrityUnitAssistant>>;

    /// S_OK, S_FALSE for valid under a condition, or E_FAIL with the error that tells why.
    [[nodiscard]] static HRESULT ValidateRequest(const QORTyxRerouteRequest& request, QORRef<QORError>& error);
    /// Puts every manager in a unit. Relations that were not asked for get a manager when one that was depends on
    /// them, or they on it. S_FALSE without managers.
    [[nodiscard]] static HRESULT BuildIntegrityUnits(varnholt::RerouteManagers& managers, Units& units);
    /// Checks the n-th proposals of all managers together, for each n. A violation is removed or, for a context,
    /// marked; a target that is longer than it may be is shortened.
    [[nodiscard]] static HRESULT ProcessProposals(const varnholt::RerouteManagers& managers);
};
