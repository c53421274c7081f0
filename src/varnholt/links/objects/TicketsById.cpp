#include "varnholt/links/objects/TicketsById.h"

#include "varnholt/links/objects/QORTyxLinkInterface.h"

#include <algorithm>

namespace varnholt {

TicketsById::TicketsById() = default;

TicketsById::~TicketsById() = default;

bool TicketsById::FitsTheVector(unsigned id) const
{
    // Room for twice the links, and a few more, leaves at least one place in three in use.
    constexpr std::size_t kSlack = 64;
    return id < m_dense.size() || id <= 2 * m_count + kSlack;
}

QORTyxLinkInterface* TicketsById::Find(unsigned id) const
{
    if (id < m_dense.size() && m_dense[id])
        return m_dense[id].get();
    if (m_sparse.empty())
        return nullptr;
    const auto found = m_sparse.find(id);
    return found == m_sparse.end() ? nullptr : found->second.get();
}

bool TicketsById::Insert(unsigned id, OwnedLink& link)
{
    if (Find(id))
        return false;
    if (!FitsTheVector(id)) {
        m_sparse.emplace(id, std::move(link));
    } else {
        if (id >= m_dense.size())
            m_dense.resize(std::size_t{id} + 1);
        m_dense[id] = std::move(link);
    }
    ++m_count;
    return true;
}

TicketsById::OwnedLink TicketsById::TakeAny()
{
    if (m_dense.empty()) {
        OwnedLink taken = std::move(m_sparse.begin()->second);
        m_sparse.erase(m_sparse.begin());
        --m_count;
        return taken;
    }
    OwnedLink taken = std::move(m_dense.back());
    PopEmptyPlaces();
    --m_count;
    return taken;
}

void TicketsById::PopEmptyPlaces()
{
    while (!m_dense.empty() && !m_dense.back())
        m_dense.pop_back();
}

TicketsById::OwnedLink TicketsById::Take(unsigned id)
{
    OwnedLink taken;
    if (id < m_dense.size() && m_dense[id]) {
        taken = std::move(m_dense[id]);
        PopEmptyPlaces();
    } else if (const auto found = m_sparse.find(id); found != m_sparse.end()) {
        taken = std::move(found->second);
        m_sparse.erase(found);
    }
    if (taken)
        --m_count;
    return taken;
}

TicketsById::OwnedLink TicketsById::Exchange(unsigned id, OwnedLink link)
{
    OwnedLink former = Take(id);
    if (link)
        Insert(id, link);
    return former;
}

QORTyxLinkInterface& TicketsById::Any() const
{
    return m_dense.empty() ? *m_sparse.begin()->second : *m_dense.back();
}

std::vector<QORTyxLinkInterface*> TicketsById::InIdOrder() const
{
    std::vector<std::pair<unsigned, QORTyxLinkInterface*>> sparse;
    for (const auto& [id, link] : m_sparse)
        sparse.emplace_back(id, link.get());
    std::ranges::sort(sparse);

    std::vector<QORTyxLinkInterface*> links;
    links.reserve(m_count);
    auto next = sparse.begin();
    for (std::size_t id = 0; id < m_dense.size(); ++id) {
        for (; next != sparse.end() && next->first < id; ++next)
            links.push_back(next->second);
        if (m_dense[id])
            links.push_back(m_dense[id].get());
    }
    for (; next != sparse.end(); ++next)
        links.push_back(next->second);
    return links;
}

}  // namespace varnholt
