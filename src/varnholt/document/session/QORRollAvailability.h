#pragma once

#include "varnholt/platform/events/QOREventSubscriber.h"

/// The source of the event that tells that a roll is available. An application derives the one instance from it.
class QORRollAvailability : public QOREventSubscriber {
    QOR_CLASS(QORRollAvailability, QOREventSubscriber);

public:
    /// Null until one is set.
    static QORRollAvailability* GetInstance();
    /// The name of the event.
    static const char* RollAvailable();

protected:
    /// False, and no change, when there is an instance already. Null clears it.
    static bool SetInstance(QORRollAvailability* instance);
};
