/*
 * Runs the life of the session's undo log: its start, the opening of new transactions, the changes
 * of mode and the end. `StartSessionUndo` opens a zero transaction; `NewTransaction` then passes
 * the gate, reserves memory, closes the transaction that is open, asks the observers and only
 * after that appends to `m_chain`. `m_mode` decides which transaction `GetCurrentTransaction`
 * hands out, while `m_pending` and `m_lastError` let the gate refuse everything but the one
 * operation that is awaited. Refusals met while opening or resetting go to
 * `ManageErrorAfterFailure`.
 */
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"

#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/platform/undo/QORTyxUndoRedoController.h"
#include "varnholt/platform/undo/QORWixSessionRecorder.h"
#include "varnholt/undo/manager/UndoTraces.h"
#include "varnholt/undo/services/QORTyxTransactionsStatsMakerAccess.h"
#include "varnholt/undo/services/SessionUndoErrorManager.h"

#include <new>

QOR_DEFINE_CLASS(QOREModelUndoRedoManager);
QOR_ANSWERS(QOREModelUndoRedoManager, QORIModelUndoRedoManager);

namespace {
constexpr int kOpeningError = 120;
}

QOREModelUndoRedoManager::~QOREModelUndoRedoManager()
{
    SetStaticController(nullptr);
    ClearRegistrations();
    m_chain.Clear();
    m_observers.ResetObservers();
}

HRESULT QOREModelUndoRedoManager::StartSessionUndo()
{
    if (m_zeroTransaction)
        return S_FALSE;
    const bool mayStart =
        m_mode == TYX_UNR_NOTSTARTED || m_mode == TYX_UNR_END || (m_handling == TYX_HM_DENYUNDOREDO && !m_stepHandler);
    // INIT and RESET count as running already and give S_FALSE; the other modes that get here are
    // a real refusal.
    if (!mayStart)
        return m_mode == TYX_UNR_INIT || m_mode == TYX_UNR_RESET ? S_FALSE : E_FAIL;

    // Made before the mode becomes INIT, because `GetCurrentTransaction` hands it out in that
    // mode. Its id 0 stays apart from those of commands, which count from 1.
    m_zeroTransaction = QORMakeRef<Transaction>(0, nullptr);
    m_zeroTransaction->GetContext().SetBit(WixCommandTransactionType::Initial);
    UndoErrorManager().ForgetDeniedChanges();
    SetMode(TYX_UNR_INIT);
    // Observers' failures are reported.
    static_cast<void>(m_observers.SendOpenOrClose(Event::OpenTransaction, 0, m_zeroTransaction->GetContext()));
    GetQORWixTransactionStatic() = GetCurrentTransactionForRecorder;

    if (const auto debugObserver = QORTyxTransactionsStatsMakerAccess::GetUndoRedoDebugObserver()) {
        // The observer table does not own its observers; this reference keeps the debug observer
        // alive until `EndSessionUndo` has emptied the table.
        m_debugObserver = debugObserver;
        // Without its debug observer the engine only goes untraced.
        static_cast<void>(AddObserver(debugObserver.Get(), TyxObserverType::Debug, debugObserver->firstTransactionId));
    }
    return S_OK;
}

HRESULT QOREModelUndoRedoManager::EndSessionUndo()
{
    if (m_mode == TYX_UNR_END)
        return S_FALSE;
    if (MustPurgeUndoRedoLog())
        static_cast<void>(PurgeUndoRedoLog());  // on the way out; the purge reports its own failures

    if (m_zeroTransaction) {
        // `NewTransaction` may have closed it long ago. The answer is then S_FALSE, which the
        // assertion accepts, and the observers do not hear of it twice.
        const HRESULT closed = CloseTransactionAndInformObservers(*m_zeroTransaction);
        QOR_ASSERT_TEXT(SUCCEEDED(closed),
                        "SUCCEEDED(CloseTransactionAndInformObservers(*(m_Zero_transaction.Ref())))");
        m_zeroTransaction->FlushMementos();
    }
    // Must come before the reset, after which nobody is listed to hear it.
    static_cast<void>(m_observers.SendSimple(Event::EndOfSubscription, 0));  // observers' failures are reported
    m_observers.ResetObservers();
    m_debugObserver.Reset();

    m_mode = TYX_UNR_END;
    m_zeroTransaction.Reset();
    m_chain.Clear();
    return S_OK;
}

// An empty answer means go on; a value is what the caller should answer instead. Passing with the
// awaited operation uses up the pending state, so it opens the gate once.
std::optional<HRESULT> QOREModelUndoRedoManager::RefusalAtGate(Pending accepted, TyxUndoRedoErrorId& error)
{
    error = TYXUNDO_NOERROR;
    if (m_mode == TYX_UNR_END)
        return S_FALSE;
    if (m_pending == Pending::Nothing)
        return std::nullopt;
    // With `Undo` pending, a call that accepts `Nothing`, as `NewTransaction` does, ends here and
    // is given the error that is still to be settled.
    if (m_pending != accepted) {
        error = m_lastError;
        return E_INVALIDARG;
    }
    m_lastError = TYXUNDO_NOERROR;
    m_pending = Pending::Nothing;
    return std::nullopt;
}

HRESULT QOREModelUndoRedoManager::CloseTransactionAndInformObservers(Transaction& transaction)
{
    if (transaction.HasFlag(WIXUNDO_T_CLOSEDTRANSACTION))
        return S_FALSE;
    const HRESULT result =
        m_observers.SendOpenOrClose(Event::CloseTransaction, transaction.GetId(), transaction.GetContext());
    // Set even when an observer refused, so that the closing is not announced again.
    transaction.SetFlag(WIXUNDO_T_CLOSEDTRANSACTION);
    return result;
}

std::uint32_t QOREModelUndoRedoManager::NewTransaction(const WixUndoRedoContext& command, TyxUndoRedoErrorId& error)
{
    if (RefusalAtGate(Pending::Nothing, error))
        return kNoTransaction;
    // The purge mode ends the broken state, so that observers are called again from this
    // transaction on.
    if (m_mode == TYX_UNR_PURGE)
        m_observers.SetLogBroken(false);
    if (m_chain.Current() && m_chain.Current()->HasFlag(WIXUNDO_T_UNDONE))
        UndoErrorManager().RaiseError(TyxSessionUndoErrorKind::Consistency, kOpeningError);
    // Lets a developer stop where work goes on over a transaction whose playback failed half way.
    if (varnholt::IsDefined<"AssertionAfterUndoCrash">() && m_chain.Current())
        QOR_ASSERT_TEXT(!m_chain.Current()->HasFlag(WIXUNDO_T_CRASHED), "0");

    // The number is used up even if the opening fails, so ids rise but may have gaps.
    const std::uint32_t id = ++m_transactionCount;
    // Comes before the closing below, so that running out of memory here leaves the chain and the
    // open transaction as they were.
    const QORRef<Transaction> transaction = PrepareTransaction(id, command);
    varnholt::ScopeExit giveBackRoom([&] {
        if (transaction)
            m_chain.GiveBackRoom(*transaction);
    });
    // The zero transaction is the open one until the first command closes it; later it is the
    // chain's current one.
    const bool zeroIsOpen = m_zeroTransaction && !m_zeroTransaction->HasFlag(WIXUNDO_T_CLOSEDTRANSACTION);
    if (Transaction* const open = zeroIsOpen ? m_zeroTransaction.Get() : m_chain.Current()) {
        if (const HRESULT closed = CloseTransactionAndInformObservers(*open); FAILED(closed)) {
            // It answers the failure that it handles.
            // The ids have run out.
            static_cast<void>(ManageErrorAfterFailure(closed, CurrentId(), error));
            return kNoTransaction;
        }
    }
    if (!transaction) {
        ManageError(TYXUNDO_IRREVERSIBLE_OPERATION, TYX_UNR_RESET);
        error = m_lastError;
        static_cast<void>(m_observers.PostUpdateOnError(CurrentId()));  // it reports its own failures
        UndoErrorManager().RaiseError(TyxSessionUndoErrorKind::Consistency, kOpeningError);
        return kNoTransaction;
    }
    const HRESULT opened = OpenTransaction(*transaction, command, error);
    // S_FALSE also keeps the room, since the transaction is in the chain by then.
    if (SUCCEEDED(opened))
        giveBackRoom.Dismiss();
    // With a broken log the transaction is open, yet the caller gets `kNoTransaction`.
    return opened == S_OK ? id : kNoTransaction;
}

/// Everything that a new transaction needs memory for, before anything changes; null when the ids have run out.
QORRef<QOREModelUndoRedoManager::Transaction>
QOREModelUndoRedoManager::PrepareTransaction(std::uint32_t id, const WixUndoRedoContext& command)
{
    Transaction* const previous = m_chain.Current();
    // Ids must rise along the chain. After 4294967295 the counter wraps to 0, which is not above
    // the previous id, so no transaction is made.
    if (previous && id <= previous->GetId())
        return nullptr;
    const auto transaction = QORMakeRef<Transaction>(id, previous);
    transaction->GetContext().Init(command);
    transaction->SetFlag(WIXUNDO_T_OPENED);
    m_chain.MakeRoomFor(*transaction);
    return transaction;
}

/// S_FALSE when the transaction is open but the broken log kept the observers from hearing of it. A transaction whose
/// settling of what waited for it runs out of memory is taken out of the log again, as though it had never opened.
HRESULT QOREModelUndoRedoManager::OpenTransaction(Transaction& transaction, const WixUndoRedoContext& command,
                                                  TyxUndoRedoErrorId& error)
{
    // The observers hear the command's name but not yet its bits. The chain is only touched once they have accepted.
    const HRESULT opened = m_observers.SendOpenOrClose(Event::OpenTransaction, transaction.GetId(),
                                                       WixUndoRedoContext(command.GetCommandName()));
    if (FAILED(opened))
        return ManageErrorAfterFailure(opened, transaction.GetId(), error);

    const TyxUndoRedoMode formerMode = m_mode;
    SetMode(m_stepHandler ? TYX_UNR_DISABLED_BYINHIBITORS : TYX_UNR_RECORD);
    // Done before `Append`, while `Current` still gives the predecessor.
    if (Transaction* const previous = m_chain.Current())
        Trace(*previous, transaction.GetId(), command);

    // `Withdraw` needs this answer to undo exactly what `Append` did.
    const bool setAside = m_chain.Append(transaction);
    try {
        FlushPendingRegistrations();
    } catch (...) {
        m_chain.Withdraw(transaction, setAside);
        // Assigned directly, since `SetMode` would also run the side effects of entering that
        // mode. The exception then goes on to `NewTransaction`, whose scope exit gives back the
        // room.
        m_mode = formerMode;
        throw;
    }
    return opened;
}

/// A trace that memory cannot be found for is skipped, as a dump whose file cannot be opened is.
void QOREModelUndoRedoManager::Trace(const Transaction& previous, std::uint32_t id, const WixUndoRedoContext& command)
{
    try {
        varnholt::UndoTraces::NewTransaction(previous, id, command.GetCommandName().ConvertToChar());
    } catch (const std::bad_alloc&) {
    }
}

QOREModelUndoRedoManager::Transaction* QOREModelUndoRedoManager::GetCurrentTransaction() const
{
    // While special steps hold recording back, the mode from before them decides: RECORD there
    // still gives the chain's current transaction.
    switch (m_mode == TYX_UNR_DISABLED_BYINHIBITORS ? m_modeBeforeSteps : m_mode) {
    case TYX_UNR_INIT:
        return m_zeroTransaction.Get();
    case TYX_UNR_RECORD:
        return m_chain.Current();
    // Reached when the mode before the steps was itself the disabled one.
    case TYX_UNR_DISABLED_BYINHIBITORS:
        return QORTyxVariables::KeepUndoAfterOpen_LA() ? m_chain.Current() : nullptr;
    default:
        return nullptr;
    }
}

std::uint32_t QOREModelUndoRedoManager::CurrentId() const
{
    // 0 is the zero transaction's id, so it also serves when the chain has no current transaction.
    return m_chain.Current() ? m_chain.Current()->GetId() : 0;
}

std::uint32_t QOREModelUndoRedoManager::LastId() const
{
    return m_chain.Last() ? m_chain.Last()->GetId() : 0;
}

bool QOREModelUndoRedoManager::SetMode(TyxUndoRedoMode mode)
{
    // Warns only on entering RESET, not when the mode is set to it again.
    if (mode == TYX_UNR_RESET && m_mode != TYX_UNR_RESET && DeniesUndo(m_handling)) {
        UndoErrorManager().LogSessionUndoMCStack(SessionUndoWarning::ResetDuringStep,
                                                 "UNDO/LOG has been explicitly purge during SSH");
    }
    // Changed before the announcement below, so an observer that asks for the mode during it
    // already sees the new one.
    m_mode = mode;

    switch (mode) {
    case TYX_UNR_RESET: {
        // With nothing pending, the gate lets any operation through again after a reset.
        m_pending = Pending::Nothing;
        const HRESULT announced = m_observers.SendSimple(Event::UndoRedoReset, CurrentId());
        ResetStepCounters(true);
        UndoErrorManager().ClearFiltersOnError();
        m_lastError = TYXUNDO_NOERROR;
        // Handled last, because the lines above clear the error state and would wipe out what the
        // handling of this failure sets.
        if (TyxUndoRedoErrorId ignored; FAILED(announced))
            // It answers the failure that it handles.
            static_cast<void>(ManageErrorAfterFailure(announced, CurrentId(), ignored));
        break;
    }
    case TYX_UNR_LOCKED:
        m_pending = Pending::Nothing;
        break;
    case TYX_UNR_INIT:
        ResetStepCounters(true);
        break;
    case TYX_UNR_RECORD:
        // Unlike INIT and RESET, a new transaction leaves dirty management out of the counter
        // reset.
        ResetStepCounters(false);
        break;
    default:
        break;
    }
    return true;
}
