#include "varnholt/lifecycle/graph/QORLifeCycleEntityHT.h"

#include "varnholt/lifecycle/graph/QORLifeCycleTraceManager.h"
#include "varnholt/platform/errors/Assertions.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

constexpr std::size_t kFirstSlots = 16;

/// Spreads the hash, which for most entities is an address, over the high bits that pick the slot.
std::size_t Home(std::size_t hash, std::size_t slots)
{
    return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ULL) >> (64 - std::countr_zero(slots)));
}

}  // namespace

template <class Same>
std::size_t QORLifeCycleEntityHT::Probe(std::size_t hash, Same same) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t position = Home(hash, m_slots.size());; position = (position + 1) & mask) {
        const Slot& slot = m_slots[position];
        if (!slot.entity || (slot.hash == hash && same(*slot.entity)))
            return position;
    }
}

std::size_t QORLifeCycleEntityHT::Find(const QORLifeCycleEntity& entity, std::size_t hash) const
{
    return Probe(hash, [&](const QORLifeCycleEntity& stored) { return &stored == &entity || stored.Cmp(entity) == 0; });
}

void QORLifeCycleEntityHT::Grow()
{
    Rehash(std::max(kFirstSlots, 2 * m_slots.size()));
}

void QORLifeCycleEntityHT::Rehash(std::size_t slots)
{
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(slots));
    // The entities are distinct: each goes to the first free slot, without a look at the others.
    for (const Slot& slot : old) {
        if (slot.entity)
            m_slots[Probe(slot.hash, [](const QORLifeCycleEntity&) { return false; })] = slot;
    }
}

void QORLifeCycleEntityHT::Reserve(std::size_t count)
{
    m_entities.Items().reserve(count);
    // At most half full, as InsertEntity keeps it.
    if (const std::size_t slots = std::bit_ceil(std::max(kFirstSlots, 2 * count)); slots > m_slots.size())
        Rehash(slots);
}

bool QORLifeCycleEntityHT::InsertEntity(QORLifeCycleEntity* entity)
{
    QOR_ASSERT_TEXT(entity, "iEntity");
    if (2 * (static_cast<std::size_t>(m_entities.Size()) + 1) > m_slots.size())
        Grow();
    const std::size_t hash = entity->Hash();
    Slot& slot = m_slots[Find(*entity, hash)];
    if (slot.entity)
        return false;
    // The list first: should it fail to grow, the index must not keep an entity that the table holds no reference on.
    m_entities.Append(entity);
    slot = {hash, entity};
    return true;
}

QORLifeCycleEntity* QORLifeCycleEntityHT::SearchEntity(QORLifeCycleEntity& entity) const
{
    return m_slots.empty() ? nullptr : m_slots[Find(entity, entity.Hash())].entity;
}

QORLifeCycleEntity* QORLifeCycleEntityHT::SearchObject(std::initializer_list<QORLifeCycleEntity::Type> types,
                                                       const void* object) const
{
    if (m_slots.empty())
        return nullptr;
    const auto same = [&](const QORLifeCycleEntity& stored) {
        return std::ranges::any_of(types,
                                   [&](QORLifeCycleEntity::Type type) { return stored.StandsFor(type, object); });
    };
    return m_slots[Probe(QORLifeCycleEntity::HashOfObject(object), same)].entity;
}

QORLifeCycleEntity& QORLifeCycleEntityHT::operator[](int position) const
{
    QOR_ASSERT_TEXT(position > 0 && position <= Size(), "iPos>0 && iPos <= Size()");
    return *m_entities[position];
}

void QORLifeCycleEntityHT::Purge()
{
    // Each entity in one visit: no list holds a reference, so that letting one go frees it then, and nothing else.
    // The entities are taken out first, should freeing one come back to the table.
    m_slots = {};
    std::vector<QORRef<QORLifeCycleEntity>> entities = std::exchange(m_entities.Items(), {});
    for (QORRef<QORLifeCycleEntity>& entity : entities) {
        if (m_management == LifeMngt::PurgeLists)
            entity->Purge();
        entity.Reset();
    }
}

void QORLifeCycleEntityHT::Dump(const char* prefix, const char* comments) const
{
    QOR_ASSERT(prefix);
    QOR_ASSERT(comments);
    varnholt::DumpEntities(m_entities, prefix, comments, false);
}

void varnholt::DumpEntities(const QORLifeCycleEntityList& entities, const char* prefix, const char* comments,
                            bool tellsEmpty)
{
    QORLifeCycleTraceManager* const trace = ActiveLifeCycleTrace();
    if (!trace)
        return;

    // Traces are best effort.
    static_cast<void>(trace->AppendTrace("\n##%s## %s\n", prefix, kLifeCycleTraceRule));
    static_cast<void>(trace->AppendTrace("##%s## %s", prefix, comments));
    static_cast<void>(trace->AppendTrace("\n##%s## %s\n", prefix, kLifeCycleTraceRule));
    for (const auto& entity : entities)
        static_cast<void>(trace->AppendTrace("##%s## %s\n", prefix, entity->ToUnicodeString().ConvertToChar()));
    if (tellsEmpty && entities.IsEmpty())
        static_cast<void>(trace->AppendTrace("##%s## ==> Empty list !!!\n", prefix));
    static_cast<void>(trace->AppendTrace("##%s## %s\n", prefix, kLifeCycleTraceRule));
}
