/*
 * Collects the symbols and names that a save in the older generation writes, before the writing
 * starts. The constructor injects a symbol for the document itself, kept out of the tables, and
 * then takes a snapshot of the symbols to be streamed. TakeNextName hands the names out through a
 * cursor that only moves forward, so one object serves one pass.
 */
#include "varnholt/naming/table_streams/QORDocPropPhaseOneStreamData.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/storage/properties/QOROctetArray.h"

QORDocPropPhaseOneStreamData::QORDocPropPhaseOneStreamData(QORDocumentProperty& property)
    : m_own{nullptr, nullptr, 0}
{
    if (QORDocument* document = property.GetDocument()) {
        m_own.symbol = property.InjectSymbolProperty(*QORSymbolicLink::create(document),
                                                     QORTyxRelationMetaData::GetDefaultRelationMetaData(), false,
                                                     QORDocumentProperty::InsertMode::DoNotInsertInTables);
        m_own.name = QORMakeRef<QOROctetArray>(m_own.symbol->GetName_B());
    }
    for (QORSymbolProperty* symbol : property.GetSymbols()) {
        // Always S_OK.
        if (symbol->ToBeStreamed())
            static_cast<void>(
                symbol->GetNameForSave(m_entries.emplace_back(Entry{symbol, nullptr, symbol->GetIndex()}).name.Out()));
    }
}

QORDocPropPhaseOneStreamData::~QORDocPropPhaseOneStreamData()
{
    // The own symbol exists just for the save and leaves the property with this object.
    if (m_own.symbol)
        m_own.symbol->remove();
}

QOROctetArray& QORDocPropPhaseOneStreamData::TakeNextName(const QORSymbolProperty& symbol)
{
    // Position 0 is the own symbol, so position n belongs to m_entries[n - 1]: the third call
    // returns the name in m_entries[1].
    const std::size_t position = m_cursor++;
    if (position == 0) {
        QOR_ASSERT_TEXT(m_own.symbol == &symbol, "Check==_Symbol");
        return *m_own.name;
    }
    QOR_ASSERT_TEXT(position <= m_entries.size() && m_entries[position - 1].symbol == &symbol,
                    "&(Obj->_Symbol)==Check");
    return *m_entries[position - 1].name;
}
