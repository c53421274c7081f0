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
    HRESULT AddComponent(QORBaseUnknown* object) override;
    /// Up to the first that fails.
    HRESULT AddComponents(const std::vector<QORBaseUnknown*>& objects) override;

    /// `modified` tells whether changes would be lost. Only the first call computes.
    HRESULT ComputeUnload(bool& allAuthorized, bool& modified) override;
    HRESULT CommitUnload() override;
    /// If the undo log was emptied, removes what that let go (S_OK), else S_FALSE. E_FAIL without a transaction.
    HRESULT CancelUnload() override;

    /// These lend the components.
    HRESULT GetNotAuthorizedRootComponents(QORListPtrQORIPLMComponent& components) override;
    HRESULT GetAuthorizedRootComponents(QORListPtrQORIPLMComponent& components) override;
    HRESULT GetRootComponentsWithImpactedModifications(QORListPtrQORIPLMComponent& components) override;

private:
    HRESULT BeginTransaction();
    HRESULT CarryOut();
    void FlushUndoRedoLog();
    HRESULT NotifySessionManager();
    void EndTransaction();

    QORLifeCycleTransaction* m_transaction = nullptr;
    bool m_computed = false;
    /// Runs from the flush of the undo log to the end of the unload.
    QORWixSpecialStepHandler m_step{false};
};
