/*
 * Answers for a name whose symbolic link is already known: the link is read through the handler at
 * each call, so Bind has nothing to search and ignores its parameters. Make tries the link's own
 * room first and falls back to a separate block. The name parts go through Name(), which needs a
 * live link, whereas GetImplKey tolerates a missing one and gives 0.
 */
#include "varnholt/naming/solvers/QORLinkBound.h"

#include "varnholt/base/support/SlotPool.h"
#include "varnholt/naming/symbolic_links/QORChildSymbolicLink.h"

VARNHOLT_DEFINE_POOLED(QORLinkBound);

// In line in Make, its one caller: nearly every link made binds through one.
[[gnu::always_inline]] inline QORLinkBound::QORLinkBound(QORSymbolicLink& link, QORRef<QORDocumentEntity> entity)
    : m_entity(std::move(entity))
    , m_handler(link.GetHandler())
{
    QOR_ASSERT_TEXT(m_handler, "HD");
}

QORRef<QORLinkBound> QORLinkBound::Make(QORSymbolicLink& link, QORRef<QORDocumentEntity> entity)
{
    // A taken room makes nothing, and so leaves the entity's reference for the block of its own.
    if (QORLinkRooms* rooms = QORChildSymbolicLink::RoomsOf(link)) {
        if (QORRef<QORLinkBound> made = QORInLinkRoom<QORLinkBound>::Make(link, rooms->bound, link, std::move(entity)))
            return made;
    }
    return QORMakeRef<QORLinkBound>(link, std::move(entity));
}

const QORLinkName& QORLinkBound::Name() const
{
    const QORSymbolicLink* link = GetSymbolicLink();
    QOR_ASSERT_TEXT(link, "_CSL");
    return *link;
}

std::uint32_t QORLinkBound::ImplKeyOf(const QORBaseUnknown* implementation)
{
    // The address is cut to 32 bits, then loses its two lowest: 0x1000 gives 0x400, and so does
    // 0x100001000 where pointers have 64 bits. Equal keys therefore do not prove that the objects
    // are the same.
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(implementation)) >> 2;
}

std::uint32_t QORLinkBound::GetImplKey() const
{
    const QORSymbolicLink* link = GetSymbolicLink();
    return link ? ImplKeyOf(link->GetPointedObject().Get()) : 0;
}

HRESULT QORLinkBound::Bind(QORIBindParameters*, QORSymbolicLink*& link, bool& broken)
{
    broken = false;
    link = GetSymbolicLink();
    QOR_ASSERT_TEXT(link, "Lnk");
    return S_OK;
}

HRESULT QORLinkBound::IsSymbolRemoved() const
{
    return GetSymbolicLink()->IsNull() || m_handler->IsInvalidated() ? S_FALSE : S_OK;
}

QORDocument* QORLinkBound::GetDocument() const
{
    return GetSymbolicLink()->GetPointedDocument();
}
