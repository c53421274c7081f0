#include "varnholt/document/notifications/DocumentNotifications.h"

#include "varnholt/platform/object/Registration.h"

QOR_DEFINE_CLASS(QOREndOpenNotification);
QOR_DEFINE_CLASS(QORSaveLoadNotification);

bool QORTyxBaseNotification::IsAKindOf(std::string_view name) const
{
    return name == IsA() || name == QORDocumentNotification::ClassName() || QORNotification::IsAKindOf(name);
}
