#include "varnholt/naming/symbolic_links/QORLinkHandler.h"

#include "varnholt/base/support/SlotPool.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

#include <cstdint>
#include <new>
#include <vector>

VARNHOLT_DEFINE_POOLED(QORLinkHandler);

namespace {

// Binders are aligned on a word: the lowest bit of a member's address tells a follower.
constexpr std::uintptr_t kFollower = 1;

void* AsFollower(QORLinkSolver* binder)
{
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(binder) | kFollower);
}

bool IsFollower(const void* member)
{
    return (reinterpret_cast<std::uintptr_t>(member) & kFollower) != 0;
}

QORLinkSolver* BinderOf(void* member)
{
    return reinterpret_cast<QORLinkSolver*>(reinterpret_cast<std::uintptr_t>(member) & ~kFollower);
}

}  // namespace

QORLinkHandler::QORLinkHandler() = default;

void QORLinkHandler::CountLink()
{
    m_link->AddRef();
}

QORLinkHandler::~QORLinkHandler()
{
    if (m_countsLink && m_link)
        m_link->Release();
}

HRESULT QORLinkHandler::SetSymbolicLink(QORSymbolicLink* link)
{
    if (link)
        link->AddRef();
    if (m_countsLink && m_link)
        m_link->Release();
    m_link = link;
    m_countsLink = true;
    return S_OK;
}

HRESULT QORLinkHandler::AddFollower(QORLinkSolver* binder)
{
    if (m_isInvalidated)
        return S_FALSE;
    const bool isNew = m_binders.Insert(AsFollower(binder));
    QOR_ASSERT_TEXT(isNew, "res==1");
    return S_OK;
}

HRESULT QORLinkHandler::RemoveFollower(QORLinkSolver* binder)
{
    const bool wasThere = m_binders.Remove(AsFollower(binder));
    QOR_ASSERT_TEXT(wasThere || m_isInvalidated, "res==1");
    return wasThere ? S_OK : S_FALSE;
}

void QORLinkHandler::OnPointedDocumentChanged()
{
    // Following the link into another document moves the counts of the links of a table, which may let documents go
    // and binders with them: each binder is taken from a copy, while it is still registered. A binder that memory does
    // not suffice to move stays whole where it was, and so do all of them when the copy cannot be made.
    std::vector<void*> members;
    try {
        members = m_binders.ToVector<void>();
    } catch (const std::bad_alloc&) {
        return;
    }
    for (void* member : members) {
        if (m_binders.Locate(member))
            QORLinkSolver_var(BinderOf(member))->OnPointedDocumentChanged();
    }
}

void QORLinkHandler::TellBinders()
{
    const auto tell = [this](void* member) {
        if (m_binders.Remove(member) && !IsFollower(member))
            QORLinkSolver_var(BinderOf(member))->OnSymbolicLinkRemoved();
    };
    // Most links have one binder or none, which is told without a copy of the set.
    if (void* only = m_binders.Single())
        tell(only);
    else if (m_binders.Size() > 0)
        for (void* member : m_binders.ToVector<void>())
            tell(member);
}
