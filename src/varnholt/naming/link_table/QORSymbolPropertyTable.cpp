/*
 * Files symbols under the solver they hold when inserted, and tells those of one solver apart by
 * meta data on lookup or by address on removal. Removal searches under the symbol's current
 * solver, so a symbol has to leave the table before it lets go of that solver.
 */
#include "varnholt/naming/link_table/QORSymbolPropertyTable.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"

#include <algorithm>

namespace {

auto FindEntry(auto& symbols, QORSymbolProperty& symbol)
{
    const auto [first, last] = symbols.equal_range(symbol.GetSolver());
    // Several symbols can share a solver, so only the address identifies the entry. The end of the
    // solver's range need not be the end of the map, hence the translation below for the caller's
    // test.
    const auto entry = std::find_if(first, last, [&](const auto& filed) { return filed.second == &symbol; });
    return entry == last ? symbols.end() : entry;
}

}  // namespace

QORSymbolProperty* QORSymbolPropertyTable::Find(const QORLinkSolver* solver,
                                                const QORTyxRelationMetaData* metaData) const
{
    QOR_ASSERT_TEXT(solver, "Solver");  // the caller's contract
    QOR_ASSERT_TEXT(metaData, "MD");    // the caller's contract
    for (auto [entry, last] = m_symbols.equal_range(solver); entry != last; ++entry) {
        QORSymbolProperty* symbol = entry->second;
        const bool isUnavailable =
            symbol->ToClean() && QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::ToCleanSymbolUnavailable);
        if (!isUnavailable && symbol->GetRelationMetaData() == metaData)
            return symbol;
    }
    return nullptr;
}

HRESULT QORSymbolPropertyTable::Insert(QORSymbolProperty& symbol)
{
    // An entry with the same solver and meta data does not prevent this one, for instance when
    // Find passed over a symbol marked to clean.
    m_symbols.emplace(symbol.GetSolver(), &symbol);
    return S_OK;
}

HRESULT QORSymbolPropertyTable::Remove(QORSymbolProperty& symbol)
{
    const auto entry = FindEntry(m_symbols, symbol);
    QOR_ASSERT_TEXT(entry != m_symbols.end(), "Symbol2");
    m_symbols.erase(entry);
    return S_OK;
}

HRESULT QORSymbolPropertyTable::RemoveAll()
{
    m_symbols.clear();
    return S_OK;
}
