#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/exchange/import_export/ExchangeErrors.h"
#include "varnholt/exchange/import_export/LocalFile.h"
#include "varnholt/exchange/import_export/QORITyxImporter.h"
#include "varnholt/exchange/import_export/QORTyxImportExportManager.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/exchange/import_export/QORTyxImporterTable.h"
#include "varnholt/lifecycle/transactions/QORTyxLifeCycleRootsBag.h"
#include "varnholt/platform/cache/QORRuzBepGenerator.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/QORILockBytes.h"

using namespace varnholt;

namespace {

/// One run of an importer.
class Import {
public:
    Import(const QORHovUrl& source, const QORUnicodeString& extension, const QORUnicodeString& usage,
           QORTyxImportExportParameters* parameters)
        : m_source(source)
        , m_extension(extension)
        , m_usage(usage)
        , m_parameters(parameters)
    {
    }

    template <class Roots>
    [[nodiscard]] HRESULT Run(Roots& roots)
    {
        QOR_RETURN_IF_FAILED(FindImporter());
        if (m_generatesFileInCache)
            QOR_RETURN_IF_FAILED(QORRuzBepGenerator::StartTransaction());
        HRESULT result = E_FAIL;
        const ScopeExit stopTransaction([&] {
            if (m_generatesFileInCache)
                // On the way out: the import's own result is the answer.
                static_cast<void>(QORRuzBepGenerator::StopTransaction(result != S_OK));
        });
        result = ImportInto(roots);
        return result;
    }

private:
    [[nodiscard]] HRESULT FindImporter()
    {
        const HRESULT result = QORTyxSessionPrivateData::GetRef().GetImporterTable().GetImporter(
            m_extension, m_usage, m_parameters, m_location, m_generatesFileInCache, m_importer);
        if (FAILED(result)) {
            LogExchangeError({}, result == E_NOINTERFACE ? "ERR_TYX_0302" : "ERR_TYX_0301", QORErrorType::Critical,
                             {m_extension, m_usage, DumpParameters(m_parameters)});
        }
        return result;
    }

    [[nodiscard]] HRESULT ImportInto(QORBaseUnknown*& root) const
    {
        const QORITyxImporter_var importer = m_importer;
        return importer ? Call(*importer, root) : LogIfFailed(E_FAIL, "");
    }

    [[nodiscard]] HRESULT ImportInto(QORTyxLifeCycleRootsBag& roots) const
    {
        if (const QORITyxImporter2_var importer = m_importer)
            return Call(*importer, roots);
        QORBaseUnknown_var root;
        const HRESULT result = ImportInto(root.Out());
        if (SUCCEEDED(result) && root)
            QOR_RETURN_IF_FAILED(LogIfFailed(roots.InsertRoot(root.Get()), m_importer->GetImpl()->IsA()));
        return result;
    }

    template <class Roots>
    [[nodiscard]] HRESULT Call(ImporterOperations<Roots>& importer, Roots& roots) const
    {
        const char* className = importer.GetImpl()->IsA();
        if (m_location == StreamLocation::LockBytes) {
            QORRef<QORILockBytes2> content;
            QOR_RETURN_IF_FAILED(GetLockBytesOfUrl(m_source, content));
            return LogIfFailed(importer.ImportFromLockBytes(content.Get(), m_extension, m_usage, m_parameters, roots),
                               className);
        }
        LocalFile file;
        QOR_RETURN_IF_FAILED(file.OpenForReading(m_source));
        const HRESULT result = importer.ImportFromFile(file.GetPath(), m_extension, m_usage, m_parameters, roots);
        const HRESULT release = file.Release();
        return LogIfFailed(FAILED(release) ? release : result, className);
    }

    [[nodiscard]] HRESULT LogIfFailed(HRESULT result, const char* className) const
    {
        if (FAILED(result)) {
            LogExchangeError({}, "ERR_TYX_0300", QORErrorType::Critical,
                             {className, m_extension, m_usage, DumpParameters(m_parameters)});
        }
        return result;
    }

    const QORHovUrl& m_source;
    const QORUnicodeString& m_extension;
    const QORUnicodeString& m_usage;
    QORTyxImportExportParameters* m_parameters;
    QORBaseUnknown_var m_importer;
    StreamLocation m_location = StreamLocation::LockBytes;
    unsigned char m_generatesFileInCache = 0;
};

}  // namespace

HRESULT QORTyxImportExportManager::ImportUrlInsideSession(const QORHovUrl& source, const QORUnicodeString& extension,
                                                          const QORUnicodeString& usage,
                                                          QORTyxImportExportParameters* parameters,
                                                          QORBaseUnknown*& root)
{
    root = nullptr;
    return Import(source, extension, usage, parameters).Run(root);
}

HRESULT QORTyxImportExportManager::ImportUrlInsideSession(const QORHovUrl& source, const QORUnicodeString& extension,
                                                          const QORUnicodeString& usage,
                                                          QORTyxImportExportParameters* parameters,
                                                          QORTyxLifeCycleRootsBag& roots)
{
    return Import(source, extension, usage, parameters).Run(roots);
}
