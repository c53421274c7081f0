#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

class QORTyxLinkEventsDescriber;
QOR_HANDLE(QORITyxLinkSessionListener);

/// Hears of the start and the end of link session transactions (reroute, unset, switch of loading modes...).
class QORITyxLinkSessionListener : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxLinkSessionListener, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT OnEvent(const QORTyxLinkEventsDescriber& event) = 0;
};

/// The process's link session listeners. It holds no reference on them.
class QORTyxLinkSessionListenerProvider {
public:
    /// E_INVALIDARG for null; E_FAIL for a listener that is already there.
    [[nodiscard]] static HRESULT Add(QORITyxLinkSessionListener* listener);
    /// As `Add`, but null breaks the contract.
    [[nodiscard]] static HRESULT Set(QORITyxLinkSessionListener* listener);
    /// E_INVALIDARG for null; E_FAIL for a listener that is not there.
    [[nodiscard]] static HRESULT Remove(QORITyxLinkSessionListener* listener);
    /// Those added, in order, then the session's own, or a null entry when it brings none: users skip null entries.
    /// E_NOTIMPL and no entry when there is none at all.
    [[nodiscard]] static HRESULT Get(QORQuvArray<QORITyxLinkSessionListener*>& listeners);
};
