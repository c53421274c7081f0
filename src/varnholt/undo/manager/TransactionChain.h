#pragma once

#include "varnholt/platform/undo/QORTyxSessionUndoRedoTransaction.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace varnholt {

/// The shape of the undo log; it tells nobody and plays nothing back.
///
/// The main chain is what previous links reach from the last transaction, ids falling. Up to the current transaction
/// all are done, after it all are undone. A set-aside branch is a run of undone transactions that a new one cut off:
/// its bottom still points at the transaction from which it hangs, which does not point back.
class TransactionChain {
public:
    using Transaction = QORTyxSessionUndoRedoTransaction;
    /// Neighbours in the chain, in the order in which an operation takes them.
    using Run = std::vector<QORRef<Transaction>>;

    struct Branch {
        Transaction* top;
        Transaction* bottom;
    };

    Transaction* Current() const { return m_current; }
    Transaction* Last() const { return m_last; }
    /// Whether the log holds no transaction, done, undone or set aside.
    bool IsEmpty() const { return !m_last && m_branches.empty(); }
    void SetCurrent(Transaction* transaction) { m_current = transaction; }
    /// In the order in which they were set aside.
    const std::vector<Branch>& Branches() const { return m_branches; }

    Transaction* Find(std::uint32_t id) const;

    /// From `newest` down to `oldest`, or to the chain's first when that is null. Empty when the walk misses `oldest`.
    static Run WalkDown(Transaction& newest, const Transaction* oldest);
    /// From `oldest` up to `newest`; empty when the walk misses it, and then `ranOff`, when given, tells whether it
    /// ran off the chain rather than passing over `newest`.
    static Run WalkUp(Transaction& oldest, const Transaction& newest, bool* ranOff = nullptr);

    /// Whether a redo may start with that transaction.
    bool FollowsCurrent(const Transaction& transaction) const;

    /// Makes room for the transaction, whose previous is the current one, so that `Append` cannot fail. Until it is
    /// appended or its room given back, only `Find` knows it.
    void MakeRoomFor(Transaction& transaction);
    void GiveBackRoom(Transaction& transaction);
    /// Sets aside what was undone, and makes the transaction current and last; whether it set a branch aside.
    bool Append(Transaction& transaction) noexcept;
    /// Takes the transaction that was appended last out of the log again, and reconnects what it set aside.
    void Withdraw(Transaction& transaction, bool setAside);

    /// Takes a transaction of the main chain, or of a branch that was taken, out of the log.
    void Remove(Transaction& transaction);
    /// The same for a transaction that may be the end of a set-aside branch.
    void RemoveAnywhere(Transaction& transaction);
    /// The transaction's mementos, and the branches that hang from it, go to its previous one; it leaves the log.
    void MergeIntoPrevious(Transaction& transaction);

    /// The transactions of the main chain, newest first; it has neither current nor last transaction afterwards.
    Run TakeMainChain();
    /// Forgets the branch with these ends and gives its transactions, newest first; none when there is no such branch.
    Run TakeBranch(std::uint32_t bottomId, std::uint32_t topId);

    /// When nothing follows the current transaction and the last branch hangs from it, that branch can be redone again.
    void ReconnectSetAsideBranch();

    void Clear();

private:
    bool CanReconnect() const;
    void UpdateSetAsideBranches(Transaction& merged);

    std::unordered_map<std::uint32_t, QORRef<Transaction>> m_byId;
    Transaction* m_current = nullptr;
    Transaction* m_last = nullptr;
    std::vector<Branch> m_branches;
};

}  // namespace varnholt
