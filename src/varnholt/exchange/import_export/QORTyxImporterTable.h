#pragma once

#include "varnholt/exchange/import_export/QORTyxImportExportBaseTable.h"
#include "varnholt/exchange/import_export/QORTyxUsageAndExtensionDescriptor.h"

class QORHovUrl;
class QORTyxImportExportParameters;

/// Which class imports which format.
class QORTyxImporterTable : public QORTyxImportExportBaseTable {
public:
    explicit QORTyxImporterTable(int size = kInitialSize)
        : QORTyxImportExportBaseTable(Kind::Importer, size)
    {
    }

    using QORTyxImportExportBaseTable::ReadCurrentLine;
    [[nodiscard]] HRESULT ReadCurrentLine(const QORUnicodeString& line, const QORUnicodeString& name,
                                          QORListPtrQORTyxImportExportHTableError& errors) override;

    /// The importer answers QORITyxImporter or QORITyxImporter2. E_FAIL when none is declared.
    [[nodiscard]] HRESULT GetImporter(const QORUnicodeString& extension, const QORUnicodeString& usage,
                                      const QORTyxImportExportParameters* parameters, StreamLocation& location,
                                      unsigned char& generatesFileInCache, QORBaseUnknown_var& importer);
    /// E_FAIL when none is declared.
    [[nodiscard]] HRESULT ImportFormatIsAvailable(const QORUnicodeString& extension, const QORUnicodeString& usage);

    /// Appends.
    [[nodiscard]] HRESULT ListAllAvailableFormatsToImport(QORListPtrQORTyxUsageAndExtensionDescriptor& formats);
    /// Appends the formats whose importers recognise the content. An empty extension or usage stands for any.
    /// The result is the last importer's.
    [[nodiscard]] HRESULT RetrieveListOfImportFormatsFromURL(const QORHovUrl& url, const QORUnicodeString& extension,
                                                             const QORUnicodeString& usage,
                                                             QORListPtrQORTyxUsageAndExtensionDescriptor& formats);

private:
    [[nodiscard]] HRESULT FindImporter(const QORUnicodeString& extension, const QORUnicodeString& usage,
                                       Declaration*& declaration);
    [[nodiscard]] static HRESULT GetImporterObject(Declaration& declaration, QORBaseUnknown_var& importer);
    /// The visibility of a descriptor: 1 or 0, or what the declaration's own class answers.
    static std::uint8_t IsVisible(const Declaration& declaration);
};
