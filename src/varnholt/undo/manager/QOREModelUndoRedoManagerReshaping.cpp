/*
 * Merges a run of transactions into its oldest one, deletes a range of them, and purges the log as
 * a whole or for one container. Merging and deleting first pass a gate, then look the ids up in
 * m_chain, change m_mode while they work and tell m_observers which ids are gone.
 * DeleteTransactions hands its range to one of three helpers, which share a Deletion record
 * holding the mode to go back to. Deletions and whole purges close a transaction before they flush
 * its mementos. Purge steps are asserted, where the other operations return a failure through
 * ManageErrorAfterFailure.
 */
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/manager/UndoTraces.h"

#include <algorithm>

using varnholt::TransactionChain;

namespace {

constexpr int kDeleteRunError = 123;
constexpr int kConcatenateRunError = 124;

/// Whether a purge announces each transaction as a deletion of its own.
bool PurgesOneByOne()
{
    // The switch turns this off: once it is defined, PurgeRun only collects the ids, which then go
    // out in one SendDelete without the before and after brackets.
    return !varnholt::IsDefined<"NO_FIX_PURGEUNDOREDOLOG">();
}

void RequirePurgeStep(HRESULT hrcontrol)
{
    // The failure stops here as an assertion and is not handed back, so the purge loops have no
    // error path of their own.
    QOR_ASSERT(SUCCEEDED(hrcontrol));
}

}  // namespace

HRESULT QOREModelUndoRedoManager::ConcatenateTransactions(std::uint32_t from, std::uint32_t to,
                                                          TyxUndoRedoErrorId& error)
{
    varnholt::UndoTraces::StartOperation();
    if (const auto refusal = RefusalAtGate(Pending::Nothing, error))
        return *refusal;
    // The ids may come in either order, so only 0 is refused here; the smaller one becomes the
    // oldest below.
    if (from == 0 || to == 0)
        return RefuseRange(E_INVALIDARG, error);

    Transaction* const oldest = FindTransaction(std::min(from, to));
    Transaction* const newest = FindTransaction(std::max(from, to));
    if (!oldest || !newest)
        return RefuseUnknownId(error);
    // A single transaction has nothing to merge, so the mode stays as it is and no observer is
    // told.
    if (oldest == newest)
        return S_OK;

    bool ranOff = false;
    const Run run = TransactionChain::WalkUp(*oldest, *newest, &ranOff);
    if (run.empty())
        return RefuseRun(kConcatenateRunError, ranOff ? "(CheckTrs)" : "(CheckTrs == TrsStart)", error);
    const bool undone = oldest->HasFlag(WIXUNDO_T_UNDONE);
    // The newest transaction is left out of this assertion because a mismatch there is answered
    // with an error just below.
    for (const auto& step : run) {
        QOR_ASSERT_TEXT(step == newest || step->HasFlag(WIXUNDO_T_UNDONE) == undone,
                        "CheckTrs->HasFlag(WIXUNDO_T_UNDONE) == UndoRedoStatus");
    }
    if (newest->HasFlag(WIXUNDO_T_UNDONE) != undone)
        return RefuseRun(kConcatenateRunError, "(CheckTrs->HasFlag(WIXUNDO_T_UNDONE) == UndoRedoStatus)", error);

    // The mode stays TYX_UNR_CONCATENATE while the merge and the observers run. Only the
    // successful path puts keptMode back, through LockOrRestore.
    const TyxUndoRedoMode keptMode = std::exchange(m_mode, TYX_UNR_CONCATENATE);
    Ids merged;
    HRESULT result = Merge(run, merged);
    // Observers hear that the ids went into the oldest transaction before they hear that those ids
    // are gone. Merging 3 to 5 sends the concatenation of 3 with 5 and 4, then the deletion of 5
    // and 4.
    if (SUCCEEDED(result))
        result = m_observers.SendConcatenate(oldest->GetId(), merged);
    if (SUCCEEDED(result))
        result = m_observers.SendDelete(merged);
    if (FAILED(result))
        return ManageErrorAfterFailure(result, CurrentId(), error);

    LockOrRestore(keptMode);
    varnholt::UndoTraces::EndOperation("TYX::ConcatenateTransactions from:#", from, to);
    return result;
}

HRESULT QOREModelUndoRedoManager::Merge(const Run& run, Ids& merged)
{
    // Works from the newest down, so that each transaction already holds what came after it when
    // its own turn comes: 5 goes into 4, then 4 into 3. Index 0 is the one that stays. The run
    // must not be empty, or size() - 1 would wrap around.
    for (std::size_t i = run.size() - 1; i > 0; --i) {
        Transaction& transaction = *run[i];
        // Read before the merge, because the question is which transaction was current while this
        // one was still in its place.
        const bool wasCurrent = &transaction == m_chain.Current();
        merged.AppendElem(transaction.GetId());
        m_chain.MergeIntoPrevious(transaction);
        // The result is held until the set-aside branch has been reconnected, so that step also
        // happens when closing fails.
        const HRESULT closed = wasCurrent ? CloseTransactionAndInformObservers(transaction) : S_OK;
        m_chain.ReconnectSetAsideBranch();
        QOR_RETURN_IF_FAILED(closed);
    }
    return S_OK;
}

void QOREModelUndoRedoManager::LockOrRestore(TyxUndoRedoMode keptMode)
{
    // A closed current transaction can take no more recording, so the log is locked instead of
    // returning to the mode from before the operation.
    if (m_chain.Current() && m_chain.Current()->HasFlag(WIXUNDO_T_CLOSEDTRANSACTION))
        SetMode(TYX_UNR_LOCKED);
    else
        m_mode = keptMode;
}

/// One call of `DeleteTransactions`.
struct QOREModelUndoRedoManager::Deletion {
    std::uint32_t oldest;
    std::uint32_t newest;
    // Taken before m_mode becomes TYX_UNR_DELETE, so that a successful deletion can go back to it.
    TyxUndoRedoMode keptMode;
    // Refers to the caller's variable, so a Deletion must not outlive the call that made it.
    TyxUndoRedoErrorId& error;
};

HRESULT QOREModelUndoRedoManager::DeleteTransactions(std::uint32_t oldest, std::uint32_t newest,
                                                     TyxUndoRedoErrorId& error)
{
    varnholt::UndoTraces::StartOperation();
    if (const auto refusal = RefusalAtGate(Pending::Deletion, error))
        return *refusal;
    // Unlike in ConcatenateTransactions the order counts here: 3 to 5 is accepted, 5 to 3 is
    // refused.
    if (oldest == 0 || newest < oldest) {
        // In this mode even a refused range clears the mark of a broken log.
        if (m_mode == TYX_UNR_INIT)
            m_observers.SetLogBroken(false);
        return RefuseRange(E_INVALIDARG, error);
    }

    Deletion deletion{oldest, newest, m_mode, error};
    // An observer that fails here stops the deletion before the chain has been changed.
    if (const HRESULT announced = m_observers.SendDeleteBracket(Event::BeforeDelete, oldest, newest); FAILED(announced))
        return ManageErrorAfterFailure(announced, LastId(), error);

    // The end of the chain is tested first, so it also takes a single last transaction. With 9 as
    // the last id, 7 to 9 and 9 to 9 go to DeleteEndOfChain, 4 to 4 to DeleteOne, and 4 to 6 must
    // be a set-aside branch.
    if (newest == LastId())
        return DeleteEndOfChain(deletion);
    return oldest == newest ? DeleteOne(deletion) : DeleteBranch(deletion);
}

HRESULT QOREModelUndoRedoManager::DeleteEndOfChain(Deletion& deletion)
{
    Transaction* const start = FindTransaction(deletion.oldest);
    if (!start)
        return RefuseUnknownId(deletion.error);

    Transaction& last = *m_chain.Last();
    const bool undone = last.HasFlag(WIXUNDO_T_UNDONE);
    bool ranOff = false;
    // The state of the last transaction decides the direction: an undone end is walked from start
    // up to last, a done one from last down to start.
    const Run run = undone ? TransactionChain::WalkUp(*start, last, &ranOff) : TransactionChain::WalkDown(last, start);
    if (run.empty()) {
        const char* const complaint = !undone  ? "(CheckTrs == TrsStart)"
                                      : ranOff ? "(CheckTrs)"
                                               : "(CheckTrs == TrsEnd && CheckTrs->HasFlag(WIXUNDO_T_UNDONE) == TRUE)";
        return RefuseRun(kDeleteRunError, complaint, deletion.error);
    }

    // A playback that failed half way leaves a mixed run, and deleting it is the only way on.
    const bool uniform = m_observers.IsLogBroken() || std::ranges::all_of(run, [&](const auto& step) {
                             return step->HasFlag(WIXUNDO_T_UNDONE) == undone;
                         });
    QOR_ASSERT_TEXT(uniform || undone, "CheckTrs->HasFlag(WIXUNDO_T_UNDONE) == FALSE");
    QOR_ASSERT_TEXT(uniform, "CheckTrs->HasFlag(WIXUNDO_T_UNDONE) == TRUE");

    m_mode = TYX_UNR_DELETE;
    // Only a deletion of done transactions asks for the set-aside branch to be reconnected at the
    // new end of the chain.
    const HRESULT result = Discard(run, !undone);
    if (FAILED(result))
        return ManageErrorAfterFailure(result, undone ? CurrentId() : LastId(), deletion.error);
    return FinishDeletion(deletion);
}

HRESULT QOREModelUndoRedoManager::DeleteBranch(Deletion& deletion)
{
    // The two ids must be the ends of one set-aside branch. When there is no such branch and the
    // log is marked as broken, the whole log is purged instead of refusing the call.
    const Run run = m_chain.TakeBranch(deletion.oldest, deletion.newest);
    if (run.empty()) {
        if (!m_observers.IsLogBroken())
            return RefuseUnknownId(deletion.error);
        static_cast<void>(PurgeUndoRedoLog());  // the purge reports its own failures
        // Set after the purge, whose scoped mode ends when it returns.
        m_mode = TYX_UNR_PURGE;
        // What is left belongs to no branch any more.
        static_cast<void>(AnnounceEndOfDeletion(deletion));  // it handles its own failure
        return S_OK;
    }

    m_mode = TYX_UNR_DELETE;
    if (const HRESULT result = Discard(run, false); FAILED(result)) {
        // Discard stops at the first transaction that cannot be closed. The branch has already
        // been taken out, so the rest of it is removed too before the error is handled.
        for (const auto& transaction : run)
            m_chain.Remove(*transaction);
        return ManageErrorAfterFailure(result, CurrentId(), deletion.error);
    }

    // With the last set-aside branch gone, the log no longer counts as broken.
    if (m_chain.Branches().empty())
        m_observers.SetLogBroken(false);
    m_mode = deletion.keptMode;
    return AnnounceEndOfDeletion(deletion);
}

HRESULT QOREModelUndoRedoManager::DeleteOne(Deletion& deletion)
{
    // The counted reference keeps the transaction alive after RemoveAnywhere, since its mementos
    // are flushed only then.
    const QORRef<Transaction> transaction = FindTransaction(deletion.oldest);
    if (!transaction)
        return RefuseUnknownId(deletion.error);

    // A special step that holds mementos is undone before it is deleted, because flushing them
    // below leaves nothing to undo it with.
    if (transaction->FullTransaction() && transaction->HasFlag(WIXUNDO_T_SPECIALSTEP)) {
        QOR_ASSERT_TEXT(!transaction->HasFlag(WIXUNDO_T_UNDONE) && !transaction->HasFlag(WIXUNDO_T_CONCATENATED),
                        "ProcessTrs_sr->HasFlag(WIXUNDO_T_UNDONE) == FALSE && "
                        "ProcessTrs_sr->HasFlag(WIXUNDO_T_CONCATENATED) == FALSE");
        TyxUndoRedoErrorId errorId;
        // The error id says it, asserted below.
        static_cast<void>(UndoTransactions(deletion.oldest, deletion.oldest, errorId));
        QOR_ASSERT(errorId == WIXUNDO_NOERROR);
    }

    // Set only now, so that the undo above does not run in delete mode.
    m_mode = TYX_UNR_DELETE;
    HRESULT result = CloseTransactionAndInformObservers(*transaction);
    if (SUCCEEDED(result)) {
        m_chain.RemoveAnywhere(*transaction);
        transaction->FlushMementos();
        result = m_observers.SendDelete({deletion.oldest});
    }
    return FAILED(result) ? ManageErrorAfterFailure(result, CurrentId(), deletion.error) : FinishDeletion(deletion);
}

/// Deletes the run up to the first transaction that cannot be closed, then tells the observers.
HRESULT QOREModelUndoRedoManager::Discard(const Run& run, bool reconnect)
{
    Ids discarded;
    for (const auto& transaction : run) {
        QOR_RETURN_IF_FAILED(CloseTransactionAndInformObservers(*transaction));
        transaction->FlushMementos();
        discarded.AppendElem(transaction->GetId());
        m_chain.Remove(*transaction);
    }
    // Waits until the whole run is out of the chain.
    if (reconnect)
        m_chain.ReconnectSetAsideBranch();
    return m_observers.SendDelete(discarded);
}

HRESULT QOREModelUndoRedoManager::FinishDeletion(Deletion& deletion)
{
    // With no current transaction left, as after deleting 1 to 3 from a log of three done ones,
    // the log starts afresh: the broken mark goes and the mode becomes TYX_UNR_RESET.
    if (m_chain.Current()) {
        LockOrRestore(deletion.keptMode);
    } else {
        m_observers.SetLogBroken(false);
        SetMode(TYX_UNR_RESET);
    }
    return AnnounceEndOfDeletion(deletion);
}

HRESULT QOREModelUndoRedoManager::AnnounceEndOfDeletion(Deletion& deletion)
{
    varnholt::UndoTraces::EndOperation("TYX::DeleteTransactions from:#", deletion.oldest, deletion.newest);
    // The deletion is complete by now; a failing observer changes the answer but brings no
    // transaction back.
    const HRESULT result = m_observers.SendDeleteBracket(Event::AfterDelete, deletion.oldest, deletion.newest);
    return FAILED(result) ? ManageErrorAfterFailure(result, LastId(), deletion.error) : result;
}

HRESULT QOREModelUndoRedoManager::PurgeUndoRedoLog(QORBaseUnknown* container)
{
    const varnholt::ScopedValue mode(m_mode, container ? TYX_UNR_SELECTIVEPURGE : TYX_UNR_PURGE);
    // A purge for one container drops only its mementos. The transactions keep their ids and
    // places, and no observer is told.
    if (container) {
        PurgeContainer(*container);
        return S_OK;
    }

    Ids unannounced;
    PurgeRun(m_chain.TakeMainChain(), unannounced);
    if (!PurgesOneByOne())
        RequirePurgeStep(m_observers.SendDelete(unannounced));
    PurgeSetAsideBranches();

    // Sent once both the main chain and the branches are gone. Its result is the only one the
    // caller gets.
    const HRESULT result = m_observers.SendSimple(Event::UndoRedoReset, 0);
    RequirePurgeStep(result);
    return result;
}

void QOREModelUndoRedoManager::PurgeContainer(QORBaseUnknown& container)
{
    const std::uintptr_t key = QORWixUndoRedoMemento::OwnerKeyOf(container.GetImpl());
    QOR_ASSERT_TEXT(key != 0, "!iWorkingContainer || search");

    // All the runs are gathered before the first memento is flushed, so no walk over the chain or
    // its branches is under way at that point.
    std::vector<Run> runs;
    if (m_chain.Last())
        runs.push_back(TransactionChain::WalkDown(*m_chain.Last(), nullptr));
    for (auto branch = m_chain.Branches().rbegin(); branch != m_chain.Branches().rend(); ++branch)
        runs.push_back(TransactionChain::WalkDown(*branch->top, branch->bottom));

    for (const Run& run : runs) {
        for (const auto& transaction : run)
            transaction->FlushMatchingMementos(key);
    }
}

void QOREModelUndoRedoManager::PurgeRun(const Run& run, Ids& unannounced)
{
    for (const auto& transaction : run) {
        const std::uint32_t id = transaction->GetId();
        // Transaction 7 is announced as BeforeDelete 7 to 7, the deletion of 7, then AfterDelete 7
        // to 7, with the removal between the first two.
        if (PurgesOneByOne())
            RequirePurgeStep(m_observers.SendDeleteBracket(Event::BeforeDelete, id, id));
        RequirePurgeStep(CloseTransactionAndInformObservers(*transaction));
        transaction->FlushMementos();
        m_chain.Remove(*transaction);
        if (PurgesOneByOne()) {
            RequirePurgeStep(m_observers.SendDelete({id}));
            RequirePurgeStep(m_observers.SendDeleteBracket(Event::AfterDelete, id, id));
        } else {
            unannounced.AppendElem(id);
        }
    }
}

void QOREModelUndoRedoManager::PurgeSetAsideBranches()
{
    Ids unannounced;
    while (!m_chain.Branches().empty()) {
        // A copy, because TakeBranch takes the entry out of the list that back() refers to. The
        // loop ends only because each pass removes a branch.
        const TransactionChain::Branch branch = m_chain.Branches().back();
        PurgeRun(m_chain.TakeBranch(branch.bottom->GetId(), branch.top->GetId()), unannounced);
    }
    if (unannounced.Size() != 0)
        RequirePurgeStep(m_observers.SendDelete(unannounced));
}

bool QOREModelUndoRedoManager::IsTransactionEmpty(std::uint32_t id)
{
    if (m_mode == TYX_UNR_END)
        return true;

    // Starts with the id asked about, so observers can be asked about it even when the chain has
    // no such transaction.
    Ids ids{id};
    for (const Transaction* step = FindTransaction(id); step; step = step->GetNextTransaction()) {
        if (step->FullTransaction())
            return false;
        if (step->GetId() != id)
            ids.AppendElem(step->GetId());
    }

    const bool asksObservers = varnholt::IsDefined<"CHECK_OBSERVER_EMPTY">();
    // With the switch defined, a broken log counts as not empty, whatever the observers hold.
    return !asksObservers || (!m_observers.IsLogBroken() && !m_observers.AnyHoldsContent(ids));
}
