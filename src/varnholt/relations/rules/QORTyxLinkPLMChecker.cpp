/*
 * Checks the metadata of one link and reports a component whose links and relations disagree. The
 * analysis takes the metadata from the link or, for a link without a source, from its symbol, and
 * hands it to the inherited CheckMetaData. CheckPointingComponent looks at no link: it chooses an
 * incident key by whether the component has an owner and passes both to RaiseOpenIncident.
 */
#include "varnholt/relations/rules/QORTyxLinkPLMChecker.h"

#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"

#include <algorithm>

HRESULT QORTyxLinkPLMChecker::GlobalAnalysis()
{
    // With neither a source nor a symbol there is nothing to check, which counts as success.
    if (m_link->GetSource())
        return CheckMetaData(m_link->GetRelationMetaData());
    return m_link->GetSymbol() ? CheckMetaData(*m_link->GetSymbol()->GetRelationMetaData()) : S_OK;
}

QORComponentId QORTyxLinkPLMChecker::GetPointingComponentId() const
{
    const QORTyxComponentLinkTable* table = m_link->GetLinkTable();
    // A link that is in no table yet is placed through its source.
    if (!table && m_link->GetSource())
        table = QORTyxComponentLinkTable::GetLinkTable(*m_link->GetSource(), true);
    return table ? table->ComponentId() : QORComponentId();
}

QORTyxLinkInfoDumper QORTyxLinkPLMChecker::GetLinkInfoDumper() const
{
    return *m_link;
}

HRESULT QORTyxLinkPLMChecker::CheckPointingComponent(const QORComponentId& component, std::uint32_t)
{
    // Only these kinds are asked for an owner; any other leaves it null and so gets "ERR_101".
    constexpr const char* kOwnedTypes[] = {PLMType_CoreConnection, PLMType_CorePort, PLMType_PrivateRepReference};
    const auto isKind = [&](const char* type) {
        return QORPLMTypeDescriptor::IsKindOf(component.GetPLMType(), type) == S_OK;
    };

    QORComponentId owner;
    if (std::ranges::any_of(kOwnedTypes, isKind))
        static_cast<void>(component.HasPLMOwner(owner));  // null for none
    varnholt::RaiseOpenIncident(owner ? "ERR_103" : "ERR_101", component, owner);
    return HR_RELATION_ViewDisagreesWithLinks;
}

void varnholt::RaiseOpenIncident(const char* key, const QORComponentId& component, const QORComponentId& owner)
{
    QORIncidentParameters parameters{.diagnostic = {NameOf(component)}};
    if (owner)
        parameters.advice = {NameOf(owner)};
    // Without a collector the incident is dropped, and the caller of CheckPointingComponent still
    // gets the failure code.
    if (const QORIRuzIncidentCollector_var collector = QORRuzIncidentCollectorFactory::GetIncidentCollector())
        collector->AddIncident(key, "QORTYXIncidentError", QORErrorType::Critical, "OPEN_LINKS_AND_RELATIONS_ERROR",
                               std::move(parameters));
}
