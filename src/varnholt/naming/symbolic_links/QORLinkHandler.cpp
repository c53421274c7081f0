#include "varnholt/naming/symbolic_links/QORLinkHandler.h"

#include "varnholt/base/support/SlotPool.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

VARNHOLT_DEFINE_POOLED(QORLinkHandler);

QORLinkHandler::QORLinkHandler() = default;

QORLinkHandler::QORLinkHandler(QORSymbolicLink* link)
    : m_link(link)
{
    QOR_ASSERT_TEXT(link, "_CSL");
}

QORLinkHandler::~QORLinkHandler() = default;

HRESULT QORLinkHandler::SetSymbolicLink(QORSymbolicLink* link)
{
    m_link = link;
    return S_OK;
}

HRESULT QORLinkHandler::AddBinder(QORLinkSolver* binder)
{
    QOR_ASSERT_TEXT(!m_isInvalidated, "!_IsInvalidated");
    const bool isNew = m_binders.Insert(binder);
    QOR_ASSERT_TEXT(isNew, "res==1");
    return S_OK;
}

HRESULT QORLinkHandler::RemoveBinder(QORLinkSolver* binder)
{
    // While the binders are being told, a listener of one may unbind another whose turn has not come.
    QOR_ASSERT_TEXT(!m_isInvalidated || m_binders.Locate(binder), "!_IsInvalidated");
    const bool wasThere = m_binders.Remove(binder);
    QOR_ASSERT_TEXT(wasThere, "res==1");
    return S_OK;
}

void QORLinkHandler::OnPointedDocumentChanged()
{
    // A binder that takes another entity neither comes nor leaves: the set is walked in place.
    QORSysSetBIterator binders(m_binders);
    while (void* binder = binders.Next())
        static_cast<QORLinkSolver*>(binder)->OnPointedDocumentChanged();
}

HRESULT QORLinkHandler::Invalidate()
{
    m_isInvalidated = true;
    for (QORLinkSolver* binder : m_binders.ToVector<QORLinkSolver>()) {
        if (m_binders.Remove(binder))
            QORLinkSolver_var(binder)->OnSymbolicLinkRemoved();
    }
    return S_OK;
}
