/*
 * Groups the relations of a component by the names its type declares for them, and makes links
 * again from such a group. Init of the builder has to run first, since it fills the map that
 * GetLinkSetIdentifiers and GetLinkSet read. RestoreLinks then has the document's factory make one
 * link per relation and sorts them. The introspector deals with links that already exist, and
 * passes each to a visitor with its source.
 */
#include "varnholt/relations/tables/QORTyxComponentLinkSet.h"

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/relations/RelationReports.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/model/QORTyxRelationIterator.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"

#include <algorithm>

using namespace varnholt;

namespace {

// The sort key, which needs a link with a relation. Position goes first and the id breaks ties:
// (2,7) comes before (2,9), and both before (3,1).
std::pair<int, std::uint32_t> PlaceOf(const QORTyxLink* link)
{
    const QORTyxRelationInterface* const relation = link->GetLinkInterface().GetRelation();
    QOR_ASSERT_TEXT(relation, "rel1 && rel2");
    return {relation->GetPosition(), relation->GetRelationId()};
}

// The list must be sorted already, as only neighbours are compared. Position 0 may be shared
// without a message: positions 0, 0, 4, 4 give one message, for the last pair.
void LogSharedPositions(const std::vector<QORTyxLink*>& sorted)
{
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const auto [position, firstId] = PlaceOf(sorted[i - 1]);
        const auto [nextPosition, secondId] = PlaceOf(sorted[i]);
        if (position == 0 || position != nextPosition)
            continue;

        const QORTyxRelationInterface& relation = *sorted[i]->GetLinkInterface().GetRelation();
        QORQuv::LogError(2, "TYXRELAPPINDEX",
                         "Could not sort relations, owner=" + NameOf(relation.GetPointingComponent()) + " metadata="
                             + relation.GetRelationMetaData().ToString() + " rel1=(" + Decimal(firstId) + ","
                             + Decimal(position) + ") rel2=(" + Decimal(secondId) + "," + Decimal(position) + ")");
    }
}

}  // namespace

HRESULT QORTyxComponentLinkSet::RestoreLinks(QORDocument& document, std::unique_ptr<QORTyxLinkSet>& restored) const
{
    restored.reset();
    if (m_relations.empty())
        return S_FALSE;

    QORTyxLinkFactory* const factory = QORTyxLinkFactory::GetFactoryOfDocument(document);
    QOR_ASSERT(factory);
    std::vector<QORTyxLink*> links;
    for (const QORTyxRelationInterface* relation : m_relations) {
        QORTyxLink* const link =
            factory->CreateTicketForRestoredLink(*relation->GetComponentLinkTable(), relation->GetRelationId());
        // `restored` was reset at the start, so a failure halfway leaves it null and not partly
        // filled.
        if (!link)
            return E_FAIL;
        links.push_back(link);
    }

    std::ranges::sort(links, {}, PlaceOf);
    LogSharedPositions(links);
    restored = std::make_unique<QORTyxLinkSet>(std::move(links));
    return S_OK;
}

QORTyxComponentLinkSetBuilder::QORTyxComponentLinkSetBuilder(const QORComponentId& component)
    : m_component(component)
    , m_rules(component)
{
}

HRESULT QORTyxComponentLinkSetBuilder::Init()
{
    // Without this, a second call would append the same relations to their sets again.
    m_linkSets.RemoveAll();
    for (QORTyxRelationInterface* relation : QORTyxRelationAccess::GetRelations(m_component)) {
        QORUnicodeString identifier;
        // The first relation without a name ends Init, and the map then holds only the relations
        // that came before it.
        if (const HRESULT result = ComputeLinkSetIdentifier(relation->GetRelationMetaData(), identifier);
            FAILED(result)) {
            QORQuv::LogError(2, "TYXCLSB01",
                             "Could not retrieve 'path name' for relation " + relation->GetRelationMetaData().ToString()
                                 + " on " + NameOf(m_component));
            return result;
        }
        m_linkSets[identifier].Append(*relation);
    }
    // A component without relations succeeds even when links of its type need a stream.
    if (m_linkSets.IsEmpty())
        return S_OK;

    // The rule for saving is only logged; the rule for opening alone decides the result.
    if (!m_rules.IsLightModeComplientForSave())
        QORQuv::LogError(1, "TYXCLSB02", "the component " + NameOf(m_component) + " should have a stream");
    return m_rules.IsLightModeComplientForOpen() ? S_OK : E_FAIL;
}

HRESULT QORTyxComponentLinkSetBuilder::ComputeLinkSetIdentifier(const QORTyxRelationMetaData& metaData,
                                                                QORUnicodeString& identifier)
{
    QORQuvKeyString name;
    const HRESULT result = m_rules.GetSubRelationshipName(metaData, name);
    identifier = name.View();
    return result;
}

HRESULT QORTyxComponentLinkSetBuilder::GetLinkSetIdentifiers(QORListValQORUnicodeString& identifiers) const
{
    for (const auto& [identifier, linkSet] : m_linkSets)
        identifiers.Append(identifier);
    return S_OK;
}

const QORTyxComponentLinkSet& QORTyxComponentLinkSetBuilder::GetLinkSet(const QORUnicodeString& identifier) const
{
    const QORTyxComponentLinkSet* const linkSet = m_linkSets.Locate(identifier);
    QOR_ASSERT_TEXT(linkSet, "ppLinkSet && *ppLinkSet");
    return *linkSet;
}

HRESULT QORTyxComponentLinkSourceIntrospector::Visit(QORTyxComponentLinkSourceVisitor& visitor) const
{
    if (!m_component)
        return E_INVALIDARG;
    // `false` keeps a mere visit from creating a table. A component without one has no links to
    // show, which counts as success.
    const QORTyxComponentLinkTable* const table = QORTyxComponentLinkTable::GetLinkTable(m_component, false);
    if (!table)
        return S_OK;

    for (QORTyxLinkInterface* link : table->GetLinkIterator()) {
        QOR_ASSERT_TEXT(link->GetSource(), "Source");
        QOR_RETURN_IF_FAILED(visitor.Visit(*link->GetSource(), *link));
    }
    return S_OK;
}
