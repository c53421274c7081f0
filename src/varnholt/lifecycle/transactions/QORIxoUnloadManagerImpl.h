#pragma once

#include "varnholt/platform/components/QORIxoUnloadManager.h"
#include "varnholt/platform/undo/QORWixSpecialStepHandler.h"

class QORLifeCycleTransaction;

/// Unloads components in one life-cycle transaction, which lasts from the first component added to the commit or the
/// cancellation. When a component that only the undo log holds must go, the commit empties that log first.
/// Without a transaction, computing, committing and the three lists answer S_FALSE.
class QORIxoUnloadManagerImpl : public QORIxoUnloadManager {
public:
    ~QORIxoUnloadManagerImpl() override;

    /// With its instances. E_INVALIDARG for what is no component, or a port or a connection; E_FAIL while another
    /// life-cycle transaction is current.
    [[nodiscard]] HRESULT AddComponent(QORBaseUnknown* object) override;
    /// Up to the first that fails.
    [[nodiscard]] HRESULT AddComponents(const std::vector<QORBaseUnknown*>& objects) override;

    /// `modified` tells whether changes would be lost. Only the first call computes.
    [[nodiscard]] HRESULT ComputeUnload(bool& allAuthorized, bool& modified) override;
    [[nodiscard]] HRESULT CommitUnload() override;
    /// If the undo log was emptied, removes what that let go (S_OK), else S_FALSE. E_FAIL without a transaction.
    [[nodiscard]] HRESULT CancelUnload() override;

    /// These lend the components.
    [[nodiscard]] HRESULT GetNotAuthorizedRootComponents(QORListPtrQORIPLMComponent& components) override;
    [[nodiscard]] HRESULT GetAuthorizedRootComponents(QORListPtrQORIPLMComponent& components) override;
    [[nodiscard]] HRESULT GetRootComponentsWithImpactedModifications(QORListPtrQORIPLMComponent& components) override;

private:
    [[nodiscard]] HRESULT BeginTransaction();
    [[nodiscard]] HRESULT CarryOut();
    void FlushUndoRedoLog();
    [[nodiscard]] HRESULT NotifySessionManager();
    void EndTransaction();

    QORLifeCycleTransaction* m_transaction = nullptr;
    bool m_computed = false;
    /// Runs from the flush of the undo log to the end of the unload.
    QORWixSpecialStepHandler m_step{false};
};
