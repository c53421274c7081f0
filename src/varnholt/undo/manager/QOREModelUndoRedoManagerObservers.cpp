/*
 * Subscribes and unsubscribes undo/redo observers through the table in m_observers. A newcomer is
 * inserted first and then told of the current transaction, so that it can follow events that began
 * before it came; one that leaves is taken out first and then told that its subscription has
 * ended.
 */
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/manager/UndoTraces.h"

namespace {

// An observer may leave an event unimplemented: E_NOTIMPL counts as consent, while other answers
// pass through unchanged.
[[nodiscard]] HRESULT Acceptance(HRESULT answer)
{
    return answer == E_NOTIMPL ? S_OK : answer;
}

/// Brings a new observer up to date with the transaction of the moment.
[[nodiscard]] HRESULT Introduce(QORTyxUndoRedoObserver& observer, QORTyxSessionUndoRedoTransaction& transaction)
{
    const auto tell = [&](QORTyxUndoRedoEventID event) {
        return Acceptance(varnholt::ObserverTable::TellOpenOrClose(observer, event, transaction.GetId(),
                                                                   TyxUndoRedoContext(transaction.GetContext())));
    };
    const HRESULT opened = tell(QORTyxUndoRedoEventID::OpenTransaction);
    // For a transaction that is already closed the observer hears both events, open then close; an
    // answer other than S_OK to the first, S_FALSE included, ends the introduction.
    if (opened != S_OK || !transaction.HasFlag(WIXUNDO_T_CLOSEDTRANSACTION))
        return opened;
    return tell(QORTyxUndoRedoEventID::CloseTransaction);
}

}  // namespace

HRESULT QOREModelUndoRedoManager::AddObserver(QORTyxUndoRedoObserver* observer, TyxObserverType type,
                                              std::uint32_t& transactionId)
{
    HRESULT result = m_observers.InsertObserver(observer, type);
    Transaction* const transaction = GetCurrentTransaction();
    const std::uint32_t id = transaction ? transaction->GetId() : 0;
    if (result == S_OK && transaction) {
        transactionId = id;
        result = Introduce(*observer, *transaction);
    } else if (result == S_OK) {
        // S_FALSE tells the caller that the observer was added but there is no current
        // transaction, in which case transactionId is left unwritten.
        result = S_FALSE;
    }
    varnholt::UndoTraces::Subscription("TYX::AddObserver on transaction:#", id);
    return result;
}

HRESULT QOREModelUndoRedoManager::RemoveObserver(QORTyxUndoRedoObserver* observer, TyxObserverType type)
{
    const std::uint32_t id = m_mode == TYX_UNR_RECORD ? CurrentId() : 0;
    HRESULT result = m_observers.RemoveObserverFromTable(observer, type);
    if (result == S_OK)
        result = Acceptance(observer->ObserverUpdate(Event::EndOfSubscription, id));
    varnholt::UndoTraces::Subscription("TYX::RemoveObserver on transaction:#", id);
    return result;
}

QORTyxUndoRedoObserver* QOREModelUndoRedoManager::FindObserver(QORTyxUndoRedoObserver* observer,
                                                               TyxObserverType& type) const
{
    type = m_observers.TypeOf(observer);
    // The type Any doubles as "not in the table".
    return type == TyxObserverType::Any ? nullptr : observer;
}
