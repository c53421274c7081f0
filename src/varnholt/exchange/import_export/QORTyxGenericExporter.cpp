#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/exchange/import_export/LocalFile.h"
#include "varnholt/exchange/import_export/QORITyxExporter.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/storage/QORILockBytes.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"

namespace {

/// Copies the file that the parameter "InputFilePath" names, unchanged, whatever the component.
class QORTyxGenericExporter : public QORITyxExporter {
    QOR_CLASS(QORTyxGenericExporter, QORITyxExporter);

public:
    [[nodiscard]] HRESULT ExportToLockBytes(QORBaseUnknown&, const QORUnicodeString& extension, const QORUnicodeString&,
                                            QORILockBytes2* target, QORTyxImportExportParameters* parameters) override
    {
        QORUnicodeString path;
        if (!parameters || !ReadInputPath(*parameters, path) || QORFileAccess(path, QORFileAccessMode::Read) != 0
            || GetFileExtensionName(path) != extension)
            return E_FAIL;

        QORHovUrl url;
        QOR_RETURN_IF_FAILED(QORHovUrlUtils::FromNativeFilePathToUrl(path, url));
        QORRef<QORILockBytes2> source;
        QOR_RETURN_IF_FAILED(varnholt::GetLockBytesOfUrl(url, source));
        return QORHovUrlAndStreamManager::CopyILB2ToILB2(source.Get(), target);
    }

    [[nodiscard]] HRESULT ExportToFile(QORBaseUnknown&, const QORUnicodeString&, const QORUnicodeString&,
                                       const QORUnicodeString&, QORTyxImportExportParameters*) override
    {
        return E_FAIL;
    }

private:
    /// Any further parameter asks for something that a plain copy would not honour.
    static bool ReadInputPath(const QORTyxImportExportParameters& parameters, QORUnicodeString& path)
    {
        QORQuvAny role;
        return parameters.GetParameterListSize() == 2
               && SUCCEEDED(parameters.GetAnyParameterValue(tyx_cst().QORTyxRole, role))
               && SUCCEEDED(parameters.GetParameterValue("InputFilePath", path));
    }
};

/// Makes generic exporters for whoever instantiates one by name.
class QORTyxGenericExporterFactory : public QORBaseUnknown {
    QOR_CLASS(QORTyxGenericExporterFactory, QORBaseUnknown);

public:
    [[nodiscard]] HRESULT CreateInstance(void** instance)
    {
        if (!instance)
            return E_FAIL;
        *instance = static_cast<QORBaseUnknown*>(new QORTyxGenericExporter);
        return S_OK;
    }
};

}  // namespace

QOR_ANSWERS(QORTyxGenericExporter, QORITyxExporter);
QOR_DEFINE_EXTENSION(QORTyxGenericExporterFactory, "QORTyxGenericExporter", QORExtensionKind::Code);
QOR_ANSWERS(QORTyxGenericExporterFactory, QORICreateInstance);
