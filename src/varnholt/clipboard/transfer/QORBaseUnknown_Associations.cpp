#include "varnholt/clipboard/transfer/QORBaseUnknown_Associations.h"

#include "varnholt/platform/system/Switches.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {

// An index holds at most half as many objects as it has slots, and 16 at first.
constexpr std::size_t kFirstSlots = 16;
constexpr int kAddressBits = 64;

}  // namespace

QORBaseUnknown_Associations::QORBaseUnknown_Associations(int capacity)
{
    m_pairs.reserve(std::max(capacity, 0));
}

QORBaseUnknown_Associations::QORBaseUnknown_Associations(const QORListValQORBaseUnknown_var& copied)
    : QORBaseUnknown_Associations(copied.Size())
{
    for (const QORBaseUnknown_var& object : copied)
        AddAssociation(object, nullptr);
}

void QORBaseUnknown_Associations::AddAssociation(const QORBaseUnknown_var& was, const QORBaseUnknown_var& is)
{
    if (!was)
        return;
    QORBaseUnknown* const copied = was->GetImpl();
    const int former = m_byWas.Insert(copied, Size() + 1);
    const bool isNew = former == 0;
    const int position = isNew ? Size() + 1 : former;
    Pair& pair = isNew ? m_pairs.emplace_back(Pair{copied, nullptr}) : m_pairs[position - 1];
    QORBaseUnknown* const newIs = QORImplOf(is.Get());

    if (!isNew && varnholt::IsDefined<"TYX_OLD_CCP_ASSOCIATION">()) {
        // The pair keeps its former object, which it no longer tells; the new one still finds the copied object.
        pair.ambiguous = true;
    } else if (pair.is.Get() != newIs) {
        if (pair.is && m_byIs.Find(pair.is.Get()) == position)
            m_byIs.Erase(pair.is.Get());
        pair.is = newIs;
    }
    if (newIs)
        m_byIs.Insert(newIs, position);
}

std::size_t QORBaseUnknown_Associations::Index::Home(const QORBaseUnknown* object) const
{
    // Multiplying by the golden ratio spreads objects that lie close together in memory; the high bits mix best.
    constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(object) * kGolden) >> m_shift);
}

int QORBaseUnknown_Associations::Index::Find(const QORBaseUnknown* object) const
{
    if (!object || m_slots.empty())
        return 0;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = Home(object);; slot = (slot + 1) & mask) {
        if (m_slots[slot].object == object)
            return m_slots[slot].position;
        if (!m_slots[slot].object)
            return 0;
    }
}

int QORBaseUnknown_Associations::Index::Insert(const QORBaseUnknown* object, int position)
{
    if (2 * (m_count + 1) > m_slots.size())
        Grow();
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = Home(object);; slot = (slot + 1) & mask) {
        if (m_slots[slot].object == object)
            return m_slots[slot].position;
        if (!m_slots[slot].object) {
            m_slots[slot] = {object, position};
            ++m_count;
            return 0;
        }
    }
}

void QORBaseUnknown_Associations::Index::Erase(const QORBaseUnknown* object)
{
    if (!object || m_slots.empty())
        return;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = Home(object);
    while (m_slots[hole].object != object) {
        if (!m_slots[hole].object)
            return;
        hole = (hole + 1) & mask;
    }
    // Each later entry of the run that the hole would hide from its lookup moves back into the hole.
    for (std::size_t next = (hole + 1) & mask; m_slots[next].object; next = (next + 1) & mask) {
        const std::size_t home = Home(m_slots[next].object);
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole] = {};
    --m_count;
}

void QORBaseUnknown_Associations::Index::Grow()
{
    std::vector<Slot> former(std::max(kFirstSlots, 2 * m_slots.size()));
    former.swap(m_slots);
    m_shift = kAddressBits - std::countr_zero(m_slots.size());
    m_count = 0;
    for (const Slot& slot : former) {
        if (slot.object)
            Insert(slot.object, slot.position);
    }
}

QORBaseUnknown_var QORBaseUnknown_Associations::IsAssociatedTo(int position) const
{
    const Pair* pair = At(position);
    return pair && !pair->ambiguous ? pair->is.Get() : nullptr;
}

QORBaseUnknown_var QORBaseUnknown_Associations::WasAssociatedTo(int position) const
{
    const Pair* pair = At(position);
    return pair ? pair->was.Get() : nullptr;
}

QORListValQORBaseUnknown_var QORBaseUnknown_Associations::GetWasAssociatedTo() const
{
    QORListValQORBaseUnknown_var objects;
    objects.Items().reserve(m_pairs.size());
    for (const Pair& pair : m_pairs)
        objects.Append(pair.was.Get());
    return objects;
}

QORListValQORBaseUnknown_var QORBaseUnknown_Associations::GetIsAssociatedTo() const
{
    QORListValQORBaseUnknown_var objects;
    for (const Pair& pair : m_pairs) {
        if (pair.is && !pair.ambiguous)
            objects.Append(pair.is.Get());
    }
    return objects;
}

int QORBaseUnknown_Locate(const QORListValQORBaseUnknown_var& list, const QORBaseUnknown_var& object)
{
    int position = object ? list.Size() : 0;
    while (position > 0 && list[position] != object)
        --position;
    return position;
}
