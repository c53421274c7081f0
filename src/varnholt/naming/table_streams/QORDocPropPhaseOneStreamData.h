#pragma once

#include "varnholt/platform/object/QORRef.h"

#include <cstddef>
#include <vector>

class QORDocumentProperty;
class QOROctetArray;
class QORSymbolProperty;

/// What a save in the older generation gathers before it writes: the document's own symbol, and those to be streamed.
class QORDocPropPhaseOneStreamData {
public:
    struct Entry {
        QORRef<QORSymbolProperty> symbol;
        QORRef<QOROctetArray> name;
        int index;
    };

    explicit QORDocPropPhaseOneStreamData(QORDocumentProperty& property);
    QORDocPropPhaseOneStreamData(const QORDocPropPhaseOneStreamData&) = delete;
    QORDocPropPhaseOneStreamData& operator=(const QORDocPropPhaseOneStreamData&) = delete;
    ~QORDocPropPhaseOneStreamData();

    /// Null when the document has no name of its own.
    QORSymbolProperty* GetOwnSymbol() const { return m_own.symbol.Get(); }
    /// In ascending order of index.
    const std::vector<Entry>& GetEntries() const { return m_entries; }

    /// The name to write for a symbol. They are asked for in order, the own symbol first.
    QOROctetArray& TakeNextName(const QORSymbolProperty& symbol);

private:
    Entry m_own;
    std::vector<Entry> m_entries;
    std::size_t m_cursor = 0;
};
