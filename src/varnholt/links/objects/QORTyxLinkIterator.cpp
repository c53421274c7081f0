/*
 * Lists links once, then hands them out one at a time. The first call to Init, Next or Size, or
 * the start of a range loop, runs the fill function, which shows the owner's links to a visitor;
 * those in the wanted state land in the iterator's own vector, which later calls only read. The
 * source iterator instead filters a given list by link type in its constructor and turns each link
 * that is left into its source. Both hold plain pointers, so the links must outlive the walk.
 */
#include "varnholt/links/objects/QORTyxLinkIterator.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/services/QORTyxFilterOnInverseLink.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

using State = QORTyxLinkFilters::State;

namespace {

// A document without a property or a link factory adds nothing, and without a document list the
// session counts as empty.
void VisitSession(QORTyxLinkFilteringVisitor& visitor)
{
    const QORListPtrQORDocument* const documents = ListDocuments();
    if (!documents)
        return;
    for (QORDocument* document : *documents) {
        QORDocumentProperty* const property = document->GetDocumentProperty(false);
        if (const QORTyxLinkFactory* factory = property ? property->GetLinkFactory(false) : nullptr)
            factory->Visit(visitor);
    }
}

}  // namespace

void QORTyxLinkFilteringVisitor::Visit(QORTyxLinkInterface* link)
{
    QOR_ASSERT_TEXT(link, "LinkInterface");  // the caller's contract
    const State state = link->GetLifeCycleState() == QORTyxLink::LifeCycleState::Valid ? State::Valid : State::Garbaged;
    // The states are bits, Valid 1 and Garbaged 2: for a wanted ValidAndGarbaged, 3 & 2 keeps a
    // garbaged link, while for Valid, 1 & 2 is 0 and drops it.
    if (static_cast<unsigned>(m_state) & static_cast<unsigned>(state))
        m_links.push_back(link);
}

QORTyxLinkIterator::QORTyxLinkIterator(State state, Fill fill)
    : m_state(state)
    , m_fill(std::move(fill))
{
}

void QORTyxLinkIterator::Init()
{
    // Emptied before it runs, so the fill happens once even when it finds no link.
    if (const Fill fill = std::exchange(m_fill, nullptr)) {
        QORTyxLinkFilteringVisitor visitor(m_links, m_state);
        fill(visitor);
    }
}

const std::vector<QORTyxLinkInterface*>& QORTyxLinkIterator::Links()
{
    Init();
    return m_links;
}

QORTyxLinkInterface* QORTyxLinkIterator::Next()
{
    // Links() comes first because it may do the filling; m_links is indexed only after that.
    return m_position < Links().size() ? m_links[m_position++] : nullptr;
}

QORTyxLinkIteratorOnSession::QORTyxLinkIteratorOnSession(State state)
    : QORTyxLinkIterator(state, VisitSession)
{
}

QORTyxLinkSourceIterator::QORTyxLinkSourceIterator(const std::vector<QORTyxLinkInterface*>& links,
                                                   const QORTyxFilterOnInverseLink& filter)
{
    if (filter.GetLateTypeFilter() || filter.GetIncludingVOFilter()) {
        QORTyxLinkError::QORTyxBrokenContratMustFix(
            QORTyxLinkError::Usage,
            "No filter other than link type filter should be set when retrieving a iterator on pointing sources",
            "_Filter.GetLateTypeFilter() == (QORTyxFilterOnInverseLink::DefaultFilter).GetLateTypeFilter() && "
            "_Filter.GetIncludingVOFilter() == (QORTyxFilterOnInverseLink::DefaultFilter).GetIncludingVOFilter()");
    }
    for (QORTyxLinkInterface* link : links) {
        if (!QORSymbolicLink::IsFilteredByLinkType(*link, filter))
            m_links.push_back(link);
    }
}

QORTyxLinkSource* QORTyxLinkSourceIterator::Next()
{
    if (m_position == m_links.size())
        return nullptr;
    QORTyxLinkSource* const pSource = m_links[m_position++]->GetSource();
    QOR_ASSERT(pSource);
    return pSource;
}
