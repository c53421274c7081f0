/*
 * Orders entities by a depth-first walk in which each is appended once its prerequisites have
 * been. BuildRecords first turns the entity lists into positions within one array, so the walk
 * needs no lookups. VisitCatalog then starts from each record in the given order and skips those
 * already reached. The `order` of a record carries the state of the walk, and SortCatalogs dumps
 * it before and after.
 */
#include "varnholt/lifecycle/graph/CatalogOrder.h"

#include "varnholt/lifecycle/graph/QORLifeCycleTraceManager.h"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace varnholt {

namespace {

// Cannot clash with a real order: depths start at 0 and placed records hold small negative
// numbers.
constexpr int kUnvisited = std::numeric_limits<int>::min();

// Order runs from kUnvisited to a depth of 0 or more, then to -1 or below. An entity placed third
// in an output that began empty ends with -3.
struct Catalog {
    QORLifeCycleEntity* entity;
    /// Where its prerequisites start in Records::prerequisites, and how many it has.
    unsigned first = 0;
    unsigned count = 0;
    /// Its depth while it is being visited; once placed, minus the size that the output had then.
    int order = kUnvisited;
};

/// The entities with the positions of their prerequisites among them: two blocks in all, however many entities there
/// are, rather than a list and a map node for each.
struct Records {
    std::vector<Catalog> catalogs;
    std::vector<unsigned> prerequisites;

    std::span<const unsigned> PrerequisitesOf(const Catalog& catalog) const
    {
        return std::span(prerequisites).subspan(catalog.first, catalog.count);
    }
};

Records BuildRecords(const QORLifeCycleEntityList& entities)
{
    Records records;
    records.catalogs.reserve(static_cast<std::size_t>(entities.Size()));
    using Position = std::pair<const QORLifeCycleEntity*, unsigned>;
    std::vector<Position> positions;  // sorted by entity, for the lookups below
    positions.reserve(static_cast<std::size_t>(entities.Size()));
    for (const auto& entity : entities) {
        positions.emplace_back(entity.Get(), static_cast<unsigned>(records.catalogs.size()));
        records.catalogs.push_back({entity.Get()});
    }
    // Sorting pairs puts equal entities in order of position, so for an entity listed twice the
    // lookup finds its first record.
    std::ranges::sort(positions);

    for (Catalog& catalog : records.catalogs) {
        catalog.first = static_cast<unsigned>(records.prerequisites.size());
        // The list is valid only until the graph lists more, so it is used up here before the next
        // entity is asked for its own.
        for (const QORLifeCycleEntity* const prerequisite :
             catalog.entity->ListCached(QORLifeCycleEntity::Request::Remove, QORLifeCycleEntity::Prerequisite)) {
            const auto found = std::ranges::lower_bound(positions, prerequisite, {}, &Position::first);
            // A prerequisite outside the given entities is dropped: it takes no part in the order
            // and is not added to the output.
            if (found != positions.end() && found->first == prerequisite)
                records.prerequisites.push_back(found->second);
        }
        catalog.count = static_cast<unsigned>(records.prerequisites.size()) - catalog.first;
    }
    return records;
}

// One level of the walk: a record and the index of its next prerequisite to enter. The pointer
// stays valid because the records no longer grow once built.
struct Frame {
    Catalog* catalog;
    std::size_t next = 0;
};

/// The path is empty between visits; its room serves every visit of one sort.
void VisitCatalog(Records& records, Catalog& first, std::vector<Frame>& path, QORLifeCycleEntityList& sorted)
{
    const auto enter = [&](Catalog& catalog) {
        // Skips both placed records and those still on the path. The second case cuts cycles: if A
        // and B need each other and A is first, A gets depth 0 and B depth 1, B finds A already
        // entered and is placed, then A follows.
        if (catalog.order == kUnvisited) {
            catalog.order = static_cast<int>(path.size());
            path.push_back({&catalog});
        }
    };

    for (enter(first); !path.empty();) {
        auto& [catalog, next] = path.back();
        if (next < catalog->count) {
            // Entering may grow the path and leave `catalog` and `next` dangling. The index is
            // therefore advanced before the push, and neither is used after it.
            enter(records.catalogs[records.prerequisites[catalog->first + next++]]);
        } else {
            // All prerequisites have been entered by now, so the entity can go out. The size is
            // read after the append, which makes the first order -1 rather than 0.
            sorted.Append(catalog->entity);
            catalog->order = -sorted.Size();
            path.pop_back();
        }
    }
}

void Dump(const Records& records, const char* comments)
{
    QORLifeCycleTraceManager* const trace = ActiveLifeCycleTrace();
    if (!trace)
        return;

    // Traces are best effort.
    static_cast<void>(trace->AppendTrace("##Reorder## Comments : >%s<", comments));
    static_cast<void>(trace->AppendTrace("\n##Reorder## index  |  order  |  entity  |  index of prereqs"));
    static_cast<void>(trace->AppendTrace("\n##Reorder## %s", kLifeCycleTraceRule));
    // Before the sort every order shows as the lowest int. Afterwards its absolute value is the
    // place in the output, counting whatever the output held at the start.
    for (unsigned i = 0; i < records.catalogs.size(); ++i) {
        const Catalog& catalog = records.catalogs[i];
        static_cast<void>(trace->AppendTrace("\n##Reorder## %5u %5d %s ", i, catalog.order,
                                             catalog.entity->ToUnicodeString().ConvertToChar()));
        for (const unsigned position : records.PrerequisitesOf(catalog))
            static_cast<void>(trace->AppendTrace("%d ", position));
    }
    static_cast<void>(trace->AppendTrace("\n##Reorder## %s\n", kLifeCycleTraceRule));
}

}  // namespace

void SortCatalogs(const QORLifeCycleEntityList& entities, QORLifeCycleEntityList& sorted)
{
    Records records = BuildRecords(entities);
    Dump(records, "*** AFTER BUILDING THE GRAPH OF CATALOG ***");
    std::vector<Frame> path;
    for (Catalog& catalog : records.catalogs)
        VisitCatalog(records, catalog, path, sorted);
    Dump(records, "*** AFTER SORTING THE GRAPH OF CATALOG ***");
}

void SortPointingFirst(const QORLifeCycleEntityList& documents, QORLifeCycleEntityList& sorted)
{
    Records records = BuildRecords(documents);
    // Room for what the list already holds as well, since the documents are appended to it.
    sorted.Items().reserve(sorted.Items().size() + records.catalogs.size());
    std::vector<Frame> path;
    for (Catalog& record : records.catalogs)
        VisitCatalog(records, record, path, sorted);
}

}  // namespace varnholt
