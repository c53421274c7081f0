/*
 * Keeps the links that a factory owns, found by id, as a thin layer over NumberedSlots. Lookups
 * lend a plain pointer or reference and ownership stays here, while Take, TakeAny and Exchange
 * hand it to the caller.
 */
#include "varnholt/links/objects/TicketsById.h"

#include "varnholt/links/objects/QORTyxLinkInterface.h"

namespace varnholt {

TicketsById::TicketsById() = default;

TicketsById::~TicketsById() = default;

QORTyxLinkInterface* TicketsById::Find(unsigned id) const
{
    const OwnedLink* const link = m_slots.Find(id);
    return link ? link->get() : nullptr;
}

bool TicketsById::Insert(unsigned id, OwnedLink& link)
{
    return m_slots.Insert(id, link);
}

TicketsById::OwnedLink TicketsById::Take(unsigned id)
{
    return m_slots.Take(id);
}

void TicketsById::Exchange(unsigned id, OwnedLink& link)
{
    m_slots.Exchange(id, link);
}

QORTyxLinkInterface& TicketsById::Any() const
{
    // Newest is dereferenced at once, so the set has to hold a link.
    return *m_slots.Newest();
}

TicketsById::OwnedLink TicketsById::TakeAny()
{
    return m_slots.TakeNewest();
}

std::vector<QORTyxLinkInterface*> TicketsById::InIdOrder() const
{
    std::vector<QORTyxLinkInterface*> links;
    links.reserve(m_slots.size());
    m_slots.VisitInOrder([&](const OwnedLink& link) { links.push_back(link.get()); });
    return links;
}

}  // namespace varnholt
