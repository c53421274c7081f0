#include "varnholt/naming/symbolic_links/QORSymbolPHashTable.h"

#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

void QORSymbolPHashTable::Insert(QORSymbolicLink& link)
{
    const QORBaseUnknown* const pointed = link.GetPointedObject().Get();
    QOR_ASSERT_TEXT(pointed, "Pted");
    const bool isNew = m_links.InsertNew({pointed, &link});
    QOR_ASSERT_TEXT(isNew, "New==1");
}

bool QORSymbolPHashTable::Remove(QORSymbolicLink& link)
{
    auto* const filed = m_links.Find(link.GetPointedObject().Get());
    if (!filed || filed->value != &link)
        return false;
    m_links.EraseFound(filed);
    return true;
}
