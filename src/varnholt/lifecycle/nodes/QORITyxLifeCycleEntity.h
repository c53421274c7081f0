#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

/// Answered by the object of a component that removes itself when no repository does.
class QORITyxLifeCycleEntity : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxLifeCycleEntity, QORBaseUnknown, "D3CFB033-BC87-42ED-B556-092BA5A98BAF");

public:
    [[nodiscard]] virtual HRESULT DoTrelmNavRemove() = 0;
    [[nodiscard]] virtual HRESULT ListPrerequisitesForRemove(QORListPtr<QORBaseUnknown>& objects) = 0;
    [[nodiscard]] virtual HRESULT ListPostrequisitesForRemove(QORListPtr<QORBaseUnknown>& objects) = 0;
};
QOR_HANDLE(QORITyxLifeCycleEntity);

/// The base of implementations: it lists nothing.
class QORTyxLifeCycleEntityAdapter : public QORITyxLifeCycleEntity {
    QOR_CLASS(QORTyxLifeCycleEntityAdapter, QORITyxLifeCycleEntity);

public:
    [[nodiscard]] HRESULT ListPrerequisitesForRemove(QORListPtr<QORBaseUnknown>&) override { return S_OK; }
    [[nodiscard]] HRESULT ListPostrequisitesForRemove(QORListPtr<QORBaseUnknown>&) override { return S_OK; }
};
