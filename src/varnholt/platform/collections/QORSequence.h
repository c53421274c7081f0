#pragma once

#include "varnholt/platform/errors/Assertions.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

/// An owned, resizable run of elements counted from 0. It converts to a `std::span`.
template <class T>
class QORSequence {
public:
    using value_type = T;

    QORSequence() = default;
    /// An empty sequence with room for that many elements.
    explicit QORSequence(int capacity) { max(capacity); }
    QORSequence(std::initializer_list<T> items)
        : m_items(items)
    {
    }
    QORSequence(std::vector<T> items)
        : m_items(std::move(items))
    {
    }
    explicit QORSequence(std::span<const T> items)
        : m_items(items.begin(), items.end())
    {
    }

    std::size_t length() const { return m_items.size(); }
    /// Cuts the sequence, or fills it up with default elements.
    void length(std::size_t count) { m_items.resize(count); }

    /// Makes room for at least that many elements, and gives the capacity.
    int max(int capacity)
    {
        if (capacity > 0)
            m_items.reserve(static_cast<std::size_t>(capacity));
        return static_cast<int>(m_items.capacity());
    }

    /// An index outside the sequence breaks the contract.
    T& operator[](std::size_t index) { return m_items[Checked(index)]; }
    const T& operator[](std::size_t index) const { return m_items[Checked(index)]; }

    void Append(T item) { m_items.push_back(std::move(item)); }
    /// The items must not lie in this sequence.
    void Append(std::span<const T> items) { m_items.insert(m_items.end(), items.begin(), items.end()); }

    std::vector<T>& Items() { return m_items; }
    const std::vector<T>& Items() const { return m_items; }

    T* data() { return m_items.data(); }
    const T* data() const { return m_items.data(); }
    std::size_t size() const { return m_items.size(); }
    [[nodiscard]] bool empty() const { return m_items.empty(); }
    void clear() { m_items.clear(); }
    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }

    bool operator==(const QORSequence& other) const { return m_items == other.m_items; }

private:
    std::size_t Checked(std::size_t index) const
    {
        QOR_ASSERT(index < length());
        return index;
    }

    std::vector<T> m_items;
};

using _SEQUENCE_octet = QORSequence<std::uint8_t>;

/// A block of binary data.
using QORBinary = _SEQUENCE_octet;

/// A view into octets that someone else owns, valid while they live unchanged.
class _SHAREDSEQUENCE_octet : public std::span<const std::uint8_t> {
public:
    using span::span;
    _SHAREDSEQUENCE_octet() = default;
    _SHAREDSEQUENCE_octet(span octets)
        : span(octets)
    {
    }

    std::size_t length() const { return size(); }
};

namespace varnholt {

/// The same bytes seen as characters, and the other way round.
inline std::string_view AsChars(std::span<const std::uint8_t> octets)
{
    return {reinterpret_cast<const char*>(octets.data()), octets.size()};
}

inline std::span<const std::uint8_t> AsOctets(std::string_view characters)
{
    return {reinterpret_cast<const std::uint8_t*>(characters.data()), characters.size()};
}

}  // namespace varnholt

/// Views compare by content, also with a sequence.
inline bool operator==(const _SHAREDSEQUENCE_octet& first, const _SHAREDSEQUENCE_octet& second)
{
    return varnholt::AsChars(first) == varnholt::AsChars(second);
}

template <>
struct std::hash<_SEQUENCE_octet> {
    std::size_t operator()(const _SEQUENCE_octet& octets) const noexcept
    {
        return std::hash<std::string_view>()(varnholt::AsChars(octets));
    }
};
