#pragma once

#include "varnholt/platform/errors/Assertions.h"

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

/// A growable list whose positions start at `First`. It holds its elements by value: a list of pointers owns nothing
/// and may hold null, a list of handles releases them. Use it through the aliases below.
template <class T, int First>
class QORIndexedList {
public:
    using value_type = T;

    /// What a search gives when the element is absent.
    static constexpr int kAbsent = First - 1;

    QORIndexedList() = default;
    QORIndexedList(std::initializer_list<T> items)
        : m_items(items)
    {
    }
    QORIndexedList(std::vector<T> items)
        : m_items(std::move(items))
    {
    }

    int Size() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }

    /// A position outside the list breaks the contract.
    T& operator[](int position) { return m_items[Offset(position)]; }
    const T& operator[](int position) const { return m_items[Offset(position)]; }

    void Append(T item) { m_items.push_back(std::move(item)); }

    template <class Range>
    void AppendAll(const Range& items)
    {
        std::vector<T> added(items.begin(), items.end());  // the range may be this list
        for (T& item : added)
            m_items.push_back(std::move(item));
    }

    /// The item takes the position, which may be the one after the last.
    void InsertAt(int position, T item)
    {
        m_items.insert(position == Size() + First ? end() : begin() + Offset(position), std::move(item));
    }

    /// The first position from `from` on that holds the item, or `kAbsent`.
    int Locate(const T& item, int from = First) const
    {
        for (int i = from > First ? from - First : 0; i < Size(); ++i) {
            if (m_items[i] == item)
                return i + First;
        }
        return kAbsent;
    }

    bool Contains(const T& item) const { return Locate(item) != kAbsent; }

    int NbOccur(const T& item) const
    {
        int count = 0;
        for (const T& held : m_items)
            count += held == item;
        return count;
    }

    void RemovePosition(int position) { m_items.erase(begin() + Offset(position)); }

    /// Removes the first occurrence and gives the position that it had, or `kAbsent`.
    int RemoveValue(const T& item)
    {
        const int position = Locate(item);
        if (position != kAbsent)
            RemovePosition(position);
        return position;
    }

    /// Keeps the first occurrence of each element and tells how many went. Quadratic: collect many in a `QORQuvSet`.
    int RemoveDuplicates()
    {
        QORIndexedList kept;
        for (T& item : m_items) {
            if (!kept.Contains(item))
                kept.Append(std::move(item));
        }
        m_items.swap(kept.m_items);
        return kept.Size() - Size();
    }

    void RemoveAll() { m_items.clear(); }

    /// The elements, for the standard algorithms.
    std::vector<T>& Items() { return m_items; }
    const std::vector<T>& Items() const { return m_items; }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    bool operator==(const QORIndexedList& other) const { return m_items == other.m_items; }

private:
    std::size_t Offset(int position) const
    {
        QOR_ASSERT(position >= First && position - First < Size());
        return static_cast<std::size_t>(position - First);
    }

    std::vector<T> m_items;
};

// Counted from 1; a search gives 0 when the element is absent. To hold references, make the element a `QORRef`.
template <class T>
using QORListVal = QORIndexedList<T, 1>;
template <class T>
using QORListPtr = QORIndexedList<T*, 1>;
template <class T>
using QORQuvList = QORIndexedList<T, 1>;
template <class T>
using QORQuvVector = QORIndexedList<T, 1>;

/// Counted from 0; a search gives -1 when the element is absent.
template <class T>
using QORQuvArray = QORIndexedList<T, 0>;

using QORRawCollPV = QORListPtr<void>;
using QORRawCollint = QORListVal<int>;
