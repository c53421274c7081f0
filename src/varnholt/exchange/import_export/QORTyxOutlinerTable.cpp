/*
 * Maps a usage and a component type to the class that computes that outline. ReadCurrentLine takes
 * the type from "From" and the usage from "Compute", stores the entry through Add and notes the
 * usage in a sorted set for GetUsagesIter. A lookup by component first resolves its type name and
 * then takes the same path as a lookup by name.
 */
#include "varnholt/exchange/import_export/QORTyxOutlinerTable.h"

#include "varnholt/exchange/import_export/DeclarationLine.h"
#include "varnholt/exchange/import_export/ExchangeComponentTypes.h"
#include "varnholt/exchange/import_export/ExchangeErrors.h"
#include "varnholt/exchange/import_export/QORITyxOutliner.h"

using namespace varnholt;

HRESULT QORTyxOutlinerTable::ReadCurrentLine(const QORUnicodeString& text, const QORUnicodeString& name,
                                             QORListPtrQORTyxImportExportHTableError& errors)
{
    DeclarationLine line(GetDeclarationWord(), name, text);
    DeclarationKey key;
    for (const DeclarationCell& cell : line.GetCells()) {
        const std::vector<QORUnicodeString> items = cell.GetItems();
        if (cell.Is("From")) {
            if (items.size() == 1)
                key.type = items[0];
            else
                line.Refuse("From");
        } else if (cell.Is("Compute")) {
            // A cell with no item or with several leaves the usage as it was; if it is still
            // empty, the line is refused.
            if (items.size() == 1)
                key.usage = items[0];
            if (key.usage.IsEmpty())
                line.Refuse("Compute");
        } else {
            line.ReadOtherCellRefusingOn(cell);
        }
    }
    // A line already refused for a bad cell is not checked again for missing ones. When both cells
    // are absent, "From" is the one reported.
    if (!line.IsRefused() && (key.type.IsEmpty() || key.usage.IsEmpty()))
        line.Refuse(key.type.IsEmpty() ? "From" : "Compute");

    auto declaration = std::make_unique<QORTyxOutlinerData>();
    // The key is copied, not moved, because its usage is needed again after the declaration has
    // been handed over to Add.
    declaration->key = key;
    QOR_RETURN_IF_FAILED(Add(line, std::move(declaration), errors));
    // Reached only when Add succeeds. The set keeps one entry for a usage that several types
    // share.
    m_usages.insert(key.usage);
    return S_OK;
}

HRESULT QORTyxOutlinerTable::GetOutliner(const QORUnicodeString& usage, const QORUnicodeString& type,
                                         QORBaseUnknown_var& outliner)
{
    if (usage.IsEmpty() || type.IsEmpty() || outliner)
        return E_INVALIDARG;
    QOR_RETURN_IF_FAILED(BuildHT());
    Declaration* declaration = Find({.usage = usage, .type = type});
    return declaration ? GetCreatedObject(*declaration, QORITyxOutliner::ClassId(), outliner) : E_FAIL;
}

HRESULT QORTyxOutlinerTable::GetOutliner(const QORUnicodeString& usage, const QORComponentId& component,
                                         QORBaseUnknown_var& outliner)
{
    QORUnicodeString typeName;
    QOR_RETURN_IF_FAILED(GetModelerTypeName(component, typeName));
    const HRESULT result = GetOutliner(usage, typeName, outliner);
    // Only a missing interface is logged here. An undeclared pair goes back as plain E_FAIL,
    // without an entry from this method.
    if (result == E_NOINTERFACE)
        LogExchangeError({}, "ERR_TYX_0800", QORErrorType::Critical, {usage, typeName});
    return result;
}

QORQuvIter<QORUnicodeString> QORTyxOutlinerTable::GetUsagesIter()
{
    static_cast<void>(BuildHT());  // a table built in part lists what it has
    return QORQuvIter<QORUnicodeString>(m_usages);
}
