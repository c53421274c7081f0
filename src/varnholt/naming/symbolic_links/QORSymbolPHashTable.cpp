#include "varnholt/naming/symbolic_links/QORSymbolPHashTable.h"

#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

void QORSymbolPHashTable::Insert(QORSymbolicLink& link)
{
    QOR_ASSERT_TEXT(link.GetPointedObject(), "Pted");
    const bool isNew = m_links.emplace(link.GetPointedObject().Get(), &link).second;
    QOR_ASSERT_TEXT(isNew, "New==1");
}

QORSymbolicLink* QORSymbolPHashTable::Locate(QORBaseUnknown* object) const
{
    const auto filed = m_links.find(QORImplOf(object));
    return filed == m_links.end() ? nullptr : filed->second;
}

bool QORSymbolPHashTable::Remove(QORSymbolicLink& link)
{
    const auto filed = m_links.find(link.GetPointedObject().Get());
    if (filed == m_links.end() || filed->second != &link)
        return false;
    m_links.erase(filed);
    return true;
}
