#pragma once

#include <cstddef>
#include <utility>
#include <vector>

/// Walks a copy of a collection's elements, so the collection may change or die meanwhile.
template <class T>
class QORQuvIter {
public:
    using value_type = T;

    QORQuvIter() = default;
    QORQuvIter(std::vector<T> items)
        : m_items(std::move(items))
    {
    }

    template <class Range>
    requires requires(const Range& range) { T(*range.begin()); }
    explicit QORQuvIter(const Range& items)
        : m_items(items.begin(), items.end())
    {
    }

    /// The number of all elements, walked or not.
    int Size() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }

    /// The next element, or null after the last.
    const T* Next() { return m_next < m_items.size() ? &m_items[m_next++] : nullptr; }
    void Reset() { m_next = 0; }

    /// The other's elements come after this one's.
    QORQuvIter& Chain(QORQuvIter other)
    {
        for (T& item : other.m_items)
            m_items.push_back(std::move(item));
        return *this;
    }

    /// Range-for walks all elements, wherever `Next` stands.
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<T> m_items;
    std::size_t m_next = 0;
};

template <class Key, class Value>
using QORQuvMapIter = QORQuvIter<std::pair<Key, Value>>;
