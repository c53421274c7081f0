/*
 * Records which copy belongs to which link, keyed by the address of the source, in a table
 * allocated at the first insertion.
 */
#include "varnholt/relations/tables/QORTyxLinkMap.h"

HRESULT QORTyxLinkMap::Insert(const QORTyxLink& source, QORTyxLink& copy)
{
    if (!m_copies)
        m_copies = std::make_shared<decltype(m_copies)::element_type>();
    // An existing entry is never replaced: after (a, b), inserting (a, c) fails and a still maps
    // to b.
    const auto [entry, isNew] = m_copies->try_emplace(&source, &copy);
    return entry->second == &copy ? YesOrNo(isNew) : E_FAIL;
}

HRESULT QORTyxLinkMap::ReadMapping(MapOrientation, const QORTyxLink& link, QORTyxLink*& copy) const
{
    copy = m_copies && m_copies->contains(&link) ? m_copies->at(&link) : nullptr;
    return YesOrNo(copy);
}
