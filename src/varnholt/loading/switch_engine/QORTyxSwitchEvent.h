#pragma once

#include "varnholt/platform/components/QORIZogSwitchEngine.h"
#include "varnholt/platform/events/QORNotification.h"

/// Tells of a switch, through the session's default callback manager. The event's name is that of its class.
class QORTyxSwitchEvent : public QORNotification {
    QOR_CLASS(QORTyxSwitchEvent, QORNotification);

public:
    /// The list must outlive the dispatch.
    [[nodiscard]] HRESULT SetSwitchOperations(const QORListPtrQORZogSwitchOperation& operations);
    /// The accepted operations, which stay the engine's.
    [[nodiscard]] HRESULT GetSwitchOperations(QORListPtrQORZogSwitchOperation& operations) const;

private:
    const QORListPtrQORZogSwitchOperation* _pSwitchOperations = nullptr;
};

class QORTyxBeforeSwitchEvent : public QORTyxSwitchEvent {
    QOR_CLASS(QORTyxBeforeSwitchEvent, QORTyxSwitchEvent);
};

class QORTyxAfterSwitchEvent : public QORTyxSwitchEvent {
    QOR_CLASS(QORTyxAfterSwitchEvent, QORTyxSwitchEvent);
};
