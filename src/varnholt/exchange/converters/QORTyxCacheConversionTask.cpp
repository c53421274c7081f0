/*
 * Holds one conversion, prepared in advance, until there are lock bytes to write it to. Each
 * constructor stores one kind of work in m_work: an export of a component, a conversion of a
 * document, or a conversion of a file. Stream hands the stored work to the Write overload of its
 * kind, which runs it, logs a failure with the names that describe the work, and returns the
 * result to the caller.
 */
#include "varnholt/exchange/converters/QORTyxCacheConversionTask.h"

#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/exchange/converters/QORTyxXConverterManager.h"
#include "varnholt/exchange/import_export/ExchangeErrors.h"
#include "varnholt/exchange/import_export/QORTyxExporterTable.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"

using varnholt::LogExchangeError;

namespace {

// Pointers are passed to this as well; they turn into false when null.
const char* YesOrNoText(bool yes)
{
    return yes ? "yes" : "no";
}

}  // namespace

// The exporter is looked up here, not in Stream, so a missing one is logged when the task is made.
QORTyxCacheConversionTask::QORTyxCacheConversionTask(const QORComponentId& component, const QORUnicodeString& extension,
                                                     const QORUnicodeString& usage, const QORUnicodeString& role,
                                                     const QORTyxImportExportParameters& parameters)
    : m_targetType(extension)
{
    QORBaseUnknown* object = component.GetObjectInSession();
    // Starts as LockBytes, so that if the lookup leaves it alone, the message below reports the
    // missing exporter and not a wrong location as well.
    StreamLocation location = StreamLocation::LockBytes;
    QORBaseUnknown_var exporter;
    // No exporter is logged below.
    static_cast<void>(QORTyxSessionPrivateData::GetRef().GetExporterTable().GetExporter(
        component, extension, usage, role, &parameters, location, exporter));
    const bool onLockBytes = location == StreamLocation::LockBytes;
    // All three have to hold before the work is stored, since Write uses the object and the
    // exporter without testing them.
    if (object && exporter && onLockBytes) {
        m_work = Export{exporter, object, usage, parameters};
        return;
    }
    // The first three values tell which condition failed: "yes", "no", "yes" means that the object
    // is in session and the location fits, but no exporter was found.
    LogExchangeError(
        QORTyxErrorContext(component), "ERR_TYX_1123", QORErrorType::Error,
        {YesOrNoText(object), YesOrNoText(exporter.Get()), YesOrNoText(onLockBytes), extension, usage, role});
}

QORTyxCacheConversionTask::QORTyxCacheConversionTask(QORDocument& document, const QORUnicodeString& format,
                                                     const QORUnicodeString& role, const QORUnicodeString& lateType,
                                                     const QORUnicodeString& targetType,
                                                     const QORQuvKeyValueBlock& parameters,
                                                     const QORIRuzIncidentCollector_var& collector)
    : m_work(DocumentConversion{&document, format, role, lateType})
    , m_targetType(targetType)
    , m_parameters(parameters)
    , m_collector(collector)
{
}

// Only the address is kept; the source is opened in Write, so a file that can't be opened shows up
// as a failure of Stream.
QORTyxCacheConversionTask::QORTyxCacheConversionTask(const QORHovUrl& source, const QORUnicodeString& sourceType,
                                                     const QORUnicodeString& targetType,
                                                     const QORQuvKeyValueBlock& parameters,
                                                     const QORIRuzIncidentCollector_var& collector)
    : m_work(FileConversion{source, sourceType})
    , m_targetType(targetType)
    , m_parameters(parameters)
    , m_collector(collector)
{
}

HRESULT QORTyxCacheConversionTask::Stream(QORILockBytes2& target)
{
    // The overload is chosen by the type that m_work holds, so a new kind of work needs a Write of
    // its own before this compiles.
    return std::visit([&](auto& work) { return Write(work, target); }, m_work);
}

HRESULT QORTyxCacheConversionTask::Write(Export& work, QORILockBytes2& target)
{
    const QORComponentId component = varnholt::ComponentIdOf(work.object.Get());
    const QORUnicodeString exporterType = work.exporter->GetImpl()->IsA();

    const HRESULT result =
        work.exporter->ExportToLockBytes(*work.object, m_targetType, work.usage, &target, &work.parameters);
    if (FAILED(result)) {
        LogExchangeError(QORTyxErrorContext(component), "ERR_TYX_1125", QORErrorType::Error,
                         {exporterType, m_targetType, work.usage});
    } else if (std::uint64_t size = 0; SUCCEEDED(QORILockBytes2Services::GetSize(target, size)) && size == 0) {
        // An export that succeeds but leaves zero bytes is only warned about, and its success is
        // still returned. If the size can't be read, there is no warning.
        LogExchangeError(QORTyxErrorContext(component), "ERR_TYX_1124", QORErrorType::Warning, {exporterType});
    }
    return result;
}

HRESULT QORTyxCacheConversionTask::Write(DocumentConversion& work, QORILockBytes2& target)
{
    // Wraps the target, so what the converter writes to the connection ends up in the lock bytes.
    QORHovURLConnection connection(&target);
    const HRESULT result = QORTyxXConverterManager().StreamDocumentToExternalFormat(
        *work.document, connection, work.format, work.role, work.lateType, m_targetType, m_parameters, m_collector);
    // The context is empty because this work has no component to name.
    if (FAILED(result))
        LogExchangeError({}, "ERR_TYX_1142", QORErrorType::Error,
                         {work.format, work.role, work.lateType, m_targetType});
    return result;
}

HRESULT QORTyxCacheConversionTask::Write(FileConversion& work, QORILockBytes2& target)
{
    std::unique_ptr<QORHovURLConnection> source;
    QORHovURLConnection connection(&target);
    HRESULT result = QORHovUrlAndStreamManager::OpenConnection(work.source, source);
    // `source` is dereferenced only once the opening has succeeded.
    if (SUCCEEDED(result)) {
        result = QORTyxXConverterManager().StreamExternalFormatToExtenalFormat(*source, work.sourceType, connection,
                                                                               m_targetType, m_parameters, m_collector);
    }
    // One test covers both steps: a source that did not open and a conversion that failed give the
    // same message.
    if (FAILED(result))
        LogExchangeError({}, "ERR_TYX_1141", QORErrorType::Error,
                         {work.source.ToString(), work.sourceType, m_targetType});
    return result;
}
