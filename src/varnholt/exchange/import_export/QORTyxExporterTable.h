#pragma once

#include "varnholt/exchange/import_export/QORTyxImportExportBaseTable.h"
#include "varnholt/exchange/import_export/QORTyxUsageAndExtensionDescriptor.h"

class QORComponentId;
class QORIComponent;
class QORTyxImportExportParameters;

/// Which class exports which type of component to which format.
class QORTyxExporterTable : public QORTyxImportExportBaseTable {
public:
    explicit QORTyxExporterTable(int size = kInitialSize)
        : QORTyxImportExportBaseTable(Kind::Exporter, size)
    {
    }

    using QORTyxImportExportBaseTable::ReadCurrentLine;
    [[nodiscard]] HRESULT ReadCurrentLine(const QORUnicodeString& line, const QORUnicodeString& name,
                                          QORListPtrQORTyxImportExportHTableError& errors) override;

    /// Tries the component's own type, then its core type, each with the role and then without. The parameters may be
    /// null. A failure is logged.
    [[nodiscard]] HRESULT GetExporter(const QORComponentId& component, const QORUnicodeString& extension,
                                      const QORUnicodeString& usage, const QORUnicodeString& role,
                                      const QORTyxImportExportParameters* parameters, StreamLocation& location,
                                      QORBaseUnknown_var& exporter);

    /// Whether an exporter of the component's "QORData" generates its stream synchronously. S_FALSE without exporter.
    [[nodiscard]] HRESULT GetSDGenerationStatusForQORData(const QORComponentId& component, unsigned char& generates);

    /// These append.
    [[nodiscard]] HRESULT ListAllAvailableFormatsAtExport(QORListPtrQORTyxUsageAndExtensionDescriptor& formats);
    [[nodiscard]] HRESULT
    ListAllAvailableFormatsAtExportFromComponent(const QORComponentId& component,
                                                 QORListPtrQORTyxUsageAndExtensionDescriptor& formats);
    [[nodiscard]] HRESULT
    ListAllAvailableFormatsAtExportFromComponent(QORIComponent* component,
                                                 QORListPtrQORTyxUsageAndExtensionDescriptor& formats);

private:
    [[nodiscard]] HRESULT TryKey(const varnholt::DeclarationKey& key, const QORTyxImportExportParameters* parameters,
                                 StreamLocation& location, QORBaseUnknown_var& exporter);
    /// The visibility of a descriptor: 1 or 0, or what the declaration's own class answers.
    static std::uint8_t IsVisibleFor(const Declaration& declaration, const QORComponentId& component);
};
