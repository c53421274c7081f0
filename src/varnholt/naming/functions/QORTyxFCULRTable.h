#pragma once

#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"

#include <memory>
#include <unordered_map>

class QORBaseUnknown;
class QORITyxFunctionCall;
class QORTyxUniversalLinkResultImpl;

/// Finds the universal link results that use a function call. It holds a reference to each call that it knows, until
/// its last result is removed, and owns no result. A copy shares the table that it was copied from.
class QORTyxFCULRTable {
public:
    using Results = QORQuvSet<QORTyxUniversalLinkResultImpl*>;

    QORTyxFCULRTable();

    /// E_INVALIDARG for a null argument; E_FAIL when the pair is already there.
    [[nodiscard]] HRESULT AddAssociation(QORITyxFunctionCall* call, QORTyxUniversalLinkResultImpl* result);
    /// E_INVALIDARG for a null argument; E_FAIL when the pair is not there.
    [[nodiscard]] HRESULT RemoveAssociation(QORITyxFunctionCall* call, QORTyxUniversalLinkResultImpl* result);
    /// Gives the table's own set; S_FALSE and null when no result uses the call.
    [[nodiscard]] HRESULT GetPointingULRsFromFC(QORITyxFunctionCall* call, const Results*& results) const;

private:
    struct Entry {
        QORRef<QORITyxFunctionCall> call;
        Results results;
    };
    /// Keyed by the call's implementation, which stands for the call whatever interface reaches it.
    using Map = std::unordered_map<const QORBaseUnknown*, Entry>;

    std::shared_ptr<Map> m_results;
};
