#pragma once

#include "varnholt/exchange/import_export/QORTyxImportExportBaseTable.h"
#include "varnholt/platform/collections/QORQuvIter.h"

#include <set>

class QORComponentId;

/// Which class computes which outline of which type of component.
class QORTyxOutlinerTable : public QORTyxImportExportBaseTable {
public:
    explicit QORTyxOutlinerTable(int size = kInitialSize)
        : QORTyxImportExportBaseTable(Kind::Outliner, size)
    {
    }

    using QORTyxImportExportBaseTable::ReadCurrentLine;
    [[nodiscard]] HRESULT ReadCurrentLine(const QORUnicodeString& line, const QORUnicodeString& name,
                                          QORListPtrQORTyxImportExportHTableError& errors) override;

    /// The output must be empty. E_FAIL when none is declared.
    [[nodiscard]] HRESULT GetOutliner(const QORUnicodeString& usage, const QORUnicodeString& type,
                                      QORBaseUnknown_var& outliner);
    [[nodiscard]] HRESULT GetOutliner(const QORUnicodeString& usage, const QORComponentId& component,
                                      QORBaseUnknown_var& outliner);

    /// The declared usages, sorted.
    QORQuvIter<QORUnicodeString> GetUsagesIter();

private:
    std::set<QORUnicodeString> m_usages;
};
