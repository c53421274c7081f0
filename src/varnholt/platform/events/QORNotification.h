#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

/// What a sender hands to its listeners along with an event. The sender owns it; listeners only read it.
class QORNotification : public QORBaseUnknown {
    QOR_CLASS(QORNotification, QORBaseUnknown);
};

namespace varnholt {

/// Registers a notification class that serves only as the name of an event, and returns that name.
const char* DeclareEvent(const char* name);

}  // namespace varnholt

/// Defines the function `Class::Event()`, which gives the name of an event: the two names joined, and "Evt".
#define QOR_DEFINE_EVENT(Class, Event)                                                                                 \
    const char* Class::Event()                                                                                         \
    {                                                                                                                  \
        static const char* const name = ::varnholt::DeclareEvent(#Class #Event "Evt");                                 \
        return name;                                                                                                   \
    }
