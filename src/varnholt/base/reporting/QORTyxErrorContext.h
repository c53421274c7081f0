#pragma once

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/errors/Incidents.h"

#include <optional>

class QORIDocId;
class QORILockBytes2;
class QORTyxLoadableDataUniqueKey;
class QORZogSwitchOperation;

namespace ErrorIn {
enum class Function { Unspecified = 0, CreateOleLinkToFile = 1 };
}

/// Turns the failures of one operation into errors of the message catalogs, and records them with the process's
/// incident collector. Make one on the stack. Each error's context text is "TYX|" and what the context knows.
///
/// Every operation gives the error that it made, or null when it logged nothing: without a key, without a collector,
/// or in a context that was made for a null component.
class QORTyxErrorContext {
public:
    QORTyxErrorContext() = default;
    explicit QORTyxErrorContext(const QORComponentId& component, const QORUnicodeString& path = {},
                                const QORUnicodeString& dataName = {});
    /// For a load or a save: the file is named by the lock bytes, the component's streams or the identifier.
    QORTyxErrorContext(const QORComponentId& component, QORILockBytes2* lockBytes, QORIDocId* documentId);
    QORTyxErrorContext(ErrorIn::Function function, const QORUnicodeString& path);

    QORRef<QORError> LogTyxError(const char* key, const char* catalog, QORErrorType type,
                                 QORIncidentParameters parameters = {});

    /// Logs a failure of the storage layer. A code that has no message logs nothing.
    QORRef<QORError> LogIOError(HRESULT code);

    /// Records a copy of an error that was made elsewhere.
    QORRef<QORError> LogExternalError(const QORError& error, const QORUnicodeString& text);

    /// Logs that `operation` (a key of the catalog "QORTyxSessionErrors") failed on a stream, and gives `code`.
    HRESULT LogSDError(HRESULT code, const QORTyxLoadableDataUniqueKey& streamKey, const QORUnicodeString& objectText,
                       const QORUnicodeString& operation, const char* key, QORErrorType type,
                       const QORUnicodeString& text = {});
    /// The same, but the error does not stay in the collector.
    HRESULT DumpSDError(HRESULT code, const QORTyxLoadableDataUniqueKey& streamKey, const QORUnicodeString& objectText,
                        const QORUnicodeString& operation, const char* key, QORErrorType type,
                        const QORUnicodeString& text = {});

    /// Logs the failure of a loading-mode rule, naming the component and its stream descriptors.
    QORRef<QORError> LogLoadRuleError(const char* key, const char* catalog, QORErrorType type,
                                      const QORUnicodeString& text);

    /// Logs the failure of a switch, in the place of the group's incidents, and attaches the error to the operation.
    QORRef<QORError> LogSwitchError(HRESULT code, QORZogSwitchOperation& operation, QORRuzIncidentGroup* group,
                                    const char* key, const char* catalog, QORErrorType type, bool revertFailed);

    /// Adds a line to the diagnostic of the error that LogSwitchError attached. E_FAIL when there is none.
    [[nodiscard]] HRESULT UpdateSwitchError(QORZogSwitchOperation& operation, const char* key, const char* catalog);

    static void AddLogInfosToQORRuzSessionRecordServices(const char* key, const char* catalog,
                                                         const QORMessageParameters& texts);

private:
    /// Empty when this context logs nothing.
    QORIRuzIncidentCollector_var Collector() const;
    /// The component that this context names; QORComponentId_Null when it names none.
    QORComponentId Component() const { return m_component.value_or(QORComponentId_Null); }
    QORRef<QORError> Log(const char* key, const char* catalog, QORErrorType type, const QORUnicodeString& callText,
                         QORIncidentParameters parameters);

    ErrorIn::Function m_function = ErrorIn::Function::Unspecified;
    std::optional<QORComponentId> m_component;
    QORUnicodeString m_dataName;  ///< The parameter of storage errors: a path or a document type.
    QORUnicodeString m_dataText;
    QORUnicodeString m_path;
};
