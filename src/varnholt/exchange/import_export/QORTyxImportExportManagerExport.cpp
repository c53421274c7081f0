#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/exchange/import_export/ExchangeErrors.h"
#include "varnholt/exchange/import_export/LocalFile.h"
#include "varnholt/exchange/import_export/QORITyxExporter.h"
#include "varnholt/exchange/import_export/QORTyxExporterTable.h"
#include "varnholt/exchange/import_export/QORTyxImportExportManager.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/platform/storage/QORILockBytes2Adapter.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"

using namespace varnholt;

namespace {

/// Notes what an exporter does with its target.
class QORTyxExporterTargetLockBytes : public QORILockBytes2Adapter {
public:
    using QORILockBytes2Adapter::QORILockBytes2Adapter;

    [[nodiscard]] HRESULT Open(QORStorageMode mode) override
    {
        m_opened = true;
        return QORILockBytes2Adapter::Open(mode);
    }

    [[nodiscard]] HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t count,
                                  std::size_t* written) override
    {
        m_written = true;
        return QORILockBytes2Adapter::WriteAt(offset, buffer, count, written);
    }

    [[nodiscard]] HRESULT Close(bool abort) override
    {
        m_closed = true;
        return QORILockBytes2Adapter::Close(abort);
    }

    bool WasOpenedAndClosed() const { return m_opened && m_closed; }
    bool WasWritten() const { return m_written; }

private:
    bool m_opened = false;
    bool m_written = false;
    bool m_closed = false;
};

bool ChecksExporterResult()
{
    return !IsDefined<"TYX_NO_CHECK_EXPORTER_RESULT">();
}

/// One run of an exporter.
struct Export {
    QORITyxExporter& exporter;
    QORBaseUnknown& component;
    const QORComponentId& id;
    const QORUnicodeString& extension;
    const QORUnicodeString& usage;
    const QORHovUrl& target;
    QORTyxImportExportParameters& parameters;

    [[nodiscard]] HRESULT Run(StreamLocation location) const
    {
        try {
            return location == StreamLocation::File ? ToFile() : ToLockBytes();
        } catch (const QORError& error) {
            QORTyxErrorContext(id).LogExternalError(
                error, "\n" + QORMsgCatalog::BuildMessage(kExchangeErrorCatalog, "ERR_TYX_0210"));
            return E_UNEXPECTED;
        }
    }

    [[nodiscard]] HRESULT ToLockBytes() const
    {
        QORRef<QORILockBytes2> content;
        QOR_RETURN_IF_FAILED(GetLockBytesOfUrl(target, content));
        const auto recorder = QORMakeRef<QORTyxExporterTargetLockBytes>(content.Get());
        const HRESULT result = exporter.ExportToLockBytes(component, extension, usage, recorder.Get(), &parameters);
        if (FAILED(result) || !ChecksExporterResult())
            return result;
        if (!recorder->WasOpenedAndClosed())
            return LogTargetError(E_TYX_ExportTargetNotWritten);
        return recorder->WasWritten() || MayBeEmpty() ? result : LogTargetError(E_TYX_ExportIsEmpty);
    }

    [[nodiscard]] HRESULT ToFile() const
    {
        LocalFile file;
        QOR_RETURN_IF_FAILED(file.OpenForWriting(target));
        const HRESULT result = exporter.ExportToFile(component, extension, usage, file.GetPath(), &parameters);
        if (FAILED(result) || !file.IsTemporary())
            return result;
        if (const HRESULT copy = CopyToTarget(file.GetUrl()); FAILED(copy))
            return LogTargetError(copy);
        return file.Release();
    }

    [[nodiscard]] HRESULT CopyToTarget(const QORHovUrl& file) const
    {
        const HRESULT result = QORHovUrlAndStreamManager::CopyUrlToUrl(file, target);
        if (!ChecksExporterResult())
            return result;
        if (result == STG_E_FILENOTFOUND || result == STG_E_PATHNOTFOUND || result == STG_E_INVALIDFLAG)
            return E_TYX_ExportTargetNotWritten;
        if (result != S_FALSE || MayBeEmpty())
            return result;
        std::uint64_t size = 0;
        QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::GetStreamSize(target, size));
        return size == 0 ? E_TYX_ExportIsEmpty : S_OK;
    }

    bool MayBeEmpty() const { return IsForeignLateType(extension); }

    [[nodiscard]] HRESULT LogTargetError(HRESULT code) const
    {
        QORTyxErrorContext(id, target.ToString(), extension).LogIOError(code);
        return code;
    }
};

}  // namespace

HRESULT QORTyxImportExportManager::ExportFromComponentToFormatAndToUrl(
    QORBaseUnknown& component, const QORUnicodeString& extension, const QORUnicodeString& usage,
    const QORHovUrl& target, QORTyxImportExportParameters* givenParameters, const QORUnicodeString& role)
{
    QORComponentId id;
    QOR_RETURN_IF_FAILED(QORComponentId::Get(&component, id));
    StreamLocation location = StreamLocation::LockBytes;
    QORBaseUnknown_var object;
    QOR_RETURN_IF_FAILED(QORTyxSessionPrivateData::GetRef().GetExporterTable().GetExporter(
        id, extension, usage, role, givenParameters, location, object));
    const QORITyxExporter_var exporter = object;

    const auto parameters = givenParameters ? QORRef(givenParameters) : QORMakeRef<QORTyxImportExportParameters>();
    static_cast<void>(parameters->RegisterParameter(tyx_cst().QORTyxRole, role));  // a named parameter is never refused

    const HRESULT result = Export{*exporter, component, id, extension, usage, target, *parameters}.Run(location);
    if (FAILED(result)) {
        LogExchangeError(QORTyxErrorContext(id), "ERR_TYX_0200", QORErrorType::Critical,
                         {exporter->GetImpl()->IsA(), extension, usage, DumpParameters(parameters.Get())});
    }
    return result;
}
