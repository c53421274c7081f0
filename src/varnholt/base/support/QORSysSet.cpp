/*
 * Keeps distinct pointers in one of two shapes: a single pointer inside the set, or a Several,
 * whose vector gains an index beyond six members. The second insertion moves the set to Several,
 * and a removal that leaves one member moves it back. Iterators count themselves in _Lock, which
 * the changing methods check first. QORSysSet wraps this for components and pairs each successful
 * insertion with AddRef and each removal with Release.
 */
#include "varnholt/base/support/QORSysSet.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/support/PointerIndex.h"
#include "varnholt/base/support/Pooled.h"
#include "varnholt/base/support/SlotPool.h"
#include "varnholt/platform/errors/Assertions.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kLargestList = 6;

// The iterator keeps the set locked until this returns, also when the visitor stops early, so a
// visitor must not change the set from within Visit.
template <class Member>
void VisitInPlace(const QORSysSetB& set, QORVisiter<Member>* visitor)
{
    QOR_ASSERT_TEXT(visitor, "Visit");
    QORSysSetBIterator iterator(set);
    while (void* member = iterator.Next()) {
        // Right only if the pointer was inserted as a Member*, since a void* keeps no trace of the
        // type it came from.
        if (visitor->Visit(static_cast<Member*>(member)) == 0)
            return;
    }
}

}  // namespace

/// Beyond kLargestList members, an index finds each member's position.
struct QORSysSetB::Several {
    VARNHOLT_POOLED;

    Several() = default;
    // A copied index would still read the vector of the original, whose address MemberAt holds.
    Several(const Several&) = delete;
    Several& operator=(const Several&) = delete;

    /// The number of members when the pointer is none.
    std::size_t PositionOf(const void* pointer) const
    {
        if (index.empty())
            return std::ranges::find(members, pointer) - members.begin();
        const std::uint32_t* const position = index.Find(pointer);
        return position ? *position : members.size();
    }

    /// False for a member. When memory runs out, it throws and the set is as it was.
    bool Insert(void* pointer)
    {
        if (index.empty()) {
            if (std::ranges::find(members, pointer) != members.end())
                return false;
            Append(pointer);
            return true;
        }
        // The room comes first, so that the member is filed in both or in neither.
        index.Reserve(members.size() + 1);
        // The index files positions and reads the pointers through members, so the pointer must be
        // in the vector before its position is filed. A duplicate is refused by InsertNew and
        // taken out again.
        members.push_back(pointer);
        if (index.InsertNew(static_cast<std::uint32_t>(members.size() - 1)))
            return true;
        members.pop_back();
        return false;
    }

    /// When memory runs out, it throws and the set is as it was.
    void Append(void* pointer)
    {
        // The seventh member brings the index. Its room is reserved before the vector changes, so
        // that a failure here leaves six members and no index.
        if (members.size() == kLargestList)
            index.Reserve(kLargestList + 1);
        members.push_back(pointer);
        if (members.size() <= kLargestList)
            return;
        // On passing from six to seven members the index is still empty, so the loop files
        // positions 0 to 6.
        for (std::size_t position = index.size(); position < members.size(); ++position)
            index.Insert(static_cast<std::uint32_t>(position));
    }

    /// False for what is no member. Found once: its position is where it goes from.
    bool Remove(const void* pointer)
    {
        if (index.empty()) {
            const auto found = std::ranges::find(members, pointer);
            if (found == members.end())
                return false;
            // A short list closes the gap and so keeps its insertion order.
            members.erase(found);
            return true;
        }
        std::uint32_t* const entry = index.Find(pointer);
        if (!entry)
            return false;
        const std::uint32_t position = *entry;
        index.EraseFound(entry);
        // With eight members, removing position 2 refiles the last one from 7 to 2 and copies it
        // there. Find must run while that member is still at 7, where its entry points. When the
        // removed member is itself the last, its entry is already gone and there is nothing to
        // move.
        if (position + 1 != members.size()) {
            *index.Find(members.back()) = static_cast<std::uint32_t>(position);
            members[position] = members.back();
        }
        members.pop_back();
        // Going from seven members to six empties the index, and an empty index is what sends the
        // other methods back to the plain search.
        if (members.size() == kLargestList)
            index.Clear();
        return true;
    }

    // Turns a filed position into its pointer. It holds the address of the vector, not of its
    // elements, so it stays right when the vector reallocates.
    struct MemberAt {
        const std::vector<void*>* members;
        const void* operator()(std::uint32_t position) const { return (*members)[position]; }
    };

    std::vector<void*> members;
    /// Empty up to kLargestList members.
    varnholt::PointerIndex<std::uint32_t, std::numeric_limits<std::uint32_t>::max(), MemberAt> index{
        MemberAt{&members}};
};

VARNHOLT_DEFINE_POOLED(QORSysSetB::Several);

void QORSysSetB::DeleteSeveral::operator()(Several* several) const
{
    delete several;
}

QORSysSetB::QORSysSetB() = default;

std::span<void* const> QORSysSetB::Members() const
{
    if (m_several)
        return m_several->members;
    // The span looks at m_single itself, so it holds only until the set changes.
    return {&m_single, m_single ? 1U : 0U};
}

int QORSysSetB::SizeOfSeveral() const
{
    return static_cast<int>(m_several->members.size());
}

void QORSysSetB::ReportChangeWhileVisited()
{
    QORTyxLinkError::QORTyxBrokenContratPanic(QORTyxLinkError::Usage,
                                              "Tries to modify the content of QORSysSetB while visiting it");
}

int QORSysSetB::InsertAmongSeveral(void* pointer)
{
    return m_several->Insert(pointer) ? 1 : 0;
}

int QORSysSetB::InsertSecond(void* pointer)
{
    // The single member moves only once the members have room, so that running out of memory loses none.
    std::unique_ptr<Several, DeleteSeveral> several(new Several);
    // With two places reserved and the index far off, neither Append can throw.
    several->members.reserve(2);
    several->Append(m_single);
    several->Append(pointer);
    m_several = std::move(several);
    m_single = nullptr;
    return 1;
}

int QORSysSetB::RemoveAmongSeveral(const void* pointer)
{
    if (!m_several->Remove(pointer))
        return 0;
    // A Several has at least two members before a removal, so it never ends up empty. The
    // exchanged pointer lives to the end of the statement, so the member is read before the
    // Several is deleted.
    if (m_several->members.size() == 1)
        m_single = std::exchange(m_several, nullptr)->members.front();
    return 1;
}

void QORSysSetB::Swap(QORSysSetB& other)
{
    CheckNotLocked();
    other.CheckNotLocked();
    std::swap(m_single, other.m_single);
    std::swap(m_several, other.m_several);
}

int QORSysSetB::Locate(const void* pointer) const
{
    if (m_several)
        return m_several->PositionOf(pointer) < m_several->members.size() ? 1 : 0;
    // Without the test for null, an empty set would claim null as its member.
    return pointer && pointer == m_single ? 1 : 0;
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
    // Members that the visitor removes meanwhile are still visited; those that it adds are not.
    for (void* member : ToVector<void>()) {
        if (visitor->Visit(member) == 0)
            return;
    }
}

QORSysSetBIterator::QORSysSetBIterator(const QORSysSetB& set)
    : m_set(set)
{
    // A count and not a flag, so that several iterators may walk one set at once.
    ++m_set._Lock;
}

QORSysSetBIterator::~QORSysSetBIterator()
{
    --m_set._Lock;
}

void* QORSysSetBIterator::Next()
{
    const std::span<void* const> members = m_set.Members();
    // Null can mark the end because Insert never lets a null in.
    return m_position < members.size() ? members[m_position++] : nullptr;
}

int QORSysSet::Insert(QORBaseUnknown* member)
{
    QOR_ASSERT_TEXT(member, "iQORBaseUnknown");
    if (!m_members.Insert(member))
        return 0;
    // Only a new member gets a reference, so a repeated Insert needs no second Remove.
    member->AddRef();
    return 1;
}

int QORSysSet::Remove(QORBaseUnknown* member)
{
    if (!m_members.Remove(member))
        return 0;
    // Released last: this may destroy the member, which the set no longer holds by then.
    member->Release();
    return 1;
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
    // The references are all taken before the first visit, so a member that the visitor removes
    // from the set is still alive when its turn comes.
    for (const QORBaseUnknown_var& member : std::vector<QORBaseUnknown_var>(members.begin(), members.end())) {
        if (visitor->Visit(member.Get()) == 0)
            return;
    }
}
