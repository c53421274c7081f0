#pragma once

#include "varnholt/relations/access/QORTyxDescriptorAdaptorImpl.h"
#include "varnholt/reroute/user_actions/QORUFOIntegrityUnit.h"

#include <unordered_map>

/// The units of one reroute, in the order in which they were made, and the descriptors from which their relations come.
class QORUFOIntegrityUnitCollection {
public:
    /// Both are lent for as long as the collection lives.
    QORListPtrQORTyxOutputRelation GetRelationsFrom(const QORComponentId& pointing);
    QORListPtrQORTyxOutputRelation GetRelationsTo(const QORComponentId& pointed);

    void AddRelationUnit(QORTyxOutputRelation& relation, QORUFOUserActionInformation& action);
    /// A new unit for the context and the relations of one component, even if that has one already.
    QORUFOIntegrityUnit& AddContextUnit(QORTyxRelationContext& context, const QORListPtrQORTyxOutputRelation& relations,
                                        QORUFOUserActionInformation& action);
    /// The unit of a component that has contextual relations; it is made for the first action that asks.
    QORUFOIntegrityUnit& FindContextUnit(const QORComponentId& pointing, QORUFOUserActionInformation& action);
    /// The same for a usage context. The caller gives it an item.
    QORUFOIntegrityUnit& FindSubstitutionUnit(const QORComponentId& usageContext);

    const std::vector<QORRef<QORUFOIntegrityUnit>>& GetUnits() const { return m_units; }

private:
    QORUFOIntegrityUnit& Add(QORRef<QORUFOIntegrityUnit> unit);

    varnholt::HeldDescriptors m_descriptors;
    std::vector<QORRef<QORUFOIntegrityUnit>> m_units;
    std::unordered_map<QORComponentId, QORUFOIntegrityUnit*> m_contextUnits;
    std::unordered_map<QORComponentId, QORUFOIntegrityUnit*> m_substitutionUnits;
};
