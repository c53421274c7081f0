#pragma once

#include "varnholt/reroute/requests/QORTyxRerouteRequest.h"

class QORPLMID;
class QORUFOIntegrityUnitCollection;
class QORUFORerouteItem;
class QORUFOServiceOutput;

/// Asks the log of user actions about every item of some units, and makes a request of the answers that hold.
class QORUFOIterator {
public:
    /// `output`, which may be null, receives the relations that are left unsolved.
    QORUFOIterator(const QORUFOIntegrityUnitCollection& units, QORUFOServiceOutput* output)
        : m_units(units)
        , m_output(output)
    {
    }

    /// S_FALSE when there is no unit. What cannot be solved is no failure.
    [[nodiscard]] HRESULT Run();
    /// Only after `Run`.
    QORTyxRerouteRequest& GetRequest();

private:
    using Item = QORUFORerouteItem;

    /// Makes the entries of the request accessible again after representations have been loaded.
    void RenewRequest();

    /// A failure makes the item's unit not reroutable.
    [[nodiscard]] HRESULT VisitItem(Item& item);
    [[nodiscard]] static HRESULT QueryLogForMove(Item& item);
    [[nodiscard]] static HRESULT QueryLogForReplace(Item& item);
    [[nodiscard]] static HRESULT QueryLogForInsert(Item& item);
    [[nodiscard]] HRESULT QueryLogForSubstituteInContext(Item& item);

    /// E_FAIL, and the item unsolved, when the target is nothing that is loaded.
    [[nodiscard]] static HRESULT RecordSolution(Item& item, const QORPLMID& context, const QORPLMID& target);
    /// For a port: the port of the same functional name in what has become of its owner. `answer` is the log's last.
    static bool TryFunctionalName(Item& item, const QORComponentId& port, QORPLMID& target, HRESULT& answer);

    const QORUFOIntegrityUnitCollection& m_units;
    QORUFOServiceOutput* m_output;
    varnholt::HeldDescriptors m_renewed;
    QORTyxRerouteRequest m_request;
    bool _traversalDone = false;
};
