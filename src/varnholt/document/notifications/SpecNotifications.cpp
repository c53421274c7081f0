#include "varnholt/document/notifications/SpecNotifications.h"

#include "varnholt/platform/object/Registration.h"

QOR_DEFINE_CLASS(QORCreationNotification);
QOR_DEFINE_CLASS(QORDeleteNotification);
QOR_DEFINE_CLASS(QORAttrValNotification);
QOR_DEFINE_CLASS(QORCompoValNotification);
QOR_DEFINE_CLASS(QORResultCompletedNotification);
QOR_DEFINE_CLASS(QORResultInvalidatedNotification);
QOR_DEFINE_CLASS(QORCCPNotification);

namespace {

template <class Notification>
QORRef<QORResultNotification> CloneAs(const QORResultNotification& original)
{
    const QORBaseUnknown_var object = original.GetObject();
    return object ? QORMakeRef<Notification>(object.Get()) : nullptr;
}

}  // namespace

QORListValQORBaseUnknown_var* QORSpecNotification::GivePath()
{
    if (!m_path)
        m_path = BuildInitialPath();
    return &*m_path;
}

QORRef<QORResultNotification> QORResultNotification::Clone() const
{
    return CloneAs<QORResultNotification>(*this);
}

QORRef<QORResultNotification> QORResultCompletedNotification::Clone() const
{
    return CloneAs<QORResultCompletedNotification>(*this);
}

QORRef<QORResultNotification> QORResultInvalidatedNotification::Clone() const
{
    return CloneAs<QORResultInvalidatedNotification>(*this);
}
