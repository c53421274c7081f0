#pragma once

#include "varnholt/relations/access/QORTyxRelationSnapshotSpecification.h"

class QORTyxRerouteRequest;

/// The relations of some components as they would be after a reroute: an iterator for each pointing component.
class QORTyxRelationSnapshotSpecificationIterator_Map_TST {
public:
    using Map = QORTyxRelationSnapshotSpecificationIterator_Map_TST;
    using Iterator = QORTyxRelationSnapshotSpecificationIterator;
    using Purpose = QORTyxRelationSnapshotSpecification::Purpose;

    explicit QORTyxRelationSnapshotSpecificationIterator_Map_TST(Purpose purpose)
        : m_purpose(purpose)
    {
    }

    /// Complete, from the request's explicit relation targets. Null when one of them is not in session.
    static std::unique_ptr<Map> CreateMap(const QORTyxRerouteRequest& request, Purpose purpose = Purpose::Plain);
    /// Plain ones first, then those without a report, then by the unit of the report; otherwise in their order.
    static Iterator::Specifications SortByIntegrityUnit(const Iterator& specifications);

    /// With a null target the relation stays where it is. Fails for a target that is not in session.
    [[nodiscard]] HRESULT Add(const QORTyxOutputRelation& relation, const QORComponentId& target);
    /// Adds the other relations of each component.
    void Complete();

    /// Pairs of a pointing component and its iterator.
    auto begin() { return m_iterators.begin(); }
    auto end() { return m_iterators.end(); }

private:
    QORQuvOMap<QORComponentId, Iterator> m_iterators;
    Purpose m_purpose;
};
