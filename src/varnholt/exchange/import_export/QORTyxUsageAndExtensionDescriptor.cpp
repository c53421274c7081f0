/*
 * Holds one offered format and, where a preview class is named, creates an object of that class to
 * supply the data source builder for the import preview. The extension and usage travel to that
 * object as named parameters.
 */
#include "varnholt/exchange/import_export/QORTyxUsageAndExtensionDescriptor.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/exchange/import_export/QORITyxXImportExportDefinition.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/platform/object/Instantiation.h"

// Leaves the preview class and the role empty, so a descriptor made this way reports no preview
// and gets E_FAIL when asked for a builder.
QORTyxUsageAndExtensionDescriptor::QORTyxUsageAndExtensionDescriptor(QORUnicodeString extension, QORUnicodeString usage,
                                                                     std::uint8_t visible)
    : QORTyxUsageAndExtensionDescriptor(std::move(extension), std::move(usage), {}, {}, visible)
{
}

QORTyxUsageAndExtensionDescriptor::QORTyxUsageAndExtensionDescriptor(QORUnicodeString extension, QORUnicodeString usage,
                                                                     QORUnicodeString previewClass,
                                                                     QORUnicodeString role, std::uint8_t visible)
    : m_extension(std::move(extension))
    , m_usage(std::move(usage))
    , m_previewClass(std::move(previewClass))
    , m_role(std::move(role))
    , m_visible(visible)
{
}

HRESULT QORTyxUsageAndExtensionDescriptor::GetDataSourceBuilderForImportPreview(
    QORITyxPLMDataSourceBuilderForImportPreview*& builder) const
{
    // Cleared first, so that the early returns below leave the caller with null and nothing to
    // release.
    builder = nullptr;
    if (!HasPreviewForImport())
        return E_FAIL;
    QORITyxXImportExportDefinition_var preview;
    QOR_RETURN_IF_FAILED(QORInstantiateComponent(m_previewClass, preview));

    // The set and the preview object are both local and are let go on return; only the builder is
    // handed on to the caller.
    const auto parameters = QORMakeRef<QORTyxImportExportParameters>();
    // A named parameter is never refused.
    static_cast<void>(parameters->RegisterParameter(tyx_cst().QORTyxExtension, m_extension));
    static_cast<void>(parameters->RegisterParameter(tyx_cst().QORTyxUsage, m_usage));
    return preview->GetDataSourceBuilderForImportPreview(*parameters, builder);
}
