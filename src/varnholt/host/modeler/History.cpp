#include "varnholt/host/modeler/History.h"

#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/platform/undo/WixUndoRedoContext.h"

#include <new>

namespace varnholt::host {
namespace {

constexpr const char* kCatalog = "QORHistory";

void Tell(const QORRef<QORError>& error)
{
    if (const QORIRuzIncidentCollector_var collector = QORRuzIncidentCollectorFactory::GetIncidentCollector())
        collector->AddError(error);
}

}  // namespace

History::History()
{
    static_cast<void>(GetUndoRedoClient(&m_client, "History", m_manager));  // always S_OK
}

HRESULT History::RefusalOfEndedSession() const
{
    if (m_manager && m_manager->GetMode() != TYX_UNR_END)
        return S_OK;
    Tell(QORMakeRef<QORError>("SessionEnded", kCatalog));
    return E_ACCESSDENIED;
}

HRESULT History::Refuse(HRESULT failure, const char* key, const Command& command, TyxUndoRedoErrorId error) const
{
    const auto refusal = QORMakeRef<QORError>(key, kCatalog);
    refusal->SetNLSParameters({command.name});
    Tell(refusal);
    if (const QORRef<QORError> cause = m_manager->GetUndoRedoError(error))
        Tell(cause);
    return failure;
}

HRESULT History::Begin(const QORUnicodeString& commandName)
{
    QOR_RETURN_IF_FAILED(RefusalOfEndedSession());
    TyxUndoRedoErrorId error{};
    std::uint32_t transaction = m_manager->NewTransaction(WixUndoRedoContext(commandName), error);
    if (transaction == QORIModelUndoRedoManager::kNoTransaction && error == TYXUNDO_IRREVERSIBLE_OPERATION
        && !m_commands.empty()) {
        Forget();
        transaction = m_manager->NewTransaction(WixUndoRedoContext(commandName), error);
    }
    if (transaction == QORIModelUndoRedoManager::kNoTransaction)
        return Refuse(E_FAIL, "CannotBegin", {transaction, commandName}, error);

    if (m_done < m_commands.size()) {
        // The manager keeps what it cannot delete; the commands go.
        static_cast<void>(
            m_manager->DeleteTransactions(m_commands[m_done].transaction, m_commands.back().transaction, error));
        m_commands.resize(m_done);
    }
    m_commands.push_back({transaction, commandName});
    ++m_done;
    return S_OK;
}

void History::Forget()
{
    TyxUndoRedoErrorId error{};
    // The manager keeps what it cannot delete; the commands go.
    if (m_done < m_commands.size())
        static_cast<void>(
            m_manager->DeleteTransactions(m_commands[m_done].transaction, m_commands.back().transaction, error));
    if (m_done > 0)
        static_cast<void>(
            m_manager->DeleteTransactions(m_commands.front().transaction, m_commands[m_done - 1].transaction, error));
    m_commands.clear();
    m_done = 0;
}

HRESULT History::Undo()
{
    QOR_RETURN_IF_FAILED(RefusalOfEndedSession());
    if (m_done == 0)
        return S_FALSE;
    const Command& command = m_commands[m_done - 1];
    QOR_RETURN_IF_FAILED(Play(&QORIModelUndoRedoManager::UndoTransactions, "CannotUndo", command));
    --m_done;
    return S_OK;
}

HRESULT History::Redo()
{
    QOR_RETURN_IF_FAILED(RefusalOfEndedSession());
    if (m_done == m_commands.size())
        return S_FALSE;
    const Command& command = m_commands[m_done];
    QOR_RETURN_IF_FAILED(Play(&QORIModelUndoRedoManager::RedoTransactions, "CannotRedo", command));
    ++m_done;
    return S_OK;
}

HRESULT History::Play(Playback play, const char* refusal, const Command& command) const
{
    HRESULT result = E_OUTOFMEMORY;
    TyxUndoRedoErrorId error{};
    try {
        result = (m_manager.Get()->*play)(command.transaction, command.transaction, error);
    } catch (const std::bad_alloc&) {
        // Thrown before anything was played: the command is where it was.
    }
    if (result == S_OK)
        return S_OK;
    try {
        static_cast<void>(Refuse(E_FAIL, refusal, command, error));
        if (result == E_OUTOFMEMORY && error == TYXUNDO_NOERROR)
            Tell(QORMakeRef<QORError>("OutOfMemory", kCatalog));
    } catch (const std::bad_alloc&) {
    }
    // Memory that ran out after a part was played leaves commands that can no longer be played back: no call made
    // again would work, which E_OUTOFMEMORY would promise.
    if (result == E_OUTOFMEMORY && error != TYXUNDO_NOERROR)
        return E_FAIL;
    return FAILED(result) ? result : E_FAIL;
}

}  // namespace varnholt::host
