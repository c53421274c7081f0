#pragma once

#include "varnholt/links/objects/QORTyxLinkIterator.h"
#include "varnholt/platform/collections/QORQuvSet.h"

/// The links whose sources name the same king. The factory owns it and them.
class QORTyxBundle {
public:
    explicit QORTyxBundle(unsigned id)
        : m_id(id)
    {
    }
    /// The links that remain become loose ones.
    ~QORTyxBundle();
    QORTyxBundle(const QORTyxBundle&) = delete;
    QORTyxBundle& operator=(const QORTyxBundle&) = delete;

    unsigned GetId() const { return m_id; }

    void Register(QORTyxLinkInterface& link);
    void RemoveEntry(QORTyxLinkInterface& link);
    void Replace(QORTyxLinkInterface& oldLink, QORTyxLinkInterface& newLink);

    /// The valid links, in the order in which they came.
    QORTyxLinkIterator GetIterator() const;
    void InternalVisit(QORTyxLinkFilteringVisitor& visitor) const;

private:
    QORQuvSet<QORTyxLinkInterface*> m_links;
    unsigned m_id;
};
