#pragma once

#include "varnholt/exchange/import_export/QORTyxUsageAndExtensionDescriptor.h"
#include "varnholt/platform/collections/QORQuvIter.h"
#include "varnholt/platform/object/QORHandle.h"

class QORComponentId;
class QORHovUrl;
class QORTyxImportExportParameters;
class QORTyxLifeCycleRootsBag;
class QORTyxLoadableDataUniqueKey;

inline constexpr HRESULT E_TYX_ExportIsEmpty = MakeResult(0x80040A51);
/// The exporter has not opened and closed its target, or has made no file.
inline constexpr HRESULT E_TYX_ExportTargetNotWritten = MakeResult(0x80040A52);

/// Runs the declared exporters and importers. Failures are logged; parameters may be null. What is not described here
/// is the operation of that name of the session's tables.
class QORTyxImportExportManager {
public:
    QORTyxImportExportManager() = delete;

    /// Adds the role to the parameters, as "QORTyxRole". Gives the exporter's own success code; E_UNEXPECTED when it
    /// throws, and one of the two codes above when it claims a success that its target does not show.
    [[nodiscard]] static HRESULT ExportFromComponentToFormatAndToUrl(
        QORBaseUnknown& component, const QORUnicodeString& extension, const QORUnicodeString& usage,
        const QORHovUrl& target, QORTyxImportExportParameters* parameters = nullptr, const QORUnicodeString& role = {});

    /// Needs a QORITyxImporter. The root carries a reference for the caller.
    [[nodiscard]] static HRESULT ImportUrlInsideSession(const QORHovUrl& source, const QORUnicodeString& extension,
                                                        const QORUnicodeString& usage,
                                                        QORTyxImportExportParameters* parameters,
                                                        QORBaseUnknown*& root);
    [[nodiscard]] static HRESULT ImportUrlInsideSession(const QORHovUrl& source, const QORUnicodeString& extension,
                                                        const QORUnicodeString& usage,
                                                        QORTyxImportExportParameters* parameters,
                                                        QORTyxLifeCycleRootsBag& roots);

    [[nodiscard]] static HRESULT GetOutliner(const QORUnicodeString& usage, const QORComponentId& component,
                                             QORBaseUnknown_var& outliner);
    static QORQuvIter<QORUnicodeString> GetOutlinerUsagesIterator();
    [[nodiscard]] static HRESULT GetSelector(const QORUnicodeString& source, const QORUnicodeString& interfaceName,
                                             QORBaseUnknown_var& selector);
    [[nodiscard]] static HRESULT GetSelector(const QORUnicodeString& context, const QORUnicodeString& source,
                                             const QORUnicodeString& interfaceName, QORBaseUnknown_var& selector);
    [[nodiscard]] static HRESULT GetUpdater(const QORUnicodeString& source, const QORUnicodeString& firstItem,
                                            const QORUnicodeString& thirdItem, const QORUnicodeString& secondItem,
                                            QORBaseUnknown_var& updater);

    [[nodiscard]] static HRESULT ImportFormatIsAvailable(const QORUnicodeString& extension,
                                                         const QORUnicodeString& usage);
    [[nodiscard]] static HRESULT ListAllAvailableFormatsAtExport(QORListPtrQORTyxUsageAndExtensionDescriptor& formats);
    [[nodiscard]] static HRESULT
    ListAllAvailableFormatsAtExportFromComponent(QORBaseUnknown& component,
                                                 QORListPtrQORTyxUsageAndExtensionDescriptor& formats);
    [[nodiscard]] static HRESULT ListAllAvailableFormatsToImport(QORListPtrQORTyxUsageAndExtensionDescriptor& formats);
    [[nodiscard]] static HRESULT
    RetrieveListOfImportFormatsFromURL(const QORHovUrl& url, const QORUnicodeString& extension,
                                       const QORUnicodeString& usage,
                                       QORListPtrQORTyxUsageAndExtensionDescriptor& formats);

    /// Whether the "EXPORT_STATUS" of an export asks for an extended visualisation stream, and the key of that stream.
    static bool StreamSynchroRequestedByTYX(const QORTyxImportExportParameters* parameters,
                                            QORTyxLoadableDataUniqueKey& key);
};
