/*
 * Maps document addresses to records held by plain pointer, so neither Remove nor the table's end
 * frees a record.
 */
#include "varnholt/document/session/QORPrivateDocHashTable.h"

#include "varnholt/platform/errors/Assertions.h"

#include <algorithm>

// A negative size becomes 0, because -1 converted to the map's unsigned bucket count would ask for
// an enormous table.
QORPrivateDocHashTable::QORPrivateDocHashTable(int size)
    : m_couples(std::max(size, 0))
{
}

void QORPrivateDocHashTable::Insert(const QORBaseUnknown* document, QORCoupleForHTOnDoc& couple)
{
    // For a document already present, emplace keeps the old record and drops the new one.
    const bool inserted = m_couples.emplace(document, &couple).second;
    QOR_ASSERT_TEXT(inserted, "res==1");
}

QORCoupleForHTOnDoc* QORPrivateDocHashTable::GetHTForDoc(const QORBaseUnknown* document) const
{
    const auto found = m_couples.find(document);
    return found == m_couples.end() ? nullptr : found->second;
}

void QORPrivateDocHashTable::Remove(const QORBaseUnknown* document)
{
    const bool removed = m_couples.erase(document) != 0;
    QOR_ASSERT_TEXT(removed, "MyCouple");
}
