#include "varnholt/base/support/QORSysSet.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/platform/errors/Assertions.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr std::size_t kLargestList = 6;

template <class Member>
void VisitInPlace(const QORSysSetB& set, QORVisiter<Member>* visitor)
{
    QOR_ASSERT_TEXT(visitor, "Visit");
    QORSysSetBIterator iterator(set);
    while (void* member = iterator.Next()) {
        if (!visitor->Visit(static_cast<Member*>(member)))
            return;
    }
}

}  // namespace

/// Beyond kLargestList members, an open-addressing index finds each member's position: a power-of-two table of
/// positions, at most half full, probed linearly.
struct QORSysSetB::Several {
    static constexpr std::uint32_t kFree = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::size_t kSmallestIndex = 16;

    /// The number of members when the pointer is none.
    std::size_t PositionOf(const void* pointer) const
    {
        if (slots.empty())
            return std::ranges::find(members, pointer) - members.begin();
        const std::size_t slot = SlotOf(pointer);
        return slots[slot] == kFree ? members.size() : slots[slot];
    }

    void Append(void* pointer)
    {
        members.push_back(pointer);
        if (members.size() <= kLargestList)
            return;
        if (2 * members.size() > slots.size())
            Reindex(std::max(kSmallestIndex, 2 * slots.size()));
        else
            slots[SlotOf(pointer)] = static_cast<std::uint32_t>(members.size() - 1);
    }

    void RemoveAt(std::size_t position)
    {
        if (slots.empty()) {
            members.erase(members.begin() + static_cast<std::ptrdiff_t>(position));
            return;
        }
        Free(SlotOf(members[position]));
        if (position + 1 != members.size()) {
            slots[SlotOf(members.back())] = static_cast<std::uint32_t>(position);
            members[position] = members.back();
        }
        members.pop_back();
        if (members.size() == kLargestList)
            slots = {};
    }

    std::size_t Home(const void* pointer) const
    {
        // Fibonacci hashing: the high bits of the product depend on every bit of the address.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> (64 - std::countr_zero(slots.size())));
    }

    /// The slot that holds the member's position, else the free slot where it would go.
    std::size_t SlotOf(const void* pointer) const
    {
        const std::size_t mask = slots.size() - 1;
        std::size_t slot = Home(pointer);
        while (slots[slot] != kFree && members[slots[slot]] != pointer)
            slot = (slot + 1) & mask;
        return slot;
    }

    /// Empties a slot, and moves back the positions after it that could no longer be found.
    void Free(std::size_t hole)
    {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t slot = (hole + 1) & mask; slots[slot] != kFree; slot = (slot + 1) & mask) {
            const std::size_t home = Home(members[slots[slot]]);
            if (((slot - home) & mask) >= ((slot - hole) & mask)) {
                slots[hole] = slots[slot];
                hole = slot;
            }
        }
        slots[hole] = kFree;
    }

    void Reindex(std::size_t size)
    {
        slots.assign(size, kFree);
        for (std::size_t position = 0; position < members.size(); ++position)
            slots[SlotOf(members[position])] = static_cast<std::uint32_t>(position);
    }

    std::vector<void*> members;
    std::vector<std::uint32_t> slots;  ///< Empty up to kLargestList members.
};

QORSysSetB::QORSysSetB() = default;

QORSysSetB::~QORSysSetB()
{
    CheckNotLocked();
}

std::span<void* const> QORSysSetB::Members() const
{
    if (m_several)
        return m_several->members;
    return {&m_single, m_single ? 1U : 0U};
}

void QORSysSetB::CheckNotLocked() const
{
    if (_Lock != 0) {
        QORTyxLinkError::QORTyxBrokenContratPanic(QORTyxLinkError::Usage,
                                                  "Tries to modify the content of QORSysSetB while visiting it");
    }
}

bool QORSysSetB::Insert(void* pointer)
{
    CheckNotLocked();
    if (!pointer || Locate(pointer))
        return false;

    if (m_single) {
        m_several = std::make_unique<Several>();
        m_several->Append(std::exchange(m_single, nullptr));
    }
    if (m_several)
        m_several->Append(pointer);
    else
        m_single = pointer;
    return true;
}

bool QORSysSetB::Remove(const void* pointer)
{
    CheckNotLocked();
    if (!Locate(pointer))
        return false;

    m_single = nullptr;
    if (m_several) {
        m_several->RemoveAt(m_several->PositionOf(pointer));
        if (m_several->members.size() == 1)
            m_single = std::exchange(m_several, nullptr)->members.front();
    }
    return true;
}

HRESULT QORSysSetB::RemoveAll()
{
    CheckNotLocked();
    m_single = nullptr;
    m_several.reset();
    return S_OK;
}

bool QORSysSetB::Locate(const void* pointer) const
{
    if (m_several)
        return m_several->PositionOf(pointer) < m_several->members.size();
    return pointer && pointer == m_single;
}

void QORSysSetB::GetList(QORRawCollPV& list) const
{
    list.AppendAll(Members());
}

void QORSysSetB::InternalVisit(QORVVisiter* visitor) const
{
    VisitInPlace(*this, visitor);
}

void QORSysSetB::Visit(QORVVisiter* visitor) const
{
    QOR_ASSERT_TEXT(visitor, "Visit");
    for (void* member : ToVector<void>()) {
        if (!visitor->Visit(member))
            return;
    }
}

QORSysSetBIterator::QORSysSetBIterator(const QORSysSetB& set)
    : m_set(set)
{
    ++m_set._Lock;
}

QORSysSetBIterator::~QORSysSetBIterator()
{
    --m_set._Lock;
}

void* QORSysSetBIterator::Next()
{
    const std::span<void* const> members = m_set.Members();
    return m_position < members.size() ? members[m_position++] : nullptr;
}

bool QORSysSet::Insert(QORBaseUnknown* member)
{
    QOR_ASSERT_TEXT(member, "iQORBaseUnknown");
    if (!m_members.Insert(member))
        return false;
    member->AddRef();
    return true;
}

bool QORSysSet::Remove(QORBaseUnknown* member)
{
    if (!m_members.Remove(member))
        return false;
    member->Release();
    return true;
}

HRESULT QORSysSet::RemoveAll()
{
    // Emptied first, so that a member's destructor finds the set sound.
    const std::vector<QORBaseUnknown*> members = ToVector();
    const HRESULT result = m_members.RemoveAll();
    for (QORBaseUnknown* member : members)
        member->Release();
    return result;
}

void QORSysSet::InternalVisit(QORIBUVisiter* visitor) const
{
    VisitInPlace(m_members, visitor);
}

void QORSysSet::Visit(QORIBUVisiter* visitor) const
{
    QOR_ASSERT_TEXT(visitor, "Visit");
    const std::vector<QORBaseUnknown*> members = ToVector();
    for (const QORBaseUnknown_var& member : std::vector<QORBaseUnknown_var>(members.begin(), members.end())) {
        if (!visitor->Visit(member.Get()))
            return;
    }
}
