#include "varnholt/reroute/user_actions/QORUFOIntegrityUnitCollection.h"

#include "varnholt/reroute/user_actions/QORUFOSupport.h"

QORListPtrQORTyxOutputRelation QORUFOIntegrityUnitCollection::GetRelationsFrom(const QORComponentId& pointing)
{
    const auto descriptor = QORTyxLinksAndRelationsDescriptorImpl::GetLinksAndRelationsDescriptorImpl(pointing);
    QOR_ASSERT(descriptor);
    m_descriptors.Insert(descriptor);
    QORListPtrQORTyxOutputRelation relations;
    static_cast<void>(descriptor->GetRelations(relations));  // a descriptor that cannot list gives no relations
    return relations;
}

QORListPtrQORTyxOutputRelation QORUFOIntegrityUnitCollection::GetRelationsTo(const QORComponentId& pointed)
{
    const auto descriptor = QORTyxInverseRelationsDescriptorImpl::GetInverseRelationsDescriptorImpl(pointed);
    QOR_ASSERT(descriptor);
    m_descriptors.Insert(descriptor);
    QORListPtrQORTyxOutputRelation relations;
    static_cast<void>(descriptor->GetInverseRelations(relations));  // a descriptor that cannot list gives no relations
    return relations;
}

void QORUFOIntegrityUnitCollection::AddRelationUnit(QORTyxOutputRelation& relation, QORUFOUserActionInformation& action)
{
    // A unit of this kind takes every item.
    static_cast<void>(
        Add(QORMakeRef<QORUFOIntegrityUnit>()).AddItem(QORMakeRef<QORUFORelationRerouteItem>(action, relation)));
}

QORUFOIntegrityUnit& QORUFOIntegrityUnitCollection::AddContextUnit(QORTyxRelationContext& context,
                                                                   const QORListPtrQORTyxOutputRelation& relations,
                                                                   QORUFOUserActionInformation& action)
{
    QORUFOIntegrityUnit& unit = Add(QORMakeRef<QORUFOContextIntegrityUnit>(action, context, relations));
    m_contextUnits[context.GetPointingComponent()] = &unit;
    return unit;
}

QORUFOIntegrityUnit& QORUFOIntegrityUnitCollection::FindContextUnit(const QORComponentId& pointing,
                                                                    QORUFOUserActionInformation& action)
{
    if (const auto found = m_contextUnits.find(pointing); found != m_contextUnits.end())
        return *found->second;

    const QORListPtrQORTyxOutputRelation relations = GetRelationsFrom(pointing);
    QORTyxRelationContext* const context = QORUFOSupport::FindRelationContext(relations);
    QOR_ASSERT(context);
    return AddContextUnit(*context, relations, action);
}

QORUFOIntegrityUnit& QORUFOIntegrityUnitCollection::FindSubstitutionUnit(const QORComponentId& usageContext)
{
    QORUFOIntegrityUnit*& unit = m_substitutionUnits[usageContext];
    if (!unit)
        unit = &Add(QORMakeRef<QORUFOSubstitutionIntegrityUnit>(usageContext));
    return *unit;
}

QORUFOIntegrityUnit& QORUFOIntegrityUnitCollection::Add(QORRef<QORUFOIntegrityUnit> unit)
{
    return *m_units.emplace_back(std::move(unit));
}
