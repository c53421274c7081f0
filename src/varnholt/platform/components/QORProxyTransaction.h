#pragma once

#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"

#include <span>
#include <unordered_set>
#include <vector>

class QORError;

/// Bits: a transaction has one or several, and a mask matches it on any.
enum QorPLMTransactionPurpose : std::uint32_t {
    QorPLMTransactionSave = 0x1,
    QorPLMTransactionCloning = 0x2,
    QorPLMTransactionMajorVersioning = 0x4,
    QorPLMTransactionMinorVersioning = 0x8,
    QorPLMTransactionLocalSave = 0x400,
    QorPLMTransactionReroute = 0x2000,
    QorPLMTransactionSwitch = 0x4000,
    QorPLMTransactionOpen = 0x20000,
    QorPLMTransactionDuplicate = 0x800000,
    /// Links change their target and keep their stamps.
    QorPLMTransactionKeepStamps = 0x2000000,
    /// Relations are read without an integrity check.
    QorPLMTransactionUnchecked = 0x4000000,
};

/// Work on several objects that waits for the end of a transaction.
class QORPLMDeferredExecutionFunctor : public QORBaseUnknown {
public:
    /// Runs once, with the objects in the order in which they were queued, each once.
    [[nodiscard]] virtual HRESULT Execute(std::span<QORBaseUnknown* const> objects) = 0;
};

/// Queues `object` for `functor` in the innermost transaction that defers; false, and nothing queued, when none does.
[[nodiscard]] bool QORPLMDeferExecutionToEndTransaction(QORPLMDeferredExecutionFunctor* functor,
                                                        QORBaseUnknown* object);

/// Says for what purpose components are being worked on. Transactions nest.
class QORProxyTransaction {
public:
    enum class State { Running = 0, Ending = 1, Recovering = 2 };

    const QORProxySpace& GetProxySpace() const { return m_space; }
    std::uint32_t GetPurpose() const { return m_purpose; }
    State GetState() const { return m_state; }
    void SetState(State state) { m_state = state; }
    void EnableDeferredExecution() { m_defers = true; }

    static bool IsUnder(std::uint32_t purposes) { return Search(purposes); }
    /// The innermost transaction with one of the purposes; null when none is running.
    static QORProxyTransaction* Search(std::uint32_t purposes);

private:
    friend class QORProxyTransactionManager;
    friend bool QORPLMDeferExecutionToEndTransaction(QORPLMDeferredExecutionFunctor*, QORBaseUnknown*);

    struct DeferredWork {
        QORRef<QORPLMDeferredExecutionFunctor> functor;
        std::vector<QORRef<QORBaseUnknown>> objects;
        std::unordered_set<QORBaseUnknown*> queued;
    };

    [[nodiscard]] HRESULT RunDeferredWork();

    QORProxySpace m_space;
    std::uint32_t m_purpose = 0;
    State m_state = State::Running;
    bool m_defers = false;
    std::vector<DeferredWork> m_deferred;
};

using QORIxoTransaction = QORProxyTransaction;

class QORProxyTransactionManager {
public:
    /// The space may be null. The transaction belongs to the manager, and lives until it is ended.
    [[nodiscard]] static HRESULT StartTransaction(const QORProxySpace& space, std::uint32_t purpose,
                                                  QORProxyTransaction*& transaction);
    /// In the space of the component.
    [[nodiscard]] static HRESULT StartTransaction(const QORComponentId& component, std::uint32_t purpose,
                                                  QORProxyTransaction*& transaction);
    /// Runs the deferred work if `commit`, ends the transaction and clears the pointer. Answers the first failure of
    /// that work; E_INVALIDARG for a transaction that is not running.
    [[nodiscard]] static HRESULT EndTransaction(QORProxyTransaction*& transaction, bool commit = true);
    /// Ends the transaction without its deferred work, and returns.
    static void OnExceptionCaught(QORProxyTransaction*& transaction, const QORError& error);
};

class QORProxyTransactionSearch {
public:
    static bool IsUnderTransaction(std::uint32_t purposes) { return QORProxyTransaction::IsUnder(purposes); }
    /// No switch of loading modes may start inside another.
    static bool IsSwitchAuthorized() { return !IsUnderTransaction(QorPLMTransactionSwitch); }
};

namespace varnholt {

/// A transaction for one scope. Unless it is committed, it ends without its deferred work.
class ScopedProxyTransaction {
public:
    ScopedProxyTransaction(const QORProxySpace& space, std::uint32_t purpose);
    ~ScopedProxyTransaction();
    ScopedProxyTransaction(const ScopedProxyTransaction&) = delete;
    ScopedProxyTransaction& operator=(const ScopedProxyTransaction&) = delete;

    QORProxyTransaction* operator->() const { return m_transaction; }
    QORProxyTransaction& operator*() const { return *m_transaction; }
    [[nodiscard]] HRESULT Commit() { return QORProxyTransactionManager::EndTransaction(m_transaction); }

private:
    QORProxyTransaction* m_transaction = nullptr;
};

}  // namespace varnholt
