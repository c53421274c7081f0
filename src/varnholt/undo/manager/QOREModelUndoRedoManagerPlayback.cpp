/*
 * Replays ranges of recorded transactions backwards for undo and forwards for redo.
 * UndoTransactions and RedoTransactions first check the requested range against the chain, then
 * switch m_mode to TYX_UNR_PLAY and hand the run to Play, which wraps the replay in observer
 * events. The current transaction moves only after Play returns S_OK. A failure on the way breaks
 * the log through BreakLog, except when memory runs out before anything was played: then
 * OutOfMemoryInPlay can put the former mode back.
 */
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORIDocEvents.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/manager/UndoTraces.h"
#include "varnholt/undo/recording/QORTyxSessionUndoContext.h"

#include <new>
#include <utility>

using varnholt::TransactionChain;

namespace {
constexpr int kUndoRunError = 121;
constexpr int kRedoRunError = 122;
}  // namespace

/// What tells an undo from a redo.
struct QOREModelUndoRedoManager::Playback {
    Event before;
    Event played;
    Event after;
    // Lets one loop in Play serve both directions: it points to UndoMementos or RedoMementos.
    HRESULT (Transaction::*play)(QORWixSessionUndoContext&, WixUndoRedoErrorId&);
};

HRESULT QOREModelUndoRedoManager::UndoTransactions(std::uint32_t newest, std::uint32_t oldest,
                                                   TyxUndoRedoErrorId& error)
{
    varnholt::UndoTraces::StartOperation();
    if (const auto refusal = RefusalAtGate(Pending::Undo, error))
        return *refusal;
    // Ids grow from older to newer transactions and 0 is not a valid one, so newest 7 with oldest
    // 5 passes while 5 with 7 is refused.
    if (newest == 0 || newest < oldest)
        return RefuseRange(E_INVALIDARG, error);

    const QORRef<Transaction> current = m_chain.Current();
    Transaction* const end = FindTransaction(oldest);
    // An undo must start at the current transaction. Without a current one, the range is refused
    // here if both ends are known; otherwise it goes on with an empty run and ends in
    // RefuseUnknownId.
    if (current ? newest != current->GetId() : end && FindTransaction(newest))
        return RefuseRange(E_FAIL, error);

    const Run run = current && end ? TransactionChain::WalkDown(*current, end) : Run();
    for (const auto& step : run)
        QOR_ASSERT_TEXT(step == end || !step->HasFlag(WIXUNDO_T_UNDONE),
                        "CheckTrs->HasFlag(WIXUNDO_T_UNDONE) == FALSE");
    // The end of the run is left out of the assertion above because it is tested here, where an
    // end that is already undone gives a refusal.
    if (current && end && (run.empty() || end->HasFlag(WIXUNDO_T_UNDONE)))
        return RefuseRun(kUndoRunError, "(CheckTrs == TrsEnd && CheckTrs->HasFlag(WIXUNDO_T_UNDONE) == FALSE)", error);

    // The former mode is kept for OutOfMemoryInPlay; nothing here restores it after a successful
    // undo, which leaves the manager in TYX_UNR_PLAY.
    const TyxUndoRedoMode formerMode = std::exchange(m_mode, TYX_UNR_PLAY);
    try {
        if (current && FAILED(CloseTransactionAndInformObservers(*current)))
            return ManageErrorAfterFailure(E_FAIL, current->GetId(), error);
        // Only an absent current transaction or an unknown oldest id can leave the run empty at
        // this point, since an empty walk between two known ends was refused above.
        if (run.empty())
            return RefuseUnknownId(error);

        constexpr Playback kUndo{Event::BeforeUndo, Event::UndoTransaction, Event::AfterUndo,
                                 &Transaction::UndoMementos};
        if (const HRESULT played = Play(kUndo, run, error); played != S_OK)
            return played == E_OUTOFMEMORY ? OutOfMemoryInPlay(formerMode, error) : played;
    } catch (const std::bad_alloc&) {
        return OutOfMemoryInPlay(formerMode, error);
    }
    // With transactions 5, 6 and 7, undoing from 7 to 6 makes 5 current. Undoing the first of the
    // chain leaves none.
    m_chain.SetCurrent(end->GetPreviousTransaction());
    varnholt::UndoTraces::EndOperation("TYX::UndoTransactions from:#", newest, oldest);
    return S_OK;
}

HRESULT QOREModelUndoRedoManager::RedoTransactions(std::uint32_t oldest, std::uint32_t newest,
                                                   TyxUndoRedoErrorId& error)
{
    varnholt::UndoTraces::StartOperation();
    if (const auto refusal = RefusalAtGate(Pending::Nothing, error))
        return *refusal;
    if (newest == 0 || newest < oldest)
        return RefuseRange(E_INVALIDARG, error);

    const Transaction* const next = m_chain.Current() ? m_chain.Current()->GetNextTransaction() : nullptr;
    // With 5 current and 6 and 7 undone after it, a redo has to begin at 6.
    if (next && next->GetId() != oldest)
        return RefuseRange(E_FAIL, error);
    Transaction* const start = FindTransaction(oldest);
    Transaction* const end = FindTransaction(newest);
    // Unlike in an undo, unknown ids are refused before the mode changes to TYX_UNR_PLAY.
    if (!start || !end)
        return RefuseUnknownId(error);
    if (!m_chain.FollowsCurrent(*start))
        return RefuseRange(E_FAIL, error);

    const Run run = TransactionChain::WalkUp(*start, *end);
    for (const auto& step : run)
        QOR_ASSERT_TEXT(step == end || step->HasFlag(WIXUNDO_T_UNDONE), "CheckTrs->HasFlag(WIXUNDO_T_UNDONE) == TRUE");
    if (run.empty() || !end->HasFlag(WIXUNDO_T_UNDONE))
        return RefuseRun(kRedoRunError, "(CheckTrs == TrsEnd && CheckTrs->HasFlag(WIXUNDO_T_UNDONE) == TRUE)", error);

    const TyxUndoRedoMode formerMode = std::exchange(m_mode, TYX_UNR_PLAY);
    try {
        constexpr Playback kRedo{Event::BeforeRedo, Event::RedoTransaction, Event::AfterRedo,
                                 &Transaction::RedoMementos};
        if (const HRESULT played = Play(kRedo, run, error); played != S_OK)
            return played == E_OUTOFMEMORY ? OutOfMemoryInPlay(formerMode, error) : played;
    } catch (const std::bad_alloc&) {
        return OutOfMemoryInPlay(formerMode, error);
    }
    m_chain.ReconnectSetAsideBranch();
    m_chain.SetCurrent(end);
    varnholt::UndoTraces::EndOperation("TYX::RedoTransactions from:#", oldest, newest);
    return S_OK;
}

HRESULT QOREModelUndoRedoManager::Play(const Playback& playback, const Run& run, TyxUndoRedoErrorId& error)
{
    // The ids and documents are gathered before the guard below is armed, so running out of memory
    // here does not break the log.
    Ids ids;
    for (const auto& transaction : run)
        ids.AppendElem(transaction->GetId());
    QORTyxSessionUndoContext context;
    ListDocumentsForEvents(context);

    HRESULT result = m_observers.SendPlayback(playback.before, ids, context);
    if (FAILED(result))
        return ManageErrorAfterFailure(result, run.front()->GetId(), error);

    // A memento or an observer that throws leaves the log half played, just as one that fails does.
    varnholt::ScopeExit breakLog([this] { BreakLog(); });
    // While this is set, MayForgetRemoved answers false, so a container removed by the replay does
    // not have its changes purged from the transactions being walked.
    const varnholt::ScopedValue replaying(m_replaying, true);
    for (auto transaction = run.begin(); transaction != run.end() && SUCCEEDED(result); ++transaction) {
        // The two stars go through the iterator and then the reference to reach the transaction,
        // on which the chosen member function is called.
        result = (**transaction.*playback.play)(context, error);
        // A transaction that ran out of memory and says no error is as it was: when it is the first, nothing was
        // played at all. One after others that were played leaves the log half played.
        if (result == E_OUTOFMEMORY && error == TYXUNDO_NOERROR && transaction == run.begin()) {
            breakLog.Dismiss();
            return E_OUTOFMEMORY;
        }
    }
    if (SUCCEEDED(result))
        result = m_observers.SendPlayback(playback.played, ids, context);
    if (SUCCEEDED(result))
        result = m_observers.SendPlayback(playback.after, ids, context);
    if (SUCCEEDED(result)) {
        // The play is done: a client's answer cannot take it back.
        static_cast<void>(context.UpdateContext(playback.after));
        context.ResetContext(playback.after);
    }
    // ManageErrorAfterFailure breaks the log itself, so the guard is dismissed first to keep that
    // from happening twice.
    breakLog.Dismiss();
    return FAILED(result) ? ManageErrorAfterFailure(result, run.back()->GetId(), error) : S_OK;
}

// Relies on m_pending to tell the two cases apart. When an exception leaves Play, the guard there
// has already run BreakLog during unwinding, so m_pending is Deletion by the time the caller's
// handler gets here.
HRESULT QOREModelUndoRedoManager::OutOfMemoryInPlay(TyxUndoRedoMode formerMode, TyxUndoRedoErrorId& error)
{
    // Nothing was played when the log is whole.
    if (m_pending == Pending::Nothing) {
        m_mode = formerMode;
        error = TYXUNDO_NOERROR;
    } else {
        error = m_lastError;
    }
    return E_OUTOFMEMORY;
}

void QOREModelUndoRedoManager::ListDocumentsForEvents(QORTyxSessionUndoContext& context) const
{
    m_documents.ForEach([&](const UndoRedoDocument& record) {
        QORDocument* const document = record.GetDocument();
        // Documents that are still opening or pending, failed to open or were marked removed are
        // not in the ready state, so they take no part in the context's events.
        if (record.state == UndoRedoDocument::TYX_DOC_READY && QORIDocEvents_var(document)
            && IsObservedDocumentType(*document))
            context.GetTable().Insert(document);
    });
}
