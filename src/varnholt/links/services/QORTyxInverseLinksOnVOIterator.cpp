/*
 * Steps through one list of virtual objects, fetched once at construction, by a position that
 * counts from 1, so the walk ends when the position exceeds the list's size.
 */
#include "varnholt/links/services/QORTyxInverseLinksOnVOIterator.h"

#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

QORTyxInverseLinksOnVOIterator::QORTyxInverseLinksOnVOIterator(QORILinkableObject& object)
    : m_impl(QORSymbolicLink::CreateInverseLinksOnVOIterator(object))
{
}

QORBaseUnknown* QORTyxInverseLinksOnVOIterator::operator()() const
{
    if (!m_impl || m_position > m_impl->objects.Size())
        return nullptr;
    QORBaseUnknown* const elem = m_impl->objects[m_position];
    QOR_ASSERT(elem);
    return elem;
}
