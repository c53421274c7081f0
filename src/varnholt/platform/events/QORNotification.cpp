#include "varnholt/platform/events/QORNotification.h"

#include "varnholt/platform/object/Registration.h"

QOR_DEFINE_CLASS(QORNotification);

const char* varnholt::DeclareEvent(const char* name)
{
    QORFillDictionary::RegisterLateType(name, QORNotification::ClassName());
    return fct_FindMetaObject(name)->IsA();
}
