#include "varnholt/lifecycle/graph/CatalogOrder.h"

#include "varnholt/lifecycle/graph/QORLifeCycleTraceManager.h"

#include <limits>
#include <unordered_map>
#include <vector>

namespace varnholt {

namespace {

constexpr int kUnvisited = std::numeric_limits<int>::min();

struct Catalog {
    QORLifeCycleEntity* entity;
    std::vector<unsigned> prerequisites;
    /// Its depth while it is being visited; once placed, minus the size that the output had then.
    int order = kUnvisited;
};

std::vector<Catalog> BuildRecords(const QORLifeCycleEntityList& entities)
{
    std::vector<Catalog> catalogs;
    std::unordered_map<const QORLifeCycleEntity*, unsigned> positions;
    for (const auto& entity : entities) {
        positions.emplace(entity.Get(), static_cast<unsigned>(catalogs.size()));
        catalogs.push_back({entity.Get()});
    }
    for (Catalog& catalog : catalogs) {
        for (const auto& prerequisite :
             catalog.entity->ListCached(QORLifeCycleEntity::Request::Remove, QORLifeCycleEntity::Prerequisite)) {
            if (const auto found = positions.find(prerequisite.Get()); found != positions.end())
                catalog.prerequisites.push_back(found->second);
        }
    }
    return catalogs;
}

void VisitCatalog(std::vector<Catalog>& catalogs, Catalog& first, QORLifeCycleEntityList& sorted)
{
    struct Frame {
        Catalog* catalog;
        std::size_t next = 0;
    };
    std::vector<Frame> path;
    const auto enter = [&](Catalog& catalog) {
        if (catalog.order == kUnvisited) {
            catalog.order = static_cast<int>(path.size());
            path.push_back({&catalog});
        }
    };

    for (enter(first); !path.empty();) {
        auto& [catalog, next] = path.back();
        if (next < catalog->prerequisites.size()) {
            enter(catalogs[catalog->prerequisites[next++]]);
        } else {
            sorted.Append(catalog->entity);
            catalog->order = -sorted.Size();
            path.pop_back();
        }
    }
}

void Dump(const std::vector<Catalog>& catalogs, const char* comments)
{
    QORLifeCycleTraceManager* const trace = ActiveLifeCycleTrace();
    if (!trace)
        return;

    trace->AppendTrace("##Reorder## Comments : >%s<", comments);
    trace->AppendTrace("\n##Reorder## index  |  order  |  entity  |  index of prereqs");
    trace->AppendTrace("\n##Reorder## %s", kLifeCycleTraceRule);
    for (unsigned i = 0; i < catalogs.size(); ++i) {
        trace->AppendTrace("\n##Reorder## %5u %5d %s ", i, catalogs[i].order,
                           catalogs[i].entity->ToUnicodeString().ConvertToChar());
        for (const unsigned position : catalogs[i].prerequisites)
            trace->AppendTrace("%d ", position);
    }
    trace->AppendTrace("\n##Reorder## %s\n", kLifeCycleTraceRule);
}

}  // namespace

void SortCatalogs(const QORLifeCycleEntityList& entities, QORLifeCycleEntityList& sorted)
{
    std::vector<Catalog> catalogs = BuildRecords(entities);
    Dump(catalogs, "*** AFTER BUILDING THE GRAPH OF CATALOG ***");
    for (Catalog& catalog : catalogs)
        VisitCatalog(catalogs, catalog, sorted);
    Dump(catalogs, "*** AFTER SORTING THE GRAPH OF CATALOG ***");
}

void SortPointingFirst(const QORLifeCycleEntityList& documents, QORLifeCycleEntityList& sorted)
{
    std::vector<Catalog> records = BuildRecords(documents);
    for (Catalog& record : records)
        VisitCatalog(records, record, sorted);
}

}  // namespace varnholt
