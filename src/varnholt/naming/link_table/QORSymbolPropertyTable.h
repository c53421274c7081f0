#pragma once

#include "varnholt/platform/object/Result.h"

#include <unordered_map>
#include <vector>

class QORLinkSolver;
class QORSymbolProperty;
class QORTyxRelationMetaData;

/// Finds the symbol of a solver and a relation meta data. It holds no references.
class QORSymbolPropertyTable {
public:
    /// A symbol that is marked to clean is passed over while the switch "ToCleanSymbolUnavailable" is on.
    QORSymbolProperty* Find(const QORLinkSolver* solver, const QORTyxRelationMetaData* metaData) const;
    /// Visits every symbol of the solver, of any meta data, in place.
    template <class Visit>
    void ForEach(const QORLinkSolver* solver, Visit visit) const
    {
        for (auto [entry, last] = m_symbols.equal_range(solver); entry != last; ++entry)
            visit(*entry->second);
    }
    [[nodiscard]] HRESULT Insert(QORSymbolProperty& symbol);
    [[nodiscard]] HRESULT Remove(QORSymbolProperty& symbol);
    [[nodiscard]] HRESULT RemoveAll();
    int Size() const { return static_cast<int>(m_symbols.size()); }

private:
    std::unordered_multimap<const QORLinkSolver*, QORSymbolProperty*> m_symbols;
};
