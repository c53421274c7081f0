/*
 * Maps a source and the three items of "Generates" to the converter class that performs the
 * update. ReadCurrentLine collects the cells, lets CheckComplete look for gaps and passes the
 * entry to Add. GetUpdater rebuilds the same key from its arguments and asks for the object as a
 * QORITyxConverter3.
 */
#include "varnholt/exchange/import_export/QORTyxUpdaterTable.h"

#include "varnholt/exchange/converters/QORITyxConverter.h"
#include "varnholt/exchange/import_export/DeclarationLine.h"

using namespace varnholt;

namespace {

// The items are stored as extension, role and usage, in that order. A cell without a value is not
// refused here; it leaves the key empty, and CheckComplete then refuses the line.
void ReadGenerates(DeclarationLine& line, const DeclarationCell& cell, DeclarationKey& key)
{
    const std::vector<QORUnicodeString> items = cell.GetItems();
    if (items.size() == 3) {
        key.extension = items[0];
        key.role = items[1];
        key.usage = items[2];
    } else if (cell.GetValue()) {
        line.Refuse("Generates");
    }
}

// Reports the first gap only. The role is left out on purpose of the key: an empty one is allowed,
// and GetUpdater accepts it too.
void CheckComplete(DeclarationLine& line, const DeclarationKey& key)
{
    if (key.source.IsEmpty())
        line.Refuse("From");
    else if (key.extension.IsEmpty() || key.usage.IsEmpty())
        line.Refuse("Generates");
    else if (!line.hasOn)
        line.Refuse("On");
}

}  // namespace

HRESULT QORTyxUpdaterTable::ReadCurrentLine(const QORUnicodeString& text, const QORUnicodeString& name,
                                            QORListPtrQORTyxImportExportHTableError& errors)
{
    DeclarationLine line(GetDeclarationWord(), name, text);
    // Set before the cells are read, as a starting value. It does not replace the "On" cell, which
    // CheckComplete still demands.
    line.location = StreamLocation::File;
    auto declaration = std::make_unique<QORTyxUpdaterData>();
    DeclarationKey& key = declaration->key;
    for (const DeclarationCell& cell : line.GetCells()) {
        if (cell.Is("From")) {
            if (const std::vector<QORUnicodeString> items = cell.GetItems(); items.size() == 1)
                key.source = items[0];
            else
                line.Refuse("From");
        } else if (cell.Is("Generates")) {
            ReadGenerates(line, cell, key);
        } else {
            line.ReadOtherCell(cell);
        }
    }
    if (!line.IsRefused())
        CheckComplete(line, key);
    QOR_RETURN_IF_FAILED(Add(line, std::move(declaration), errors));
    return S_OK;
}

HRESULT QORTyxUpdaterTable::GetUpdater(const QORUnicodeString& source, const QORUnicodeString& firstItem,
                                       const QORUnicodeString& thirdItem, const QORUnicodeString& secondItem,
                                       QORBaseUnknown_var& updater)
{
    if (source.IsEmpty() || firstItem.IsEmpty() || thirdItem.IsEmpty() || updater)
        return E_INVALIDARG;
    QOR_RETURN_IF_FAILED(BuildHT());
    // The arguments arrive as first, third, second. For "Generates" items "a", "b" and "c" the
    // call passes "a", "c", "b", and the key becomes extension "a", usage "c" and role "b", as
    // ReadGenerates stored it.
    Declaration* declaration = Find({.extension = firstItem, .usage = thirdItem, .role = secondItem, .source = source});
    return declaration ? GetCreatedObject(*declaration, QORITyxConverter3::ClassId(), updater) : E_FAIL;
}
