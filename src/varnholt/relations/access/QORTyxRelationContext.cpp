/*
 * Treats all the context relations that one descriptor has for the same place as a unit. The
 * relation given to the constructor fixes the pointing component, the pointed component and the
 * metadata, and those added later are compared with it. The queries test CanAccess first, because
 * the map holds plain pointers that nothing here keeps alive. Statuses are read from the first
 * entry of the map, while links are gathered through the output relations that the descriptor
 * holds for the input relations.
 */
#include "varnholt/relations/access/QORTyxRelationContext.h"

#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/access/AccessibleLists.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/recovery/QORTyxComponentRecovery.h"

namespace {

/// While relations are being moved or repaired, those of one context need not agree.
bool AreContextsInFlux()
{
    return QORTyxComponentRecovery::_Activated() || QORLinkPrivateServices::IsACurrentRerouteTransaction()
           || QORProxyTransactionSearch::IsUnderTransaction(QorPLMTransactionUnchecked);
}

}  // namespace

QORTyxRelationContext::QORTyxRelationContext(QORTyxRelationInterface& contextRelation,
                                             QORTyxDescriptorAdaptorImpl& descriptor)
    : m_pointing(contextRelation.GetPointingComponent())
    , m_pointed(contextRelation.GetDynamicPointedComponentResolvedInSession())
    , m_metaData(contextRelation.GetRelationMetaData())
    , m_descriptor(&descriptor)
{
    // Fills the map from the start, which GetStatus and GetRemoteStatus rely on when they
    // dereference begin() without a test.
    AddContextRelation(contextRelation);
}

bool QORTyxRelationContext::CanAccess() const
{
    return m_descriptor && m_descriptor->IsValid();
}

void QORTyxRelationContext::AddContextRelation(QORTyxRelationInterface& relation)
{
    // The insertion happens before the comparison and even in flux, so a relation that does not
    // match is already in the map when it is reported.
    if (!m_relations.Insert(&relation, relation.GetInputRelation()) || AreContextsInFlux())
        return;
    if (relation.GetDynamicPointedComponentResolvedInSession() != m_pointed
        || relation.GetRelationMetaData() != m_metaData || relation.GetPointingComponent() != m_pointing) {
        varnholt::ReportMustFix(
            "The appended context relation does not match the pointed component and/or meta data of the others",
            "pointedId==_PointedId && iRelI.GetMetaData()==_RelMD && iRelI.GetPointingComponent()==_PointingId",
            varnholt::DumpAll({m_pointing, relation}));
    }
}

HRESULT QORTyxRelationContext::GetInstanceName(QORUnicodeString& name) const
{
    if (!CanAccess())
        return E_ACCESSDENIED;
    QORUnicodeString alias;
    QORUnicodeString ownerAlias;
    QORComponentId owner;
    // The name is assigned only after all three lookups, so a failure leaves it untouched. Owner
    // "Asm.1" and instance "Part.2" give "Asm.1/Part.2".
    QOR_RETURN_IF_FAILED(m_pointed.HasAlias(alias));
    QOR_RETURN_IF_FAILED(m_pointed.HasPLMOwner(owner));
    QOR_RETURN_IF_FAILED(owner.HasAlias(ownerAlias));
    name = ownerAlias + "/" + alias;
    return S_OK;
}

HRESULT QORTyxRelationContext::GetStatus(QORTyxRelationStatus& status) const
{
    if (!CanAccess())
        return E_ACCESSDENIED;
    status = m_relations.begin()->first->GetRelationSessionStatus();
    return S_OK;
}

HRESULT QORTyxRelationContext::GetRemoteStatus(QORTyxOccurrenceStatus& status) const
{
    // Set before the access test, so a refused call still yields Unknown, whereas GetStatus leaves
    // its output alone.
    status = QORTyxOccurrenceStatus::Unknown;
    if (!CanAccess())
        return E_ACCESSDENIED;
    status = m_relations.begin()->first->GetOccurrenceStatus();
    return S_OK;
}

HRESULT QORTyxRelationContext::GetLinks(QORListPtrQORTyxLinkProperties& links) const
{
    if (!CanAccess())
        return E_ACCESSDENIED;
    QORListPtrQORTyxOutputRelation relations;
    GetContextualRelations(relations);
    return varnholt::UntilFailure(relations, [&](QORTyxOutputRelation* relation) { return relation->GetLinks(links); });
}

void QORTyxRelationContext::GetContextualRelations(QORListPtrQORTyxOutputRelation& relations) const
{
    for (const auto& [context, input] : m_relations) {
        // The lookup goes by input relation, not by context relation. An entry without an input,
        // or whose input has no output relation in the descriptor, is skipped, so the result can
        // be shorter than the map.
        if (QORTyxOutputRelation* const relation =
                m_descriptor && input ? m_descriptor->m_relations.Locate(input) : nullptr)
            relations.Append(relation);
    }
}
