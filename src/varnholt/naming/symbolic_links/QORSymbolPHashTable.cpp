#include "varnholt/naming/symbolic_links/QORSymbolPHashTable.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

namespace {

bool EndsWithTheSession()
{
    const QORSession* const session = QORSession::GetPtrSession();
    return session && session->IsEndingAllDocuments();
}

}  // namespace

QORSymbolPHashTable::QORSymbolPHashTable(int buckets)
{
    if (buckets > 0)
        m_links.Reserve(static_cast<std::size_t>(buckets));
}

QORSymbolicLink* QORSymbolPHashTable::Locate(const QORBaseUnknown* object) const
{
    return object ? LocateImplementation(QORImplOf(object)) : nullptr;
}

void QORSymbolPHashTable::InsertAfterTakingOut(const QORBaseUnknown& pointed, QORSymbolicLink& link)
{
    // The object may be one made at the address of one whose link left; no other may be filed already. Once the
    // listed links are out, a second meeting stops the process.
    QOR_ASSERT_TEXT(!m_left.empty(), "New==1");
    TakeOutEach();
    Insert(pointed, link);
}

[[gnu::always_inline]] inline bool QORSymbolPHashTable::ListLeaving(const QORBaseUnknown* pointed,
                                                                    const QORSymbolicLink& link)
{
    // Listed only in the room made before the end, since a removal may not run out of memory; the links made during
    // the end may leave beyond that room, and are then taken out at once.
    if (m_left.size() == m_left.capacity())
        return false;
    if (QORTyxLinkError::CheckEnabled()) [[unlikely]]
        CheckFiled(pointed, link);
    m_left.push_back(pointed);
    if (m_left.size() == m_links.size()) [[unlikely]]
        RemoveAll();
    return true;
}

bool QORSymbolPHashTable::Remove(QORSymbolicLink& link)
{
    const QORBaseUnknown* const pointed = link.GetPointedObject().Get();
    if (pointed && EndsWithTheSession() && ListLeaving(pointed, link))
        return true;
    return RemoveNow(pointed, link);
}

void QORSymbolPHashTable::RemoveEach(std::span<QORSymbolicLink* const> links)
{
    const bool ending = !links.empty() && EndsWithTheSession();
    for (QORSymbolicLink* const link : links) {
        const QORBaseUnknown* const pointed = link->GetPointedObject().Get();
        if (!ending || !pointed || !ListLeaving(pointed, *link))
            RemoveNow(pointed, *link);
    }
}

void QORSymbolPHashTable::CheckFiled(const QORBaseUnknown* pointed, const QORSymbolicLink& link) const
{
    // Only a filed link can leave.
    QOR_ASSERT_TEXT(Files(pointed, link), "Filed");
}

bool QORSymbolPHashTable::RemoveNow(const QORBaseUnknown* pointed, const QORSymbolicLink& link)
{
    m_kept = {nullptr, nullptr};
    if (!m_left.empty())
        TakeOutEach();
    auto* const filed = m_links.Find(pointed);
    if (!filed || filed->value != &link)
        return false;
    m_links.EraseFound(filed);
    return true;
}

bool QORSymbolPHashTable::Files(const QORBaseUnknown* pointed, const QORSymbolicLink& link) const
{
    const auto* const filed = m_links.Find(pointed);
    return filed && filed->value == &link;
}

void QORSymbolPHashTable::RemoveAll()
{
    m_kept = {nullptr, nullptr};
    m_links.Clear();
    m_left = {};
}

void QORSymbolPHashTable::ListAll(std::vector<QORSymbolicLink*>& links) const
{
    if (!m_left.empty())
        TakeOutEach();
    links.reserve(links.size() + m_links.size());
    m_links.ForEach([&](const auto& entry) { links.push_back(entry.value); });
}

QORSymbolicLink* QORSymbolPHashTable::LocateAfterTakingOut(const QORBaseUnknown* implementation) const
{
    TakeOutEach();
    const auto* const filed = m_links.Find(implementation);
    return filed ? filed->value : nullptr;
}

void QORSymbolPHashTable::TakeOutEach() const
{
    // No object whose link left was filed again since: what each has is the link that left.
    m_kept = {nullptr, nullptr};
    for (const QORBaseUnknown* left : m_left) {
        if (auto* const filed = m_links.Find(left))
            m_links.EraseFound(filed);
    }
    m_left.clear();
}
