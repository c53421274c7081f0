#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/components/QORIComponent.h"

#include <vector>

/// Unloads a set of components together. The link services provider makes one.
class QORIxoUnloadManager : public QORQuvSharable {
public:
    [[nodiscard]] virtual HRESULT AddComponent(QORBaseUnknown* object) = 0;
    [[nodiscard]] virtual HRESULT AddComponents(const std::vector<QORBaseUnknown*>& objects) = 0;
    [[nodiscard]] virtual HRESULT ComputeUnload(bool& allAuthorized, bool& modified) = 0;
    [[nodiscard]] virtual HRESULT CommitUnload() = 0;
    [[nodiscard]] virtual HRESULT CancelUnload() = 0;
    [[nodiscard]] virtual HRESULT GetNotAuthorizedRootComponents(QORListPtrQORIPLMComponent& components) = 0;
    [[nodiscard]] virtual HRESULT GetAuthorizedRootComponents(QORListPtrQORIPLMComponent& components) = 0;
    [[nodiscard]] virtual HRESULT
    GetRootComponentsWithImpactedModifications(QORListPtrQORIPLMComponent& components) = 0;
};

/// Hears which components are about to be unloaded.
class QORIPLMSessionManagerListener {
public:
    enum class Operation { Unload = 1, UnloadAndDelete = 3 };

    virtual ~QORIPLMSessionManagerListener() = default;
    virtual void OnNotificationStart() = 0;
    virtual void OnComponentUnloaded(const QORComponentId& component, Operation operation) = 0;
    virtual void OnNotificationEnd() = 0;
};

/// Null unless a repository has registered one.
QORIPLMSessionManagerListener* QORIxoGetMSessionManagerListener();
