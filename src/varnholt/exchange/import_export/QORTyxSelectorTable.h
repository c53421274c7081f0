#pragma once

#include "varnholt/exchange/import_export/QORTyxImportExportBaseTable.h"

class QORComponentId;

/// Which class selects the stream descriptors of which type of document.
class QORTyxSelectorTable : public QORTyxImportExportBaseTable {
public:
    explicit QORTyxSelectorTable(int size = kInitialSize)
        : QORTyxImportExportBaseTable(Kind::Selector, size)
    {
    }

    using QORTyxImportExportBaseTable::ReadCurrentLine;
    [[nodiscard]] HRESULT ReadCurrentLine(const QORUnicodeString& line, const QORUnicodeString& name,
                                          QORListPtrQORTyxImportExportHTableError& errors) override;

    /// The output must be empty. A failure is logged.
    [[nodiscard]] HRESULT GetSelector(const QORUnicodeString& context, const QORUnicodeString& source,
                                      const QORUnicodeString& interfaceName, QORBaseUnknown_var& selector);
    [[nodiscard]] HRESULT GetSelector(const QORUnicodeString& source, const QORUnicodeString& interfaceName,
                                      QORBaseUnknown_var& selector);
    /// The context is the component's type, or else its core type.
    [[nodiscard]] HRESULT GetSelector(const QORComponentId& component, const QORUnicodeString& source,
                                      const QORUnicodeString& interfaceName, QORBaseUnknown_var& selector);
};
