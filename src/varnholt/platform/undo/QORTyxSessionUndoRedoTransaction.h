#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/undo/QORWixUndoRedoMemento.h"
#include "varnholt/platform/undo/WixUndoRedoContext.h"

#include <cstdint>
#include <list>

/// What one command changed: its mementos, its status bits and its place in a chain. A transaction keeps its previous
/// one alive, not its next.
class QORTyxSessionUndoRedoTransaction : public QORQuvSharable {
public:
    using Transaction = QORTyxSessionUndoRedoTransaction;
    using Mementos = std::list<QORRef<QORWixUndoRedoMemento>>;

    /// The previous transaction is not told: see `SetNextTransaction`.
    QORTyxSessionUndoRedoTransaction(std::uint32_t id, Transaction* previous);
    QORTyxSessionUndoRedoTransaction(const Transaction&) = delete;
    ~QORTyxSessionUndoRedoTransaction() override;

    std::uint32_t GetId() const { return m_id; }

    Transaction* GetPreviousTransaction() const { return m_previous.Get(); }
    Transaction* GetNextTransaction() const { return m_next; }
    void SetPreviousTransaction(Transaction* previous);
    /// E_INVALIDARG unless the next one is null or has a greater id.
    [[nodiscard]] HRESULT SetNextTransaction(Transaction* next);
    /// Leaves the chain, whose neighbours are joined.
    void Isolate();

    WixUndoRedoContext& GetContext() { return m_context; }
    bool HasFlag(WixTransactionStatus status) const { return m_context.BitValuated(status); }
    bool SetFlag(WixTransactionStatus status) { return m_context.SetBit(status); }

    /// The mementos in record order.
    const Mementos& GetStack() const { return m_mementos; }
    /// Whether there is any memento, or with `WIXUNDO_T_SPECIALSTEP` one that was recorded in a special step.
    bool FullTransaction(WixTransactionStatus status = WIXUNDO_T_NOSTATUS) const;

    /// Numbers the memento and keeps a reference on it.
    QORTyxMementoId AppendMemento(QORWixUndoRedoMemento& memento, bool inSpecialStep);

    /// The other's mementos move behind this one's, in constant time.
    void ConcatenateTransactions(Transaction& other);

    void FlushMementos();
    void FlushMatchingMementos(std::uintptr_t ownerKey);

    /// Newest first, then sets `WIXUNDO_T_UNDONE`. Stops at the first memento that fails, and marks the transaction
    /// `WIXUNDO_T_CRASHED`; but when memory runs out in a memento that changes nothing then
    /// (`ChangesNothingWhenMemoryRunsOut`), those played before it are played back, and E_OUTOFMEMORY with no error
    /// says that the transaction is as it was.
    [[nodiscard]] HRESULT UndoMementos(QORWixSessionUndoContext& context, WixUndoRedoErrorId& error);
    /// Oldest first, then clears it; a failure, or memory that runs out, is answered as undo does.
    [[nodiscard]] HRESULT RedoMementos(QORWixSessionUndoContext& context, WixUndoRedoErrorId& error);

private:
    /// Marks the transaction after its mementos were undone or redone with that result, `whole` when it is as it was.
    [[nodiscard]] HRESULT Played(HRESULT result, bool whole, bool undo, WixUndoRedoErrorId& error);

    std::uint32_t m_id;
    std::uint32_t m_recordCount = 0;
    QORRef<Transaction> m_previous;
    Transaction* m_next = nullptr;
    WixUndoRedoContext m_context;
    Mementos m_mementos;
};
