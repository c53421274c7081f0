#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

#include <string_view>

class QORError;
class QORUnicodeString;

/// A view on a reported error. Every QORError answers it; the operations are those of its QORIRuzIncidentCell.
class QORIReporterInfo : public QORBaseUnknown {
    QOR_INTERFACE(QORIReporterInfo, QORBaseUnknown);

public:
    /// S_OK when the error has this key, S_FALSE when it has another.
    [[nodiscard]] virtual HRESULT CheckInfo(std::string_view key) = 0;
    /// Appends the error to a report and gives the number of lines appended.
    virtual int FillInfo(QORUnicodeString& report) = 0;
    /// The error, with no new reference.
    virtual QORError* GiveInfo() = 0;
};
QOR_HANDLE(QORIReporterInfo);

using QORListPtrQORIReporterInfo = QORListVal<QORIReporterInfo_var>;

/// Gathers the errors of a longer piece of work, to be read afterwards. The session answers it.
///
/// A reporter keeps a reference on each error: pass `CloneSelf()` of one that was caught or lives on the stack.
class QORIReporter : public QORBaseUnknown {
    QOR_INTERFACE(QORIReporter, QORBaseUnknown);

public:
    /// `name` says what the error is about.
    [[nodiscard]] virtual HRESULT ReportError(QORIReporterInfo_var& info, const QORUnicodeString& name,
                                              QORError* error) = 0;
    [[nodiscard]] virtual HRESULT ReportMessage(QORIReporterInfo_var& info, const QORUnicodeString& name, unsigned id,
                                                const char* key, const char* catalog) = 0;

    /// A null object stands for the session. Empty when nothing was reported.
    virtual QORIReporterInfo_var ReportErrorOn(QORBaseUnknown* object, QORError* error) = 0;
    virtual QORIReporterInfo_var ReportMessageOn(QORBaseUnknown* object, unsigned id, const char* key,
                                                 const char* catalog) = 0;

    /// The reporter's own list, oldest first. Each call builds it again.
    virtual const QORListPtrQORIReporterInfo* ListReportedInfos() = 0;
    [[nodiscard]] virtual HRESULT Clear() = 0;
};
QOR_HANDLE(QORIReporter);
