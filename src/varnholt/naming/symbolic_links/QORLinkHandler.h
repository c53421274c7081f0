#pragma once

#include "varnholt/base/reporting/QORTyxUnknown.h"
#include "varnholt/base/support/Pooled.h"
#include "varnholt/base/support/QORSysSet.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/QORRef.h"

class QORLinkSolver;
class QORSymbolicLink;

/// Where the binders of one symbolic link register, to be told when it is removed. When the link is rebuilt under a
/// new name, its handler moves to the new one. An asynchronous binder registers as a follower: it is told when the link
/// is rebuilt in another document, and finds out by itself that the link is gone.
class QORLinkHandler : public QORTyxUnknown {
    VARNHOLT_POOLED;

public:
    QORLinkHandler();
    /// `inLinksRoom` for a handler made in a room of that link, which keeps the link while the handler lives in it: the
    /// handler counts its link only once it holds another. In line: nearly every link made gets one.
    explicit QORLinkHandler(QORSymbolicLink* link, bool inLinksRoom = false)
        : m_link(link)
        , m_countsLink(!inLinksRoom)
    {
        QOR_ASSERT_TEXT(link, "_CSL");
        if (m_countsLink)
            CountLink();
    }
    QORLinkHandler(const QORLinkHandler&) = delete;
    QORLinkHandler& operator=(const QORLinkHandler&) = delete;
    ~QORLinkHandler() override;

    /// Lent; null for a handler that was given none.
    QORSymbolicLink* GetSymbolicLink() const { return m_link; }
    [[nodiscard]] HRESULT SetSymbolicLink(QORSymbolicLink* link);

    /// A binder registers once, and neither comes nor leaves once it was told that the link is gone. In line: most
    /// links get one binder, as they are made.
    [[nodiscard]] HRESULT AddBinder(QORLinkSolver* binder)
    {
        QOR_ASSERT_TEXT(!m_isInvalidated, "!_IsInvalidated");
        const bool isNew = m_binders.Insert(binder);
        QOR_ASSERT_TEXT(isNew, "res==1");
        return S_OK;
    }
    /// In line: a binder leaves as it goes, and most handlers hold one binder.
    [[nodiscard]] HRESULT RemoveBinder(QORLinkSolver* binder)
    {
        // While the binders are being told, a listener of one may unbind another whose turn has not come.
        QOR_ASSERT_TEXT(!m_isInvalidated || m_binders.Locate(binder), "!_IsInvalidated");
        const bool wasThere = m_binders.Remove(binder);
        QOR_ASSERT_TEXT(wasThere, "res==1");
        return S_OK;
    }
    /// A follower registers once; once the handler is invalidated, it is no longer taken, and leaves without a word.
    /// S_FALSE when it was not taken or had left.
    [[nodiscard]] HRESULT AddFollower(QORLinkSolver* binder);
    [[nodiscard]] HRESULT RemoveFollower(QORLinkSolver* binder);

    /// Calls `OnSymbolicLinkRemoved` of every binder, and forgets them and the followers. In line for a handler that
    /// none is registered with any more, as that of a link whose pointing documents went before it.
    [[nodiscard]] HRESULT Invalidate()
    {
        m_isInvalidated = true;
        if (m_binders.Size() > 0)
            TellBinders();
        return S_OK;
    }
    /// Calls `OnPointedDocumentChanged` of every binder and follower, once the handler holds a link rebuilt in another
    /// document.
    void OnPointedDocumentChanged();
    bool IsInvalidated() const { return m_isInvalidated; }

private:
    /// Tells every binder that the link is removed, and forgets them and the followers.
    void TellBinders();
    void CountLink();

    /// The binders, and the followers with their lowest address bit set.
    QORSysSetB m_binders;
    QORSymbolicLink* m_link = nullptr;
    bool m_isInvalidated = false;
    bool m_countsLink = false;
};

using QORLinkHandler_var = QORRef<QORLinkHandler>;
