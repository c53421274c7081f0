#pragma once

#include "varnholt/base/support/NumberedSlots.h"

#include <cstddef>
#include <memory>
#include <vector>

class QORTyxLinkInterface;

namespace varnholt {

/// The valid links of a factory by id, which the factory gives one after another (an id far beyond the others may come
/// from a stream).
class TicketsById {
public:
    using OwnedLink = std::unique_ptr<QORTyxLinkInterface>;

    TicketsById();
    TicketsById(const TicketsById&) = delete;
    TicketsById& operator=(const TicketsById&) = delete;
    ~TicketsById();

    bool empty() const { return m_slots.empty(); }
    std::size_t size() const { return m_slots.size(); }

    /// Null when there is none.
    QORTyxLinkInterface* Find(unsigned id) const;
    /// False, and the link left with the caller, when the id holds one already.
    bool Insert(unsigned id, OwnedLink& link);
    /// Empty when there is none.
    OwnedLink Take(unsigned id);
    /// Puts the link at the id, and hands the caller in `link` the one that was there, or an empty handle. A link that
    /// takes the place of another needs no memory; should memory run out for a new one, the caller keeps it.
    void Exchange(unsigned id, OwnedLink& link);
    /// The link of the highest id; the set must not be empty.
    QORTyxLinkInterface& Any() const;
    /// Takes the link that Any gives.
    OwnedLink TakeAny();
    /// Every link, by increasing id.
    std::vector<QORTyxLinkInterface*> InIdOrder() const;

private:
    NumberedSlots<OwnedLink> m_slots;
};

}  // namespace varnholt
