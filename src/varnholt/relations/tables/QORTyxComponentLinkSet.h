#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/relations/rules/QORTyxRelationRuleManager.h"

#include <memory>
#include <vector>

class QORDocument;
class QORTyxLink;
class QORTyxLinkSource;
class QORTyxRelationInterface;

/// Links to be handed out one by one.
class QORTyxLinkSet {
public:
    explicit QORTyxLinkSet(std::vector<QORTyxLink*> links)
        : m_links(std::move(links))
    {
    }

    /// Null at the end.
    QORTyxLink* Next() { return m_position < m_links.size() ? m_links[m_position++] : nullptr; }

private:
    std::vector<QORTyxLink*> m_links;
    std::size_t m_position = 0;
};

/// The relations that one attribute of a component holds. They are enough to make its links again, without a stream.
class QORTyxComponentLinkSet {
public:
    void Append(QORTyxRelationInterface& relation) { m_relations.push_back(&relation); }

    /// Makes a link without source for each relation, in the order of their positions and then of their ids. S_FALSE
    /// and null when there is none; E_FAIL once the document's link ids are used up.
    [[nodiscard]] HRESULT RestoreLinks(QORDocument& document, std::unique_ptr<QORTyxLinkSet>& links) const;

private:
    std::vector<QORTyxRelationInterface*> m_relations;
};

/// Sorts the valid relations of a component into link sets.
class QORTyxComponentLinkSetBuilder {
public:
    explicit QORTyxComponentLinkSetBuilder(const QORComponentId& component);
    virtual ~QORTyxComponentLinkSetBuilder() = default;

    /// E_FAIL for a relation that the type does not declare, and for a type whose links need a stream.
    [[nodiscard]] virtual HRESULT Init();
    /// The name under which the type declares such a relation.
    [[nodiscard]] virtual HRESULT ComputeLinkSetIdentifier(const QORTyxRelationMetaData& metaData,
                                                           QORUnicodeString& identifier);

    /// Appends them.
    [[nodiscard]] HRESULT GetLinkSetIdentifiers(QORListValQORUnicodeString& identifiers) const;
    /// The identifier must be one of those.
    const QORTyxComponentLinkSet& GetLinkSet(const QORUnicodeString& identifier) const;

private:
    QORComponentId m_component;
    QORTyxRelationRuleManager m_rules;
    QORQuvOMap<QORUnicodeString, QORTyxComponentLinkSet> m_linkSets;
};

class QORTyxComponentLinkSourceVisitor {
public:
    virtual ~QORTyxComponentLinkSourceVisitor() = default;
    /// A failure stops the visit.
    [[nodiscard]] virtual HRESULT Visit(QORTyxLinkSource& source, QORTyxLink& link) = 0;
};

/// Visits the valid links of a component, all of which must have their source.
class QORTyxComponentLinkSourceIntrospector {
public:
    explicit QORTyxComponentLinkSourceIntrospector(QORComponentId component)
        : m_component(std::move(component))
    {
    }

    [[nodiscard]] HRESULT Visit(QORTyxComponentLinkSourceVisitor& visitor) const;

private:
    QORComponentId m_component;
};
