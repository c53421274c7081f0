/*
 * Groups relation snapshots by the component that they point from, each with the target wanted for
 * it, and can order the result by integrity unit. A map is first filled relation by relation and
 * then completed, which gives the iterators the relations that were not named.
 */
#include "varnholt/reroute/requests/QORTyxRelationSnapshotSpecificationIterator_Map_TST.h"

#include "varnholt/reroute/requests/QORTyxRerouteRequest.h"

#include <algorithm>
#include <tuple>

using Map = QORTyxRelationSnapshotSpecificationIterator_Map_TST;

std::unique_ptr<Map> Map::CreateMap(const QORTyxRerouteRequest& request, Purpose purpose)
{
    auto map = std::make_unique<Map>(purpose);
    for (const auto& [relation, wanted] : request.GetLetter()->GetRelationTargets()) {
        if (FAILED(map->Add(*relation, wanted.target)))
            return nullptr;
    }
    // Comes after the last explicit target, so that completion sees each relation that already has
    // one.
    map->Complete();
    return map;
}

Map::Iterator::Specifications Map::SortByIntegrityUnit(const Iterator& specifications)
{
    Iterator::Specifications sorted = specifications.GetSpecifications();
    std::ranges::stable_sort(sorted, {}, [](const QORRef<QORTyxRelationSnapshotSpecification>& specification) {
        const QORTyxIntegrityReport* const report = specification->GetIntegrityReport();
        // The flag in the middle keeps a missing report apart from unit 0. With equal purposes,
        // units 2, none, 1 come out as none, 1, 2.
        return std::tuple(specification->GetPurpose(), report != nullptr, report ? report->unit : 0);
    });
    return sorted;
}

HRESULT Map::Add(const QORTyxOutputRelation& relation, const QORComponentId& target)
{
    const QORComponentId pointing = relation.GetPointingComponent();
    QORIPLMComponent_var owner;
    QOR_RETURN_IF_FAILED(pointing.QueryObjectInSession(owner));
    const auto specification =
        QORMakeRef<QORTyxRelationSnapshotSpecification>(QORMakeRef<QORTyxRelationSnapshot>(relation), m_purpose);
    // A refused target returns before the map is touched, so no entry is left for it.
    QOR_RETURN_IF_FAILED(specification->SetTargetId(target));

    m_iterators.Insert(pointing, Iterator(owner.Get()));
    m_iterators.Locate(pointing)->Insert(specification);
    return S_OK;
}

void Map::Complete()
{
    for (auto& [pointing, iterator] : m_iterators)
        iterator.Complete(m_purpose);
}
