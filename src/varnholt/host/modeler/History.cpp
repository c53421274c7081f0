#include "varnholt/host/modeler/History.h"

#include "varnholt/platform/undo/WixUndoRedoContext.h"

namespace varnholt::host {

History::History()
{
    GetUndoRedoClient(&m_client, "History", m_manager);
}

HRESULT History::Begin(const QORUnicodeString& commandName)
{
    if (!m_manager)
        return E_ACCESSDENIED;
    TyxUndoRedoErrorId error{};
    std::uint32_t transaction = m_manager->NewTransaction(WixUndoRedoContext(commandName), error);
    if (transaction == QORIModelUndoRedoManager::kNoTransaction && error == TYXUNDO_IRREVERSIBLE_OPERATION
        && !m_transactions.empty()) {
        Forget();
        transaction = m_manager->NewTransaction(WixUndoRedoContext(commandName), error);
    }
    if (transaction == QORIModelUndoRedoManager::kNoTransaction)
        return E_FAIL;

    if (m_done < m_transactions.size())
        m_manager->DeleteTransactions(m_transactions[m_done], m_transactions.back(), error);
    m_transactions.resize(m_done++);
    m_transactions.push_back(transaction);
    return S_OK;
}

void History::Forget()
{
    TyxUndoRedoErrorId error{};
    if (m_done < m_transactions.size())
        m_manager->DeleteTransactions(m_transactions[m_done], m_transactions.back(), error);
    if (m_done > 0)
        m_manager->DeleteTransactions(m_transactions.front(), m_transactions[m_done - 1], error);
    m_transactions.clear();
    m_done = 0;
}

HRESULT History::Undo()
{
    if (m_done == 0)
        return S_FALSE;
    TyxUndoRedoErrorId error{};
    QOR_RETURN_IF_FAILED(m_manager->UndoTransactions(m_transactions[m_done - 1], m_transactions[m_done - 1], error));
    --m_done;
    return S_OK;
}

HRESULT History::Redo()
{
    if (m_done == m_transactions.size())
        return S_FALSE;
    TyxUndoRedoErrorId error{};
    QOR_RETURN_IF_FAILED(m_manager->RedoTransactions(m_transactions[m_done], m_transactions[m_done], error));
    ++m_done;
    return S_OK;
}

}  // namespace varnholt::host
