/*
 * Prepares a product with three representations and a document, and gives tests short ways to link
 * components and to read their relation tables. Source and Link make links that the fixture keeps
 * to its end. Stored builds a relation by hand, ImportStored feeds such relations to a table, and
 * Export copies a table's relations out, so a test can compare what went in with what comes out.
 */
#pragma once

#include "support/ComponentLinks.h"
#include "support/SessionTest.h"
#include "support/platform/Products.h"
#include "support/platform/Reports.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/platform/components/ComponentInterfaces.h"
#include "varnholt/platform/components/QORIxoBag.h"
#include "varnholt/relations/formats/QORTyxRelationalFormat.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/model/QORTyxRelationIterator.h"
#include "varnholt/relations/tables/QORTyxComponentLinkTable.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"

#include <deque>
#include <vector>

namespace varnholt::test {

/// A session with three representations, and a document for their links.
class RelationTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        m_product = ProductStructure::Authoring();
        // Source dereferences this pointer, so a derived fixture that makes links in its own SetUp
        // must call this one first.
        m_document = &NewDocument();
        m_a = Keep(m_product.CreateRepresentation("A"));
        m_b = Keep(m_product.CreateRepresentation("B"));
        m_c = Keep(m_product.CreateRepresentation("C"));
    }

    /// So that the end of a relation does not take it out of the session.
    QORComponentId Keep(const QORComponentId& component)
    {
        EXPECT_EQ(S_OK, m_guard.InsertRoot(component));
        return component;
    }

    ComponentLink& Source(const QORComponentId& holder, LinkKind kind = {})
    {
        // A deque does not move its elements when it grows at the end, so links handed out earlier
        // stay valid; a vector would leave them dangling when it reallocates.
        return m_sources.emplace_back(*m_document, holder, std::move(kind));
    }

    ComponentLink& Link(const QORComponentId& holder, const QORComponentId& target, LinkKind kind = {})
    {
        ComponentLink& source = Source(holder, std::move(kind));
        // Thrown, not just expected, so that no caller goes on with a link that has no target.
        if (FAILED(source.PointAt(target)))
            throw std::runtime_error("the link was refused");
        return source;
    }

    /// Gives the input link of an import of `input` as it is used in `context`.
    ComponentLink& Import(const QORComponentId& holder, const QORComponentId& context, const QORComponentId& input)
    {
        // Link needs a target, so the consumer points at its own holder at first. The factory call
        // comes last because it takes all three links.
        ComponentLink& consumer = Link(holder, holder, {"Import"});
        ComponentLink& contextLink = Link(holder, context, {"Context"});
        ComponentLink& inputLink = Link(holder, input, {"Input"});
        consumer.Link().GetFactory().CreateContextualLink(consumer.Link(), contextLink.Link(), inputLink.Link());
        return inputLink;
    }

    static QORTyxComponentLinkTable& Table(const QORComponentId& component)
    {
        return *QORTyxComponentLinkTable::GetLinkTable(component, true);
    }

    static std::vector<std::uint32_t> Ids(const QORComponentId& component,
                                          QORIxoRelationKind kind = QORIxoRelationKind::Own)
    {
        std::vector<std::uint32_t> ids;
        // The ids keep the order of the iteration and are not sorted, so comparing them with a
        // list checks the order too.
        for (const QORTyxRelationInterface* relation : QORTyxRelationAccess::GetRelations(component, nullptr, kind))
            ids.push_back(relation->GetRelationId());
        return ids;
    }

    /// The objects of a list of scope entities, in its order; the list's references are given up.
    static std::vector<QORBaseUnknown*> TakeObjects(const QORListPtr<QORIPLMScopeBaseEntity>& entities)
    {
        std::vector<QORBaseUnknown*> objects;
        for (QORIPLMScopeBaseEntity* entity : entities) {
            // Fetched before the release, which may end the entity. The pointers returned hold no
            // reference, so something else must keep the objects alive.
            objects.push_back(entity->GetImpl());
            entity->Release();
        }
        return objects;
    }

    static QORTyxRelationInterface& RelationOf(const QORComponentId& component, std::uint32_t id)
    {
        // The id must be one that the component's table has.
        return *Table(component).RelationTable().GetRelationById(id);
    }

    static QORPLMSemanticRelation Stored(std::uint32_t id, const QORComponentId& target, const char* role = "Default",
                                         QORPLMSemanticRelationData::PrivateAttributes attributes = {})
    {
        // The depth comes from the same target as the identifier returned below, so the two agree.
        QORPLMSemanticRelationData data(id, {"", role, "Reference"}, target.GetElementaryPathDepth(), 0);
        data.SetPrivateAttributes(std::move(attributes));
        return {target.GetPLMID(), data};
    }

    static std::vector<QORPLMSemanticRelation> Export(const QORComponentId& component)
    {
        OwnedSemanticRelations list;
        QORTyxRelationalExportFormat_SRList format(list);
        EXPECT_EQ(Table(component).ExportRelations(format), S_OK);
        std::vector<QORPLMSemanticRelation> relations;
        // Copied, so that the result does not depend on `list`, which ends with this function.
        for (const QORPLMSemanticRelation* relation : list)
            relations.push_back(*relation);
        return relations;
    }

    static HRESULT ImportStored(const QORComponentId& component, std::vector<QORPLMSemanticRelation> relations)
    {
        QORListPtrQORPLMSemanticRelation list;
        // The list gets the addresses of the vector's elements, so the vector must not grow after
        // this loop. Being a parameter taken by value, it lives until the import has returned.
        for (QORPLMSemanticRelation& relation : relations)
            list.Append(&relation);
        QORTyxRelationalImportFormat_SRList format(list);
        return Table(component).ImportRelations(format);
    }

    LogCapture m_log;
    // Only a first value, as the member needs one: SetUp assigns the authoring product over it
    // before it creates the representations.
    ProductStructure m_product{QORProxySpace()};
    QORPLMLifeGuard m_guard;
    QORDocument* m_document = nullptr;
    // Members are destroyed in reverse order, so the links still here end before the guard and the
    // product do.
    std::deque<ComponentLink> m_sources;
    QORComponentId m_a;
    QORComponentId m_b;
    QORComponentId m_c;
};

}  // namespace varnholt::test
