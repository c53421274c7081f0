#pragma once

#include "varnholt/exchange/import_export/QORTyxImportExportBaseTable.h"

/// Which class updates a document from which source.
class QORTyxUpdaterTable : public QORTyxImportExportBaseTable {
public:
    explicit QORTyxUpdaterTable(int size = kInitialSize)
        : QORTyxImportExportBaseTable(Kind::Updater, size)
    {
    }

    using QORTyxImportExportBaseTable::ReadCurrentLine;
    [[nodiscard]] HRESULT ReadCurrentLine(const QORUnicodeString& line, const QORUnicodeString& name,
                                          QORListPtrQORTyxImportExportHTableError& errors) override;

    /// The items are those of "Generates"; only the second may be empty. The updater is a QORITyxConverter3, and the
    /// output must be empty. E_FAIL when none is declared.
    [[nodiscard]] HRESULT GetUpdater(const QORUnicodeString& source, const QORUnicodeString& firstItem,
                                     const QORUnicodeString& thirdItem, const QORUnicodeString& secondItem,
                                     QORBaseUnknown_var& updater);
};
