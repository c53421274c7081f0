/*
 * Keeps one process-wide pointer, set by a derived class and read by anyone, without owning it.
 */
#include "varnholt/document/session/QORRollAvailability.h"

#include "varnholt/platform/events/QORNotification.h"
#include "varnholt/platform/object/Registration.h"

QOR_DEFINE_CLASS(QORRollAvailability);

namespace {

QORRollAvailability* theInstance = nullptr;

}  // namespace

QOR_DEFINE_EVENT(QORRollAvailability, RollAvailable)

QORRollAvailability* QORRollAvailability::GetInstance()
{
    return theInstance;
}

bool QORRollAvailability::SetInstance(QORRollAvailability* instance)
{
    // Replacing an instance therefore takes two calls, the first with null.
    if (theInstance && instance)
        return false;
    theInstance = instance;
    return true;
}
