#include "varnholt/naming/symbolic_links/QORSymbolPHashTable.h"

#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

const void* QORSymbolPHashTable::PointedObjectOf::operator()(const QORSymbolicLink* link) const
{
    return link->GetPointedObject().Get();
}

void QORSymbolPHashTable::Insert(QORSymbolicLink& link)
{
    QOR_ASSERT_TEXT(link.GetPointedObject(), "Pted");
    const bool isNew = m_links.InsertNew(&link);
    QOR_ASSERT_TEXT(isNew, "New==1");
}

QORSymbolicLink* QORSymbolPHashTable::LocateImplementation(const QORBaseUnknown* implementation) const
{
    QORSymbolicLink* const* const filed = m_links.Find(implementation);
    return filed ? *filed : nullptr;
}

bool QORSymbolPHashTable::Remove(QORSymbolicLink& link)
{
    QORSymbolicLink** const filed = m_links.Find(link.GetPointedObject().Get());
    if (!filed || *filed != &link)
        return false;
    m_links.EraseFound(filed);
    return true;
}
