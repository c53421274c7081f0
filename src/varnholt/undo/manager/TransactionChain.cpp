/*
 * Keeps the undo log in three structures that must agree: a table by id that holds the references,
 * a linked main chain with its current and last pointers, and a list of set-aside branches known
 * by their two ends. A new transaction first gets its room, then is appended, which may cut undone
 * ones off into a branch; withdrawing it can bring that branch back. The chain pointers and branch
 * ends own nothing, so they are moved off a transaction before its table entry is erased. The
 * walks return runs of references, which keep their transactions alive while these are taken out
 * of the log.
 */
#include "varnholt/undo/manager/TransactionChain.h"

#include "varnholt/platform/errors/Assertions.h"

#include <algorithm>
#include <utility>

namespace varnholt {

TransactionChain::Transaction* TransactionChain::Find(std::uint32_t id) const
{
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second.Get();
}

TransactionChain::Run TransactionChain::WalkDown(Transaction& newest, const Transaction* oldest)
{
    Run run;
    for (Transaction* step = &newest;;) {
        run.emplace_back(step);
        Transaction* const previous = step->GetPreviousTransaction();
        if (step == oldest || (!previous && !oldest))
            return run;
        // Ids fall along the previous links, so `oldest` cannot come any more once they drop below
        // its id. Walking down 9, 7, 4 towards 5 stops at 7, because 4 < 5, and gives an empty
        // run.
        if (!previous || (oldest && previous->GetId() < oldest->GetId()))
            return {};
        // Tested after the return at `oldest`, because the bottom of a set-aside branch points at
        // a transaction that does not point back.
        QOR_ASSERT_TEXT(previous->GetNextTransaction() == step,
                        "CheckTrs->m_previous_transaction->m_next_transaction == CheckTrs");
        step = previous;
    }
}

TransactionChain::Run TransactionChain::WalkUp(Transaction& oldest, const Transaction& newest, bool* ranOff)
{
    Run run;
    for (Transaction* step = &oldest;;) {
        run.emplace_back(step);
        if (step == &newest)
            return run;
        Transaction* const next = step->GetNextTransaction();
        if (!next || next->GetId() > newest.GetId()) {
            // Written on this failing way out alone; a walk that succeeds leaves the caller's
            // value as it was.
            if (ranOff)
                *ranOff = !next;
            return {};
        }
        QOR_ASSERT_TEXT(next->GetPreviousTransaction() == step,
                        "CheckTrs->m_next_transaction->m_previous_transaction == CheckTrs");
        step = next;
    }
}

bool TransactionChain::FollowsCurrent(const Transaction& transaction) const
{
    // Nothing on the main chain is undone, so only the newest branch can follow, if it hangs from
    // the current transaction.
    if (m_last == m_current)
        return CanReconnect() && m_branches.back().bottom == &transaction;
    if (m_current)
        return m_current->GetNextTransaction() == &transaction;
    // The whole main chain is undone, so its first transaction is the one. The bottom of a branch
    // may lack a previous too and has to be ruled out.
    return !transaction.GetPreviousTransaction()
           && std::ranges::find(m_branches, &transaction, &Branch::bottom) == m_branches.end();
}

void TransactionChain::MakeRoomFor(Transaction& transaction)
{
    // `Append` is noexcept and pushes a branch when something is undone, so the list grows here,
    // where a failure leaves the table untouched. A full list of 4 gets room for 9, an empty one
    // for 1.
    if (m_last != m_current && m_branches.size() == m_branches.capacity())
        m_branches.reserve(2 * m_branches.size() + 1);
    m_byId.emplace(transaction.GetId(), &transaction);
}

void TransactionChain::GiveBackRoom(Transaction& transaction)
{
    const auto found = m_byId.find(transaction.GetId());
    // `emplace` leaves an entry with the same id alone, so the one found may belong to another
    // transaction and must then stay.
    if (found != m_byId.end() && found->second == &transaction)
        m_byId.erase(found);
}

bool TransactionChain::Append(Transaction& transaction) noexcept
{
    const bool setAside = m_last != m_current;
    if (setAside) {
        // With 1, 2, 3, 4 on the chain and 2 current, the walk goes from 4 to 3, whose previous is
        // 2, and the branch runs from 3 to 4. `m_last` has to be read before it is overwritten
        // below.
        Transaction* bottom = m_last;
        while (bottom->GetPreviousTransaction() != m_current)
            bottom = bottom->GetPreviousTransaction();
        m_branches.push_back({m_last, bottom});
    }
    if (m_current)
        // The chain only ever links a newer transaction.
        static_cast<void>(m_current->SetNextTransaction(&transaction));
    m_current = m_last = &transaction;
    return setAside;
}

void TransactionChain::Withdraw(Transaction& transaction, bool setAside)
{
    Remove(transaction);
    if (setAside)
        ReconnectSetAsideBranch();
}

void TransactionChain::Remove(Transaction& transaction)
{
    // A branch that hangs from it keeps it alive, and so can never be mistaken for one that hangs from its previous.
    const QORRef<Transaction> keep(&transaction);
    if (m_last == &transaction)
        m_last = transaction.GetPreviousTransaction();
    if (m_current == &transaction)
        m_current = transaction.GetPreviousTransaction();
    transaction.Isolate();
    m_byId.erase(transaction.GetId());
}

void TransactionChain::RemoveAnywhere(Transaction& transaction)
{
    const auto branch = std::ranges::find_if(
        m_branches, [&](const Branch& entry) { return entry.top == &transaction || entry.bottom == &transaction; });
    if (branch != m_branches.end()) {
        // A branch of one transaction goes with it; in a longer one the end moves inwards. A
        // transaction from the middle changes neither end.
        if (branch->top == branch->bottom)
            m_branches.erase(branch);
        else if (branch->bottom == &transaction)
            branch->bottom = transaction.GetNextTransaction();
        else
            branch->top = transaction.GetPreviousTransaction();
    }
    Remove(transaction);
}

void TransactionChain::MergeIntoPrevious(Transaction& transaction)
{
    Transaction* const target = transaction.GetPreviousTransaction();
    QOR_ASSERT_TEXT(target, "TempTarget");
    target->ConcatenateTransactions(transaction);
    // Must come before `Remove`, as it still reads the previous link of the merged transaction.
    UpdateSetAsideBranches(transaction);
    Remove(transaction);
}

void TransactionChain::UpdateSetAsideBranches(Transaction& merged)
{
    for (Branch& branch : m_branches) {
        // If 5 is merged into 3, a branch whose bottom hung from 5 hangs from 3 afterwards.
        // Several branches may hang from the same transaction, so the loop goes through them all.
        if (branch.bottom->GetPreviousTransaction() == &merged)
            branch.bottom->SetPreviousTransaction(merged.GetPreviousTransaction());
        if (branch.top == &merged)
            branch.top = merged.GetPreviousTransaction();
    }
}

TransactionChain::Run TransactionChain::TakeMainChain()
{
    // The table keeps its entries, so the transactions can still be found by id until they are
    // removed.
    m_current = nullptr;
    Transaction* const last = std::exchange(m_last, nullptr);
    return last ? WalkDown(*last, nullptr) : Run();
}

TransactionChain::Run TransactionChain::TakeBranch(std::uint32_t bottomId, std::uint32_t topId)
{
    for (auto branch = m_branches.end(); branch != m_branches.begin();) {
        --branch;
        if (branch->top->GetId() == topId && branch->bottom->GetId() == bottomId) {
            Run run = WalkDown(*branch->top, branch->bottom);
            m_branches.erase(branch);
            return run;
        }
    }
    return {};
}

bool TransactionChain::CanReconnect() const
{
    // A null current matches a bottom without a previous, so a branch cut off when everything was
    // undone can return too.
    return m_last == m_current && !m_branches.empty()
           && m_branches.back().bottom->GetPreviousTransaction() == m_current;
}

void TransactionChain::ReconnectSetAsideBranch()
{
    if (!CanReconnect())
        return;
    if (m_current)
        // The chain only ever links a newer transaction.
        static_cast<void>(m_current->SetNextTransaction(m_branches.back().bottom));
    // Current stays where it is: the reconnected transactions are still undone and so lie after
    // it.
    m_last = m_branches.back().top;
    m_branches.pop_back();
}

void TransactionChain::Clear()
{
    m_current = m_last = nullptr;
    m_branches.clear();
    // The mementos die with the table already empty: their destructors may call back.
    const auto transactions = std::exchange(m_byId, {});
}

}  // namespace varnholt
