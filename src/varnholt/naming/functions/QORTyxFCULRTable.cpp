#include "varnholt/naming/functions/QORTyxFCULRTable.h"

#include "varnholt/naming/functions/QORITyxFunction.h"

QORTyxFCULRTable::QORTyxFCULRTable()
    : m_results(std::make_shared<Map>(8))
{
}

HRESULT QORTyxFCULRTable::AddAssociation(QORITyxFunctionCall* call, QORTyxUniversalLinkResultImpl* result)
{
    if (!call || !result)
        return E_INVALIDARG;
    Entry& entry = (*m_results)[call->GetImpl()];
    if (!entry.call)
        entry.call = call;
    return entry.results.Insert(result) ? S_OK : E_FAIL;
}

HRESULT QORTyxFCULRTable::RemoveAssociation(QORITyxFunctionCall* call, QORTyxUniversalLinkResultImpl* result)
{
    if (!call || !result)
        return E_INVALIDARG;
    const auto found = m_results->find(call->GetImpl());
    if (found == m_results->end() || !found->second.results.Remove(result))
        return E_FAIL;
    if (found->second.results.IsEmpty()) {
        const QORRef<QORITyxFunctionCall> last = std::move(found->second.call);  // let go once the table is whole
        m_results->erase(found);
    }
    return S_OK;
}

HRESULT QORTyxFCULRTable::GetPointingULRsFromFC(QORITyxFunctionCall* call, const Results*& results) const
{
    results = nullptr;
    if (!call)
        return E_INVALIDARG;
    const auto found = m_results->find(call->GetImpl());
    if (found == m_results->end())
        return S_FALSE;
    results = &found->second.results;
    return S_OK;
}
