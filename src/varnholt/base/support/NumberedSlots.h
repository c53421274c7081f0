#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace varnholt {

/// Owned items by number, for numbers that their owner gives one after another. Most items sit in a vector at their
/// number; a number far beyond the others, as a file may hold, goes to a map, which keeps the memory in proportion to
/// the items. `Owned` is an owning handle that tests true when it holds an item and is empty when made by default.
template <class Owned>
class NumberedSlots {
public:
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

    /// The handle at the number; null when there is none.
    const Owned* Find(std::uint32_t number) const
    {
        if (number < m_dense.size() && m_dense[number])
            return &m_dense[number];
        if (m_sparse.empty())
            return nullptr;
        const auto found = m_sparse.find(number);
        return found == m_sparse.end() ? nullptr : &found->second;
    }

    /// False, and the item left with the caller, when the number holds one already.
    bool Insert(std::uint32_t number, Owned& item)
    {
        if (Find(number))
            return false;
        if (!FitsTheVector(number)) {
            m_sparse.emplace(number, std::move(item));
        } else {
            if (number == m_dense.size()) {
                m_dense.push_back(std::move(item));  // the next number, as most are
            } else {
                if (number > m_dense.size())
                    m_dense.resize(std::size_t{number} + 1);
                m_dense[number] = std::move(item);
            }
        }
        ++m_count;
        return true;
    }

    /// Puts the item, which may not be empty, at the number, and hands the caller the one that was there, or an empty
    /// handle. An item that takes the place of another moves in place; a new one is inserted, and should memory run
    /// out for it, nothing changed and the caller keeps the item.
    void Exchange(std::uint32_t number, Owned& item)
    {
        if (const Owned* const present = Find(number)) {
            std::swap(const_cast<Owned&>(*present), item);
            return;
        }
        static_cast<void>(Insert(number, item));  // there is none to refuse it
    }

    /// Empty when there is none. Most items lie in the vector, whose place is emptied in line.
    Owned Take(std::uint32_t number)
    {
        if (number >= m_dense.size() || !m_dense[number])
            return TakeSparse(number);
        Owned taken = std::move(m_dense[number]);
        PopEmptyPlaces();
        --m_count;
        return taken;
    }

    /// The item of the highest number; there must be one.
    const Owned& Newest() const { return NewestIsSparse() ? m_sparse.rbegin()->second : m_dense.back(); }

    /// Takes the item that Newest gives.
    Owned TakeNewest()
    {
        Owned taken;
        if (NewestIsSparse()) {
            const auto last = std::prev(m_sparse.end());
            taken = std::move(last->second);
            m_sparse.erase(last);
        } else {
            taken = std::move(m_dense.back());
            PopEmptyPlaces();
        }
        --m_count;
        return taken;
    }

    /// Visits every handle by increasing number. The visit may not add or take out items.
    template <class Visit>
    void VisitInOrder(Visit visit) const
    {
        auto next = m_sparse.begin();
        for (std::size_t number = 0; number < m_dense.size(); ++number) {
            for (; next != m_sparse.end() && next->first < number; ++next)
                visit(next->second);
            if (m_dense[number])
                visit(m_dense[number]);
        }
        for (; next != m_sparse.end(); ++next)
            visit(next->second);
    }

    /// Hands each handle to `release`, newest first, and empties its place before the next; then empties.
    template <class Release>
    void ReleaseNewestFirst(Release release)
    {
        auto sparse = m_sparse.rbegin();
        const auto releaseOne = [&](Owned& item) {
            release(item);
            item = Owned{};
        };
        for (std::size_t number = m_dense.size(); number-- > 0;) {
            for (; sparse != m_sparse.rend() && sparse->first > number; ++sparse)
                releaseOne(sparse->second);
            if (m_dense[number])
                releaseOne(m_dense[number]);
        }
        for (; sparse != m_sparse.rend(); ++sparse)
            releaseOne(sparse->second);
        m_dense.clear();
        m_sparse.clear();
        m_count = 0;
    }

private:
    [[gnu::noinline]] Owned TakeSparse(std::uint32_t number)
    {
        Owned taken;
        if (const auto found = m_sparse.find(number); found != m_sparse.end()) {
            taken = std::move(found->second);
            m_sparse.erase(found);
        }
        if (taken)
            --m_count;
        return taken;
    }

    bool FitsTheVector(std::uint32_t number) const
    {
        // Room for twice the items, and a few more, leaves at least one place in three in use.
        constexpr std::size_t kSlack = 64;
        return number < m_dense.size() || number <= 2 * m_count + kSlack;
    }

    bool NewestIsSparse() const
    {
        return !m_sparse.empty() && (m_dense.empty() || m_sparse.rbegin()->first >= m_dense.size());
    }

    void PopEmptyPlaces()
    {
        while (!m_dense.empty() && !m_dense.back())
            m_dense.pop_back();
    }

    std::vector<Owned> m_dense;  ///< Never ends with an empty place.
    std::map<std::uint32_t, Owned> m_sparse;
    std::size_t m_count = 0;
};

}  // namespace varnholt
