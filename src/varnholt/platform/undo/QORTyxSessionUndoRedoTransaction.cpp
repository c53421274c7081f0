#include "varnholt/platform/undo/QORTyxSessionUndoRedoTransaction.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

void Bury(QORTyxSessionUndoRedoTransaction::Mementos mementos)
{
    for (; !mementos.empty(); mementos.pop_back())
        mementos.back()->InvokeChangeComponentState(QORComponentState::Live, QORComponentState::Dead);
}

[[nodiscard]] HRESULT Play(QORWixUndoRedoMemento& memento, bool undo, QORWixSessionUndoContext& context)
{
    WixUndoRedoErrorId error = WIXUNDO_NOERROR;
    QOR_RETURN_IF_FAILED(memento.SwapData(undo, context, error));
    HRESULT result = E_FAIL;
    try {
        result = undo ? memento.Undo(context, error) : memento.Redo(context, error);
    } catch (...) {
        // A memento that throws changed nothing of what it records: the data that it swapped go back, as a second
        // swap gives them.
        static_cast<void>(memento.SwapData(undo, context, error));
        throw;
    }
    if (FAILED(result) && result != E_NOTIMPL)
        return result;

    // An override need not keep the flag itself.
    if (undo && !memento.IsUndone())
        memento.SetUndone();
    else if (!undo && memento.IsUndone())
        memento.UnsetUndone();
    return S_OK;
}

/// Plays the mementos from `first` on. When memory runs out in a memento that then changed nothing of what it records,
/// the ones played before it are played the other way, and `whole` tells that the transaction is as before the call,
/// which answers E_OUTOFMEMORY. A failure that a memento answers, memory that runs out in one that may have changed a
/// part, or a failure of one of those played back, leaves it half played.
template <class Mementos>
[[nodiscard]] HRESULT PlayAll(Mementos first, Mementos last, bool undo, QORWixSessionUndoContext& context, bool& whole)
{
    whole = false;
    for (Mementos memento = first; memento != last; ++memento) {
        HRESULT result = E_FAIL;
        try {
            result = Play(**memento, undo, context);
        } catch (const std::bad_alloc&) {
            if (!(*memento)->ChangesNothingWhenMemoryRunsOut())
                return E_OUTOFMEMORY;
            try {
                while (memento != first) {
                    if (FAILED(Play(**--memento, !undo, context)))
                        return E_FAIL;
                }
            } catch (const std::bad_alloc&) {
                return E_FAIL;
            }
            whole = true;
            return E_OUTOFMEMORY;
        }
        if (FAILED(result))
            return result;
    }
    return S_OK;
}

}  // namespace

QORTyxSessionUndoRedoTransaction::QORTyxSessionUndoRedoTransaction(std::uint32_t id, Transaction* previous)
    : m_id(id)
    , m_previous(previous)
{
}

QORTyxSessionUndoRedoTransaction::~QORTyxSessionUndoRedoTransaction()
{
    FlushMementos();
    if (m_previous && m_previous->m_next == this)
        m_previous->m_next = nullptr;

    // Releasing the previous transaction from here would recurse down a chain of any length. So a destructor that runs
    // inside this loop only hands its own previous one over.
    static thread_local QORRef<Transaction>* handOver = nullptr;
    if (handOver && !*handOver) {
        *handOver = std::move(m_previous);
        return;
    }
    QORRef<Transaction> pending = std::move(m_previous);
    QORRef<Transaction>* const outer = std::exchange(handOver, &pending);
    while (pending)
        pending.Detach()->Release();
    handOver = outer;
}

void QORTyxSessionUndoRedoTransaction::SetPreviousTransaction(Transaction* previous)
{
    m_previous = QORRef<Transaction>(previous);
}

HRESULT QORTyxSessionUndoRedoTransaction::SetNextTransaction(Transaction* next)
{
    if (next && next->m_id <= m_id)
        return E_INVALIDARG;
    m_next = next;
    return S_OK;
}

void QORTyxSessionUndoRedoTransaction::Isolate()
{
    const QORRef<Transaction> self(this);
    const QORRef<Transaction> previous = std::move(m_previous);
    Transaction* const next = std::exchange(m_next, nullptr);
    if (previous && previous->m_next == this)
        previous->m_next = next;
    if (next)
        next->m_previous = previous;
}

bool QORTyxSessionUndoRedoTransaction::FullTransaction(WixTransactionStatus status) const
{
    if (status != WIXUNDO_T_SPECIALSTEP)
        return !m_mementos.empty();
    return std::ranges::any_of(m_mementos, [](const auto& memento) { return memento->m_recordedInSpecialStep; });
}

QORTyxMementoId QORTyxSessionUndoRedoTransaction::AppendMemento(QORWixUndoRedoMemento& memento, bool inSpecialStep)
{
    memento.m_id = {m_id, ++m_recordCount};
    memento.m_recordedInSpecialStep = inSpecialStep;
    m_mementos.emplace_back(&memento);
    return memento.m_id;
}

void QORTyxSessionUndoRedoTransaction::ConcatenateTransactions(Transaction& other)
{
    m_mementos.splice(m_mementos.end(), other.m_mementos);
    SetFlag(WIXUNDO_T_CONCATENATED);
}

void QORTyxSessionUndoRedoTransaction::FlushMementos()
{
    Bury(std::exchange(m_mementos, {}));
}

void QORTyxSessionUndoRedoTransaction::FlushMatchingMementos(std::uintptr_t ownerKey)
{
    Mementos matching;
    for (auto next = m_mementos.begin(); next != m_mementos.end();) {
        const auto memento = next++;
        if ((*memento)->GetOwnerKey() == ownerKey)
            matching.splice(matching.end(), m_mementos, memento);
    }
    Bury(std::move(matching));
}

HRESULT QORTyxSessionUndoRedoTransaction::UndoMementos(QORWixSessionUndoContext& context, WixUndoRedoErrorId& error)
{
    bool whole = false;
    const HRESULT result = PlayAll(m_mementos.rbegin(), m_mementos.rend(), true, context, whole);
    return Played(result, whole, true, error);
}

HRESULT QORTyxSessionUndoRedoTransaction::RedoMementos(QORWixSessionUndoContext& context, WixUndoRedoErrorId& error)
{
    bool whole = false;
    const HRESULT result = PlayAll(m_mementos.begin(), m_mementos.end(), false, context, whole);
    return Played(result, whole, false, error);
}

HRESULT QORTyxSessionUndoRedoTransaction::Played(HRESULT result, bool whole, bool undo, WixUndoRedoErrorId& error)
{
    const WixUndoRedoErrorId failure = undo ? TYXUNDO_UNDO_MEMENTO_ERROR : TYXUNDO_REDO_MEMENTO_ERROR;
    error = result == S_OK || whole ? WIXUNDO_NOERROR : failure;
    if (whole)
        return result;
    if (FAILED(result)) {
        m_context.SetBit(WIXUNDO_T_CRASHED);
        return result;
    }
    if (undo)
        m_context.SetBit(WIXUNDO_T_UNDONE);
    else
        m_context.UnsetBit(WIXUNDO_T_UNDONE);
    return S_OK;
}
