#pragma once

#include "varnholt/lifecycle/graph/QORLifeCycleEntity.h"

#include <cstddef>
#include <unordered_set>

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

    /// False when an equal entity is there; that one stays.
    bool InsertEntity(QORLifeCycleEntity* entity);
    /// The table's entity that is equal to this one, or null.
    QORLifeCycleEntity* SearchEntity(QORLifeCycleEntity& entity) const;

    int Size() const { return m_entities.Size(); }
    /// Counted from 1.
    QORLifeCycleEntity& operator[](int position) const;
    const QORLifeCycleEntityList& Entities() const { return m_entities; }

    void Purge();
    /// Writes the table to the life-cycle trace.
    void Dump(const char* prefix, const char* comments) const;

private:
    struct Identity {
        std::size_t operator()(const QORLifeCycleEntity* entity) const { return entity->Hash(); }
        bool operator()(const QORLifeCycleEntity* a, const QORLifeCycleEntity* b) const { return a->Cmp(*b) == 0; }
    };

    LifeMngt m_management;
    QORLifeCycleEntityList m_entities;
    std::unordered_set<QORLifeCycleEntity*, Identity, Identity> m_index;
};

using QORLifeCycleEntityIdxHT = QORLifeCycleEntityHT;

namespace varnholt {
/// Writes a framed list to the life-cycle trace.
void DumpEntities(const QORLifeCycleEntityList& entities, const char* prefix, const char* comments, bool tellsEmpty);
}  // namespace varnholt
