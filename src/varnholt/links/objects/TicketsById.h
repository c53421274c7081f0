#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

class QORTyxLinkInterface;

namespace varnholt {

/// The valid links of a factory by id. The ids that the factory gives follow each other, so most links sit in a
/// vector at their id; an id far beyond the others, as a stream may hold, goes to a hash map, which keeps the memory in
/// proportion to the links.
class TicketsById {
public:
    using OwnedLink = std::unique_ptr<QORTyxLinkInterface>;

    TicketsById();
    TicketsById(const TicketsById&) = delete;
    TicketsById& operator=(const TicketsById&) = delete;
    ~TicketsById();

    bool empty() const { return m_count == 0; }
    std::size_t size() const { return m_count; }

    /// Null when there is none.
    QORTyxLinkInterface* Find(unsigned id) const;
    /// False, and the link left with the caller, when the id holds one already.
    bool Insert(unsigned id, OwnedLink& link);
    /// Empty when there is none.
    OwnedLink Take(unsigned id);
    /// Puts the link at the id, and gives the one that was there.
    OwnedLink Exchange(unsigned id, OwnedLink link);
    /// The link of the highest id in the vector, else any; the set must not be empty.
    QORTyxLinkInterface& Any() const;
    /// Takes the link that Any gives.
    OwnedLink TakeAny();
    /// Every link, by increasing id.
    std::vector<QORTyxLinkInterface*> InIdOrder() const;

private:
    bool FitsTheVector(unsigned id) const;
    void PopEmptyPlaces();

    std::vector<OwnedLink> m_dense;  ///< Never ends with an empty place.
    std::unordered_map<unsigned, OwnedLink> m_sparse;
    std::size_t m_count = 0;
};

}  // namespace varnholt
