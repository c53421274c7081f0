/*
 * Keeps the registered clients in one vector, which lookup by name, registration and both
 * broadcasts share. A client registered while a broadcast runs is appended, so the same loop still
 * reaches it.
 */
#include "varnholt/undo/recording/QORTyxSessionUndoContext.h"

#include <algorithm>

QORTyxSessionUndoContext::~QORTyxSessionUndoContext()
{
    // Popping from the back releases the last registered client first, an order that the vector's
    // own destruction does not promise.
    while (!m_clients.empty())
        m_clients.pop_back();
}

HRESULT QORTyxSessionUndoContext::RegisterApplicativeContext(QORTyxSessionUndoContextClient* client,
                                                             std::string_view name)
{
    if (!client || GetApplicativeContext(name) || std::count(m_clients.begin(), m_clients.end(), client) != 0)
        return E_FAIL;
    // Written only after the checks, so a refused client keeps the name it had.
    client->m_name = name;
    m_clients.emplace_back(client);
    return S_OK;
}

QORTyxSessionUndoContextClient* QORTyxSessionUndoContext::GetApplicativeContext(std::string_view name) const
{
    for (const auto& client : m_clients) {
        if (client->m_name == name)
            return client.Get();
    }
    return nullptr;
}

// Both go by index: a client may register another.

HRESULT QORTyxSessionUndoContext::UpdateContext(QORTyxUndoRedoEventID event)
{
    for (std::size_t i = 0; i < m_clients.size(); ++i)
        QOR_RETURN_IF_FAILED(m_clients[i]->UpdateContext(event));
    return S_OK;
}

void QORTyxSessionUndoContext::ResetContext(QORTyxUndoRedoEventID event)
{
    for (std::size_t i = 0; i < m_clients.size(); ++i)
        m_clients[i]->ResetContext(event);
    // Emptied last, so the clients can still use the table in their own ResetContext.
    m_table.RemoveAll();
}
