#pragma once

#include "varnholt/lifecycle/graph/QORLifeCycleEntity.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

/// Entities by identity and in insertion order, with a reference on each.
class QORLifeCycleEntityHT {
public:
    /// Whether emptying the table also empties its entities' lists.
    enum class LifeMngt { PurgeLists, KeepLists };

    explicit QORLifeCycleEntityHT(LifeMngt management = LifeMngt::KeepLists)
        : m_management(management)
    {
    }
    QORLifeCycleEntityHT(const QORLifeCycleEntityHT&) = delete;
    QORLifeCycleEntityHT& operator=(const QORLifeCycleEntityHT&) = delete;
    ~QORLifeCycleEntityHT() { Purge(); }

    /// Makes room for that many entities in all, so that inserting them moves nothing.
    void Reserve(std::size_t count);
    /// False when an equal entity is there; that one stays.
    bool InsertEntity(QORLifeCycleEntity* entity);
    /// The table's entity that is equal to this one, or null.
    QORLifeCycleEntity* SearchEntity(QORLifeCycleEntity& entity) const;
    /// The same for an entity of one of these types, which go by the object alone, without making one to compare.
    QORLifeCycleEntity* SearchObject(std::initializer_list<QORLifeCycleEntity::Type> types, const void* object) const;

    int Size() const { return m_entities.Size(); }
    /// Counted from 1.
    QORLifeCycleEntity& operator[](int position) const;
    const QORLifeCycleEntityList& Entities() const { return m_entities; }

    void Purge();
    /// Writes the table to the life-cycle trace.
    void Dump(const char* prefix, const char* comments) const;

private:
    struct Slot {
        std::size_t hash = 0;
        QORLifeCycleEntity* entity = nullptr;
    };

    /// The position of the slot of an entity of that hash that `same` accepts, or else of the empty one where it would
    /// go. Valid until the index grows.
    template <class Same>
    std::size_t Probe(std::size_t hash, Same same) const;
    /// The position of the slot of an equal entity, or else of the empty one where this one would go.
    std::size_t Find(const QORLifeCycleEntity& entity, std::size_t hash) const;
    void Grow();
    void Rehash(std::size_t slots);

    LifeMngt m_management;
    QORLifeCycleEntityList m_entities;
    /// The index of m_entities: open addressing in one block, a power of two long and at most half full, so that a
    /// large graph finds its entities without a node apiece to make, visit and free.
    std::vector<Slot> m_slots;
};

using QORLifeCycleEntityIdxHT = QORLifeCycleEntityHT;

namespace varnholt {
/// Writes a framed list to the life-cycle trace.
void DumpEntities(const QORLifeCycleEntityList& entities, const char* prefix, const char* comments, bool tellsEmpty);
}  // namespace varnholt
