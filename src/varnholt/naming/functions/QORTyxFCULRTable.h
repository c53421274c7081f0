#pragma once

#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/object/Result.h"

#include <unordered_map>

class QORBaseUnknown;
class QORITyxFunctionCall;
class QORTyxUniversalLinkResultImpl;

/// Finds the universal link results that use a function call. It owns neither.
class QORTyxFCULRTable {
public:
    using Results = QORQuvSet<QORTyxUniversalLinkResultImpl*>;

    /// E_INVALIDARG for a null argument; E_FAIL when the pair is already there.
    HRESULT AddAssociation(QORITyxFunctionCall* call, QORTyxUniversalLinkResultImpl* result);
    /// E_INVALIDARG for a null argument; E_FAIL when the pair is not there.
    HRESULT RemoveAssociation(QORITyxFunctionCall* call, QORTyxUniversalLinkResultImpl* result);
    /// Gives the table's own set; S_FALSE and null when no result uses the call.
    HRESULT GetPointingULRsFromFC(QORITyxFunctionCall* call, const Results*& results) const;

private:
    std::unordered_map<const QORBaseUnknown*, Results> m_results;
};
