#pragma once

#include "varnholt/base/support/PointerIndex.h"

#include <span>
#include <vector>

class QORBaseUnknown;
class QORSymbolicLink;

/// Finds the symbolic link of a pointed object. It holds no references.
///
/// While the session removes all its documents, the links that leave are only listed: the table is emptied at once
/// when the last one leaves, rather than looked into at a random place for each. A lookup that meets a link, a filing
/// that meets an object, or a removal afterwards first takes the listed links out: an object made since at the address
/// of one that went finds nothing.
class QORSymbolPHashTable {
public:
    /// `buckets` is only a starting size: the table grows with its links.
    explicit QORSymbolPHashTable(int buckets = 0);

    /// The object, which `pointed` is, must have no link in the table yet. 1: the link is filed as a new element.
    int Insert(const QORBaseUnknown& pointed, QORSymbolicLink& link)
    {
        if (!m_links.InsertNew({&pointed, &link})) [[unlikely]]
            InsertAfterTakingOut(pointed, link);
        return 1;
    }
    /// The link of the object behind that interface pointer; null for null or when it has none.
    QORSymbolicLink* Locate(const QORBaseUnknown* object) const;
    /// By the object's implementation (`GetImpl`), which is what the link points at whichever interface was given.
    QORSymbolicLink* LocateImplementation(const QORBaseUnknown* implementation) const
    {
        const auto* const filed = m_links.Find(implementation);
        if (!filed)
            return nullptr;
        if (!m_left.empty()) [[unlikely]]
            return LocateAfterTakingOut(implementation);
        return filed->value;
    }
    /// The same, keeping the link found for the next call: the children made one after the other mostly lie in one
    /// naming context, whose link each of them looks up. Any link that leaves the table makes the table forget it;
    /// while links that left are only listed, it is not looked at.
    QORSymbolicLink* LocateKeeping(const QORBaseUnknown* implementation) const
    {
        if (m_kept.value && implementation == m_kept.key && m_left.empty())
            return m_kept.value;
        QORSymbolicLink* const found = LocateImplementation(implementation);
        if (found)
            m_kept = {implementation, found};
        return found;
    }
    /// False when the link is not in the table. While the session removes all its documents the link must be in it.
    bool Remove(QORSymbolicLink& link);
    /// Removes each link as Remove does, the links of a document that leaves in one pass: whether the session ends is
    /// asked once for all of them.
    void RemoveEach(std::span<QORSymbolicLink* const> links);
    void RemoveAll();
    /// Appends every link of the table to the list.
    void ListAll(std::vector<QORSymbolicLink*>& links) const;
    /// Makes room to list every link filed so far, before the session removes all its documents and frees anything:
    /// the list takes no other memory.
    void ReserveForTheEnd() { m_left.reserve(m_links.size()); }
    int Size() const { return static_cast<int>(m_links.size() - m_left.size()); }

private:
    /// Lists the link that leaves while the session ends, when the room made before the end has a place for it; false
    /// when it has none.
    bool ListLeaving(const QORBaseUnknown* pointed, const QORSymbolicLink& link);
    /// What a run that checks makes sure of.
    [[gnu::cold, gnu::noinline]] void CheckFiled(const QORBaseUnknown* pointed, const QORSymbolicLink& link) const;
    /// Takes the link out of the table at once.
    bool RemoveNow(const QORBaseUnknown* pointed, const QORSymbolicLink& link);
    void TakeOutEach() const;
    /// Files the link once the listed links are out, apart, so that a filing that meets no listed object stays short.
    [[gnu::noinline]] void InsertAfterTakingOut(const QORBaseUnknown& pointed, QORSymbolicLink& link);
    QORSymbolicLink* LocateAfterTakingOut(const QORBaseUnknown* implementation) const;
    bool Files(const QORBaseUnknown* pointed, const QORSymbolicLink& link) const;

    /// Each link under its pointed object: the links of a document that is removed are the only ones its removal reads.
    /// The objects are of every kind that links point at, from pools of their own.
    mutable varnholt::KeyedIndex<QORSymbolicLink, true> m_links;
    /// The objects whose links have left but are still filed.
    mutable std::vector<const QORBaseUnknown*> m_left;
    /// The last link that LocateKeeping found, filed as it is in m_links while no link has left since, unless links
    /// are listed in m_left, which TakeOutEach and RemoveAll empty; none when empty.
    mutable varnholt::KeyedEntry<QORSymbolicLink> m_kept{nullptr, nullptr};
};
