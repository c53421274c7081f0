#pragma once

#include "varnholt/base/reporting/QORIReporter.h"
#include "varnholt/platform/errors/Incidents.h"

/// A reporter over an incident collector. Without a collector, or while incidents are silenced on the calling thread
/// (`QORRuzIncidentInhibitor`), it refuses every error.
class QORTyxReporterBase : public QORIReporter {
    QOR_CLASS(QORTyxReporterBase, QORIReporter);

public:
    [[nodiscard]] HRESULT ReportError(QORIReporterInfo_var& info, const QORUnicodeString& name,
                                      QORError* error) override;
    [[nodiscard]] HRESULT ReportMessage(QORIReporterInfo_var& info, const QORUnicodeString& name, unsigned id,
                                        const char* key, const char* catalog) override;
    QORIReporterInfo_var ReportErrorOn(QORBaseUnknown* object, QORError* error) override;
    QORIReporterInfo_var ReportMessageOn(QORBaseUnknown* object, unsigned id, const char* key,
                                         const char* catalog) override;
    const QORListPtrQORIReporterInfo* ListReportedInfos() override;
    [[nodiscard]] HRESULT Clear() override;

protected:
    explicit QORTyxReporterBase(QORIRuzIncidentCollector_var collector);

private:
    [[nodiscard]] bool Record(QORError* error);
    /// None once the object reported on is dead, as a session that a caller still holds: the collector that it
    /// shared goes on serving the next session.
    QORIRuzIncidentCollector* Collector() const { return IsNull() ? nullptr : m_collector.Get(); }

    QORIRuzIncidentCollector_var m_collector;
    QORListPtrQORIReporterInfo m_listed;
};

/// A reporter with a collector of its own.
class QORReporter : public QORTyxReporterBase {
    QOR_CLASS(QORReporter, QORTyxReporterBase);

public:
    QORReporter();
};

/// An error of a load or a save. Like `QORReporterError`, it is made by its constructors only, not by name.
class QORSaveLoadError : public QORInternalError {
    QOR_ERROR_CLASS(QORSaveLoadError, QORInternalError);

public:
    static QORBaseUnknown* CreateItself() { return nullptr; }
};

class QORReporterError : public QORError {
    QOR_ERROR_CLASS(QORReporterError, QORError);

public:
    static QORBaseUnknown* CreateItself() { return nullptr; }

    explicit QORReporterError(const QORError& other)
        : QORError(other)
    {
    }

    QORReporterError& Self() { return *this; }
};

class QORReporterServices {
public:
    QORReporterServices() = delete;

    /// The caller receives the only reference. E_FAIL, and a null reporter, when there is no memory for it.
    [[nodiscard]] static HRESULT CreateNewReporter(QORIReporter*& reporter);

    /// Reports to the session, under the object's alias or else the session's name. E_FAIL without error or session,
    /// or when the session's collector keeps nothing.
    [[nodiscard]] static HRESULT CreateAndReportSaveLoadError(QORBaseUnknown* object, QORError* error);
};

class QORPLMReporterServices {
public:
    QORPLMReporterServices() = delete;

    /// The caller receives a reference. E_ACCESSDENIED without a session.
    [[nodiscard]] static HRESULT GetSessionReporter(QORIReporter*& reporter);
};

/// Reports a key of "QORDVLoadError" to the session, under the document's name or else the session's.
void QORTyxReportLoadError(const char* key, QORMessageParameters parameters, bool severe,
                           const QORUnicodeString& documentName = {});
