/*
 * Holds the set of links that belong together and tells a link when it has left. Destruction and
 * Replace call OnLeftBundle on the links they let go; RemoveEntry only takes the link out of the
 * set, which leaves the link's own side to the caller.
 */
#include "varnholt/links/objects/QORTyxBundle.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"

QORTyxBundle::~QORTyxBundle()
{
    for (QORTyxLinkInterface* link : m_links)
        link->OnLeftBundle();
}

void QORTyxBundle::Register(QORTyxLinkInterface& link)
{
    const bool inserted = m_links.Insert(&link);
    QOR_ASSERT_TEXT(inserted, "res == 1");
}

void QORTyxBundle::RemoveEntry(QORTyxLinkInterface& link)
{
    const bool removed = m_links.Remove(&link);
    QOR_ASSERT_TEXT(removed, "pLinkFound == &iLink");
}

void QORTyxBundle::Replace(QORTyxLinkInterface& oldLink, QORTyxLinkInterface& newLink)
{
    // The new link must already name this bundle, because Replace only adds it to the set.
    QOR_ASSERT_TEXT(newLink.GetBundle() == this, "iNew.GetBundle() == this");
    Register(newLink);
    if (!oldLink.GetBundle())
        return;
    if (oldLink.GetBundle() != this) {
        QORTyxLinkError::QORTyxBrokenContratPanic(
            QORTyxLinkError::Usage,
            "The bundle of the replaced link is different from the bundle of the replacing link", "pOldBundle == this",
            oldLink);
    }
    RemoveEntry(oldLink);
    oldLink.OnLeftBundle();
}

QORTyxLinkIterator QORTyxBundle::GetIterator() const
{
    // The lambda captures this, so the bundle must still be alive whenever the visit runs.
    return {QORTyxLinkFilters::State::Valid, [this](QORTyxLinkFilteringVisitor& visitor) { InternalVisit(visitor); }};
}

void QORTyxBundle::InternalVisit(QORTyxLinkFilteringVisitor& visitor) const
{
    for (QORTyxLinkInterface* link : m_links)
        visitor.Visit(link);
}
