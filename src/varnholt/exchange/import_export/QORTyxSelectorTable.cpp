/*
 * Finds the class that selects stream descriptors, keyed by a source, an interface name and an
 * optional context type. ReadCurrentLine builds the key from the "From" and "Interface" cells. The
 * GetSelector overloads end in the one that takes a context: the shortest passes an empty context,
 * and the component overload tries the component's type and then its core type.
 */
#include "varnholt/exchange/import_export/QORTyxSelectorTable.h"

#include "varnholt/exchange/import_export/DeclarationLine.h"
#include "varnholt/exchange/import_export/ExchangeComponentTypes.h"
#include "varnholt/exchange/import_export/ExchangeErrors.h"
#include "varnholt/streams/descriptors/QORITyxStreamDescriptorDefineContext.h"

using namespace varnholt;

namespace {

// The source comes last and the type, if given, comes first. For the items "T" and "S" the key
// gets type "T" and source "S"; for "S" alone the type stays empty, which is a valid key without a
// context.
void ReadFrom(DeclarationLine& line, const DeclarationCell& cell, DeclarationKey& key)
{
    const std::vector<QORUnicodeString> items = cell.GetItems();
    if (items.empty() || items.size() > 2)
        return line.Refuse("From");
    key.source = items.back();
    if (items.size() == 2)
        key.type = items.front();
}

void ReadInterface(DeclarationLine& line, const DeclarationCell& cell, DeclarationKey& key)
{
    const std::optional<std::string_view>& value = cell.GetValue();
    const std::vector<QORUnicodeString> items = cell.GetItems();
    // A single item is taken as it was cut. With several items the whole value becomes the
    // interface name, so the cell is not refused for having more than one.
    if (value && !items.empty())  // the items are cut from the value
        key.interfaceName = items.size() == 1 ? items[0] : QORUnicodeString(*value);
    if (items.empty() || key.interfaceName.IsEmpty())
        line.Refuse("Interface");
}

}  // namespace

HRESULT QORTyxSelectorTable::ReadCurrentLine(const QORUnicodeString& text, const QORUnicodeString& name,
                                             QORListPtrQORTyxImportExportHTableError& errors)
{
    DeclarationLine line(GetDeclarationWord(), name, text);
    auto declaration = std::make_unique<QORTyxSelectorData>();
    DeclarationKey& key = declaration->key;
    for (const DeclarationCell& cell : line.GetCells()) {
        if (cell.Is("From"))
            ReadFrom(line, cell, key);
        else if (cell.Is("Interface"))
            ReadInterface(line, cell, key);
        else
            line.ReadOtherCellRefusingOn(cell);
    }
    // The type is not checked, since a declaration may do without a context.
    if (!line.IsRefused() && (key.source.IsEmpty() || key.interfaceName.IsEmpty()))
        line.Refuse(key.source.IsEmpty() ? "From" : "Interface");
    QOR_RETURN_IF_FAILED(Add(line, std::move(declaration), errors));
    return S_OK;
}

HRESULT QORTyxSelectorTable::GetSelector(const QORUnicodeString& context, const QORUnicodeString& source,
                                         const QORUnicodeString& interfaceName, QORBaseUnknown_var& selector)
{
    // The context and the interface name may be empty here; only an empty source or an output that
    // is already filled is refused, and that refusal is not logged.
    if (source.IsEmpty() || selector)
        return E_INVALIDARG;
    QOR_RETURN_IF_FAILED(BuildHT());

    using Selector = QORITyxStreamDescriptorDefineContext;
    Declaration* declaration = Find({.type = context, .interfaceName = interfaceName, .source = source});
    // QORITyxStreamDescriptorDefineContext is the only interface served. A declaration found under
    // another interface name still ends in E_FAIL, without an object being created.
    const HRESULT result = declaration && interfaceName == Selector::ClassName()
                               ? GetCreatedObject(*declaration, Selector::ClassId(), selector)
                               : E_FAIL;
    if (FAILED(result)) {
        // The first code means that a declaration was found but gave no selector, the second that
        // nothing was declared for this key.
        LogExchangeError({}, declaration ? "ERR_TYX_1000" : "ERR_TYX_1001", QORErrorType::Error,
                         {context, source, interfaceName});
    }
    return result;
}

HRESULT QORTyxSelectorTable::GetSelector(const QORUnicodeString& source, const QORUnicodeString& interfaceName,
                                         QORBaseUnknown_var& selector)
{
    return GetSelector(QORUnicodeString(), source, interfaceName, selector);
}

HRESULT QORTyxSelectorTable::GetSelector(const QORComponentId& component, const QORUnicodeString& source,
                                         const QORUnicodeString& interfaceName, QORBaseUnknown_var& selector)
{
    ExchangeComponentTypes types;
    QOR_RETURN_IF_FAILED(GetComponentTypes(component, types));
    // The first attempt logs its own failure, so the log can hold an error entry even though the
    // core type then succeeds. The result returned after that is the core type's alone.
    if (SUCCEEDED(GetSelector(types.typeName, source, interfaceName, selector)))
        return S_OK;
    LogExchangeError({}, "ERR_TYX_1003", QORErrorType::Information, {types.coreType});
    return GetSelector(types.coreType, source, interfaceName, selector);
}
