#include "varnholt/exchange/import_export/QORTyxImportExportManager.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/exchange/import_export/QORTyxExporterTable.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/exchange/import_export/QORTyxImporterTable.h"
#include "varnholt/exchange/import_export/QORTyxOutlinerTable.h"
#include "varnholt/exchange/import_export/QORTyxSelectorTable.h"
#include "varnholt/exchange/import_export/QORTyxUpdaterTable.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/streams/descriptors/QORTyxLoadableDataUniqueKey.h"

namespace {

using Formats = QORListPtrQORTyxUsageAndExtensionDescriptor;

QORTyxSessionPrivateData& Session()
{
    return QORTyxSessionPrivateData::GetRef();
}

}  // namespace

HRESULT QORTyxImportExportManager::GetOutliner(const QORUnicodeString& usage, const QORComponentId& component,
                                               QORBaseUnknown_var& outliner)
{
    return Session().GetOutlinerTable().GetOutliner(usage, component, outliner);
}

QORQuvIter<QORUnicodeString> QORTyxImportExportManager::GetOutlinerUsagesIterator()
{
    return Session().GetOutlinerTable().GetUsagesIter();
}

HRESULT QORTyxImportExportManager::GetSelector(const QORUnicodeString& source, const QORUnicodeString& interfaceName,
                                               QORBaseUnknown_var& selector)
{
    return Session().GetSelectorTable().GetSelector(source, interfaceName, selector);
}

HRESULT QORTyxImportExportManager::GetSelector(const QORUnicodeString& context, const QORUnicodeString& source,
                                               const QORUnicodeString& interfaceName, QORBaseUnknown_var& selector)
{
    return Session().GetSelectorTable().GetSelector(context, source, interfaceName, selector);
}

HRESULT QORTyxImportExportManager::GetUpdater(const QORUnicodeString& source, const QORUnicodeString& firstItem,
                                              const QORUnicodeString& thirdItem, const QORUnicodeString& secondItem,
                                              QORBaseUnknown_var& updater)
{
    return Session().GetUpdaterTable().GetUpdater(source, firstItem, thirdItem, secondItem, updater);
}

HRESULT QORTyxImportExportManager::ImportFormatIsAvailable(const QORUnicodeString& extension,
                                                           const QORUnicodeString& usage)
{
    return Session().GetImporterTable().ImportFormatIsAvailable(extension, usage);
}

HRESULT QORTyxImportExportManager::ListAllAvailableFormatsAtExport(Formats& formats)
{
    return Session().GetExporterTable().ListAllAvailableFormatsAtExport(formats);
}

HRESULT QORTyxImportExportManager::ListAllAvailableFormatsAtExportFromComponent(QORBaseUnknown& component,
                                                                                Formats& formats)
{
    const QORIComponent_var asComponent = &component;
    return Session().GetExporterTable().ListAllAvailableFormatsAtExportFromComponent(asComponent.Get(), formats);
}

HRESULT QORTyxImportExportManager::ListAllAvailableFormatsToImport(Formats& formats)
{
    return Session().GetImporterTable().ListAllAvailableFormatsToImport(formats);
}

HRESULT QORTyxImportExportManager::RetrieveListOfImportFormatsFromURL(const QORHovUrl& url,
                                                                      const QORUnicodeString& extension,
                                                                      const QORUnicodeString& usage, Formats& formats)
{
    return Session().GetImporterTable().RetrieveListOfImportFormatsFromURL(url, extension, usage, formats);
}

bool QORTyxImportExportManager::StreamSynchroRequestedByTYX(const QORTyxImportExportParameters* parameters,
                                                            QORTyxLoadableDataUniqueKey& key)
{
    QORUnicodeString status;
    if (!parameters || FAILED(parameters->GetParameterValue(tyx_cst().EXPORT_STATUS, status)))
        return false;
    const bool synchronizes = status.ReplaceSubString(tyx_cst().SynchronizeExtendedVisu + "_", "");
    const bool declares = status.ReplaceSubString(tyx_cst().DeclareExtendedVisu + "_", "");
    if (!synchronizes && !declares)
        return false;
    key = {QORTyxStreamDescriptorFormat_AuthoringVisu, tyx_cst().EXTENDED, status};
    return true;
}
