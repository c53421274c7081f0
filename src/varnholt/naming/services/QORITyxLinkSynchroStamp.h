#pragma once

#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/object/QORTie.h"

QOR_HANDLE(QORITyxLinkSynchroStamp);
QOR_HANDLE(QORITyxUpdate);

/// Answered by a pointed object: a value that changes whenever the links to it go out of date.
class QORITyxLinkSynchroStamp : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxLinkSynchroStamp, QORBaseUnknown);

public:
    /// Versions are octets. This one asks for the newest that the object has.
    static constexpr std::uint8_t SynchroStampVersion_lastest = 0;
    /// The stamp is a plain integer.
    static constexpr std::uint8_t SynchroStampVersion_Compatibility = 1;

    /// Asked for the latest version, replaces `version` by the one used; any other must be left as it is, or be
    /// refused with E_INVALIDARG.
    [[nodiscard]] virtual HRESULT GetSynchroStamp(QORQuvAny& version, QORQuvAny& stamp) = 0;
};
QOR_TIE(QORITyxLinkSynchroStamp, GetSynchroStamp);

/// Answered by an object that is computed from others. Its stamp serves links when it has no synchro stamp.
class QORITyxUpdate : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxUpdate, QORBaseUnknown);

public:
    /// S_FALSE when there was nothing to do.
    [[nodiscard]] virtual HRESULT Update() = 0;
    virtual bool IsUpToDate() = 0;
    virtual int GetUpdateStamp() = 0;
};
QOR_TIE(QORITyxUpdate, Update, IsUpToDate, GetUpdateStamp);
