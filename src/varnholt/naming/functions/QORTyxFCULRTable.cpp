#include "varnholt/naming/functions/QORTyxFCULRTable.h"

#include "varnholt/naming/functions/QORITyxFunction.h"

HRESULT QORTyxFCULRTable::AddAssociation(QORITyxFunctionCall* call, QORTyxUniversalLinkResultImpl* result)
{
    if (!call || !result)
        return E_INVALIDARG;
    return m_results[call->GetImpl()].Insert(result) ? S_OK : E_FAIL;
}

HRESULT QORTyxFCULRTable::RemoveAssociation(QORITyxFunctionCall* call, QORTyxUniversalLinkResultImpl* result)
{
    if (!call || !result)
        return E_INVALIDARG;
    const auto found = m_results.find(call->GetImpl());
    if (found == m_results.end() || !found->second.Remove(result))
        return E_FAIL;
    if (found->second.IsEmpty())
        m_results.erase(found);
    return S_OK;
}

HRESULT QORTyxFCULRTable::GetPointingULRsFromFC(QORITyxFunctionCall* call, const Results*& results) const
{
    results = nullptr;
    if (!call)
        return E_INVALIDARG;
    const auto found = m_results.find(call->GetImpl());
    if (found == m_results.end())
        return S_FALSE;
    results = &found->second;
    return S_OK;
}
