#pragma once

#include "varnholt/base/support/PointerIndex.h"

class QORBaseUnknown;
class QORSymbolicLink;

/// Finds the symbolic link of a pointed object. It holds no references.
class QORSymbolPHashTable {
public:
    /// The object must have no link in the table yet.
    void Insert(QORSymbolicLink& link);
    /// By the object's implementation (`GetImpl`), which is what the link points at whichever interface was given.
    QORSymbolicLink* LocateImplementation(const QORBaseUnknown* implementation) const
    {
        const auto* const filed = m_links.Find(implementation);
        return filed ? filed->value : nullptr;
    }
    /// False when the link is not in the table.
    bool Remove(QORSymbolicLink& link);
    void RemoveAll() { m_links.Clear(); }
    int Size() const { return static_cast<int>(m_links.size()); }

private:
    /// Each link under its pointed object: the links of a document that is removed are the only ones its removal reads.
    varnholt::KeyedIndex<QORSymbolicLink> m_links;
};
