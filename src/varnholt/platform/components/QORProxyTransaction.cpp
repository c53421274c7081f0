/*
 * Keeps the running transactions in one process-wide list and runs the work deferred to one when
 * it is committed. Starting appends to the list and hands out a plain pointer, which is good until
 * EndTransaction removes the entry. Queries go from the innermost transaction outwards. Deferred
 * work is executed while its transaction is still in the list, so it can still be found by its
 * purpose.
 */
#include "varnholt/platform/components/QORProxyTransaction.h"

#include <algorithm>
#include <memory>

#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/object/ScopeExit.h"

namespace {

/// Outermost first.
std::vector<std::unique_ptr<QORProxyTransaction>>& Running()
{
    // Each transaction has its own allocation, so pointers handed out survive growth of the vector
    // and the removal of others.
    static auto* const running = varnholt::NeverFreed<std::vector<std::unique_ptr<QORProxyTransaction>>>();
    return *running;
}

template <class Predicate>
QORProxyTransaction* FindInnermost(Predicate accepts)
{
    const auto found = std::find_if(Running().rbegin(), Running().rend(),
                                    [&](const auto& transaction) { return accepts(*transaction); });
    return found == Running().rend() ? nullptr : found->get();
}

}  // namespace

bool QORPLMDeferExecutionToEndTransaction(QORPLMDeferredExecutionFunctor* functor, QORBaseUnknown* object)
{
    // An inner transaction that does not defer is passed over, and the work waits for an outer one
    // that does.
    QORProxyTransaction* const transaction =
        FindInnermost([](const QORProxyTransaction& candidate) { return candidate.m_defers; });
    if (!transaction || !functor || !object)
        return false;

    auto& deferred = transaction->m_deferred;
    auto work = std::ranges::find_if(deferred, [&](const auto& queued) { return queued.functor == functor; });
    if (work == deferred.end())
        work = deferred.insert(work, {functor, {}, {}});
    // The set rejects an object queued twice, and the vector keeps the order of first queuing.
    if (work->queued.insert(object).second)
        work->objects.emplace_back(object);
    return true;
}

QORProxyTransaction* QORProxyTransaction::Search(std::uint32_t purposes)
{
    return FindInnermost([&](const QORProxyTransaction& candidate) { return candidate.m_purpose & purposes; });
}

HRESULT QORProxyTransaction::RunDeferredWork()
{
    m_state = State::Ending;
    // Work that a functor queues from here on goes to another transaction that defers, or is
    // refused, and not into this one.
    m_defers = false;

    HRESULT result = S_OK;
    for (const DeferredWork& work : std::exchange(m_deferred, {})) {
        std::vector<QORBaseUnknown*> objects;
        std::ranges::transform(work.objects, std::back_inserter(objects), &QORRef<QORBaseUnknown>::Get);
        const HRESULT executed = work.functor->Execute(objects);
        // A failure does not stop the functors behind it: after S_OK, E_FAIL and E_INVALIDARG the
        // answer is E_FAIL.
        if (FAILED(executed) && SUCCEEDED(result))
            result = executed;
    }
    return result;
}

HRESULT QORProxyTransactionManager::StartTransaction(const QORProxySpace& space, std::uint32_t purpose,
                                                     QORProxyTransaction*& transaction)
{
    transaction = Running().emplace_back(std::make_unique<QORProxyTransaction>()).get();
    transaction->m_space = space;
    transaction->m_purpose = purpose;
    return S_OK;
}

HRESULT QORProxyTransactionManager::StartTransaction(const QORComponentId& component, std::uint32_t purpose,
                                                     QORProxyTransaction*& transaction)
{
    return StartTransaction(component.GetProxySpace(), purpose, transaction);
}

HRESULT QORProxyTransactionManager::EndTransaction(QORProxyTransaction*& transaction, bool commit)
{
    // The caller's pointer is cleared on failure too. A second end then gets null and answers
    // E_INVALIDARG, which the destructor of ScopedProxyTransaction relies on after a commit.
    QORProxyTransaction* const ending = std::exchange(transaction, nullptr);
    if (!FindInnermost([&](const QORProxyTransaction& candidate) { return &candidate == ending; }))
        return E_INVALIDARG;

    // Removal goes by address, not by position, because transactions may end in another order than
    // the reverse of their start.
    const varnholt::ScopeExit end(
        [&] { std::erase_if(Running(), [&](const auto& running) { return running.get() == ending; }); });
    return commit ? ending->RunDeferredWork() : S_OK;
}

void QORProxyTransactionManager::OnExceptionCaught(QORProxyTransaction*& transaction, const QORError&)
{
    static_cast<void>(EndTransaction(transaction, false));  // on the way out of a failure, which is the answer
}

varnholt::ScopedProxyTransaction::ScopedProxyTransaction(const QORProxySpace& space, std::uint32_t purpose)
{
    static_cast<void>(QORProxyTransactionManager::StartTransaction(space, purpose, m_transaction));  // always S_OK
}

varnholt::ScopedProxyTransaction::~ScopedProxyTransaction()
{
    // On the way out: one that was committed has ended already, and an end without its deferred work cannot fail.
    static_cast<void>(QORProxyTransactionManager::EndTransaction(m_transaction, false));
}
