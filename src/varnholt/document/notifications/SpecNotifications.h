#pragma once

// What modelers send about their own objects. The library sends none of these.

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/events/QORNotification.h"
#include "varnholt/platform/object/QORRef.h"

#include <optional>

/// A specification changed. The path leads to it from the object that sends the event.
class QORSpecNotification : public QORNotification {
    QOR_CLASS(QORSpecNotification, QORNotification);

public:
    QORSpecNotification() = default;
    explicit QORSpecNotification(const QORBaseUnknown_var& object)
        : m_object(object)
    {
    }

    QORBaseUnknown_var GetObject() const { return m_object; }
    void FeedPath(const QORBaseUnknown_var& step) { GivePath()->Append(step); }
    /// Never null; owned by the notification.
    QORListValQORBaseUnknown_var* GivePath();

protected:
    /// What the path holds before anything is fed.
    virtual QORListValQORBaseUnknown_var BuildInitialPath() const { return {}; }

private:
    QORBaseUnknown_var m_object;
    std::optional<QORListValQORBaseUnknown_var> m_path;
};

class QORCreationNotification : public QORSpecNotification {
    QOR_CLASS(QORCreationNotification, QORSpecNotification);

public:
    using QORSpecNotification::QORSpecNotification;
};

class QORDeleteNotification : public QORSpecNotification {
    QOR_CLASS(QORDeleteNotification, QORSpecNotification);

public:
    using QORSpecNotification::QORSpecNotification;
};

/// The path of a modification begins with the modified object.
class QORModifNotification : public QORSpecNotification {
    QOR_CLASS(QORModifNotification, QORSpecNotification);

public:
    using QORSpecNotification::QORSpecNotification;

protected:
    QORListValQORBaseUnknown_var BuildInitialPath() const override { return {GetObject()}; }
};

class QORAttrNotification : public QORModifNotification {
    QOR_CLASS(QORAttrNotification, QORModifNotification);

public:
    using QORModifNotification::QORModifNotification;
};

class QORAttrValNotification : public QORAttrNotification {
    QOR_CLASS(QORAttrValNotification, QORAttrNotification);

public:
    using QORAttrNotification::QORAttrNotification;
};

class QORCompoNotification : public QORModifNotification {
    QOR_CLASS(QORCompoNotification, QORModifNotification);

public:
    using QORModifNotification::QORModifNotification;
};

class QORCompoValNotification : public QORCompoNotification {
    QOR_CLASS(QORCompoValNotification, QORCompoNotification);

public:
    using QORCompoNotification::QORCompoNotification;
};

/// Something happened to the result of an object. The notification does not keep the object alive.
class QORResultNotification : public QORNotification {
    QOR_CLASS(QORResultNotification, QORNotification);

public:
    explicit QORResultNotification(QORBaseUnknown* object)
        : m_object(object)
    {
    }

    /// Both give null when the object is gone.
    QORBaseUnknown_var GetObject() const { return m_object.Lock(); }
    virtual QORRef<QORResultNotification> Clone() const;

private:
    QORBaseUnknown_WR m_object;
};

class QORResultCompletedNotification : public QORResultNotification {
    QOR_CLASS(QORResultCompletedNotification, QORResultNotification);

public:
    using QORResultNotification::QORResultNotification;
    QORRef<QORResultNotification> Clone() const override;
};

class QORResultInvalidatedNotification : public QORResultNotification {
    QOR_CLASS(QORResultInvalidatedNotification, QORResultNotification);

public:
    using QORResultNotification::QORResultNotification;
    QORRef<QORResultNotification> Clone() const override;
};

enum class QORCCPStatus { Cut, Copy, Paste };

/// The object at the end of the path was cut, copied or pasted.
class QORCCPNotification : public QORNotification {
    QOR_CLASS(QORCCPNotification, QORNotification);

public:
    explicit QORCCPNotification(QORCCPStatus status)
        : m_status(status)
    {
    }

    void FeedPath(const QORBaseUnknown_var& step) { m_path.Append(step); }
    /// Never null; owned by the notification.
    QORListValQORBaseUnknown_var* GivePath() { return &m_path; }
    QORCCPStatus GiveStatus() const { return m_status; }

private:
    QORListValQORBaseUnknown_var m_path;
    QORCCPStatus m_status;
};
