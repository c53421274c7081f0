/*
 * Plays the input as calls on an undo/redo manager and checks its chain after each call. Three
 * bytes give an operation letter and two ids, which Call turns into one manager call; CheckChain
 * then compares flags, lookups and branches. The manager is local to the entry function, so no
 * input sees the transactions of another.
 */
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/recording/QORTyxUndoRedoMemento.h"

#include <algorithm>
#include <cstdint>

// Any sequence of calls with any ids, three bytes a call, must leave the chain sound.

namespace {

using Transaction = QORTyxSessionUndoRedoTransaction;
using varnholt::TransactionChain;

// Walks from the last transaction down. Those above the current one must be flagged undone, and
// the current one and those below it must not: with 1, 2, 3 and current 2, only 3 is undone. Each
// must also be what Find returns for its id.
void CheckChain(const TransactionChain& chain)
{
    bool undone = true;
    for (const auto& step :
         chain.Last() ? TransactionChain::WalkDown(*chain.Last(), nullptr) : TransactionChain::Run()) {
        undone = undone && step != chain.Current();
        QOR_ASSERT(step->HasFlag(WIXUNDO_T_UNDONE) == undone && step == chain.Find(step->GetId()));
    }
    // Still true here means that the walk never met the current transaction, which is right only
    // if there is none, as in an empty chain.
    QOR_ASSERT(undone == !chain.Current());
    for (const TransactionChain::Branch& branch : chain.Branches())
        QOR_ASSERT(!TransactionChain::WalkDown(*branch.top, branch.bottom).empty());
}

/// Deleting or merging done and undone transactions together breaks the caller's contract.
bool MixesDoneAndUndone(const TransactionChain& chain, std::uint32_t from, std::uint32_t to)
{
    // An id that is not found counts as no mix, so the manager still gets calls with unknown ids.
    const Transaction* const first = chain.Find(from);
    const Transaction* const second = chain.Find(to);
    return first && second && first->HasFlag(WIXUNDO_T_UNDONE) != second->HasFlag(WIXUNDO_T_UNDONE);
}

/// Any answer will do: only a crash is a finding.
void Call(QOREModelUndoRedoManager& manager, char operation, std::uint32_t from, std::uint32_t to)
{
    TyxUndoRedoErrorId error;
    const bool mixes = MixesDoneAndUndone(manager.GetChain(), from, to);
    // A 'd' or 'c' that mixes falls through to the last branch, like any unlisted letter, and
    // opens a new transaction instead.
    if (operation == 'u')
        static_cast<void>(manager.UndoTransactions(from, to, error));
    else if (operation == 'r')
        static_cast<void>(manager.RedoTransactions(from, to, error));
    else if (operation == 'd' && !mixes)
        static_cast<void>(manager.DeleteTransactions(from, to, error));
    else if (operation == 'c' && !mixes)
        static_cast<void>(manager.ConcatenateTransactions(from, to, error));
    else if (operation == 'p')
        static_cast<void>(manager.PurgeUndoRedoLog());
    else if (operation == 'e')
        manager.IsTransactionEmpty(from);
    else if (Transaction* const opened = manager.FindTransaction(manager.NewTransaction({}, error)))
        opened->AppendMemento(*QORMakeRef<QORTyxUndoRedoMemento>(TYX_MODIFYING), false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kLongest = 600;
    const varnholt::LogListener silence([](const varnholt::LogRecord&) {});
    QOREModelUndoRedoManager manager;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(manager.StartSessionUndo());
    // At most 200 calls are made, and one or two leftover bytes are ignored.
    for (std::size_t at = 0; at + 3 <= std::min(size, kLongest); at += 3) {
        // The remainder keeps ids within 0 to 15, so they often name existing transactions: bytes
        // 17 and 2 become ids 1 and 2.
        Call(manager, static_cast<char>(data[at]), data[at + 1] % 16, data[at + 2] % 16);
        CheckChain(manager.GetChain());
    }
    static_cast<void>(manager.EndSessionUndo());
    return 0;
}
