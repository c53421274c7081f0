#pragma once

#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/object/QORRef.h"

#include <cstddef>
#include <new>
#include <utility>

/// Room inside a symbolic link for one of the counted objects that most links get (their handler, the bound static
/// solver of their first binder), which then takes no block of its own.
template <std::size_t Size>
class QORLinkRoom {
public:
    QORLinkRoom() = default;
    QORLinkRoom(const QORLinkRoom&) = delete;
    QORLinkRoom& operator=(const QORLinkRoom&) = delete;

    bool IsFree() const { return !m_isTaken; }

private:
    template <class Object>
    friend class QORInLinkRoom;

    alignas(void*) std::byte m_storage[Size];
    bool m_isTaken = false;
};

/// The rooms of a link that things are expected to point at: for its handler, and for the bound static solver of its
/// first binder.
struct QORLinkRooms {
    QORLinkRoom<72> handler;
    QORLinkRoom<56> bound;
};

/// An `Object`, a class of the link code counted as QORTyxUnknown, made in the room of a link. It keeps that link while
/// it lives, sharing one reference on it with the other objects in its rooms, and at its last release it is destroyed
/// in place and gives the room back.
template <class Object>
class QORInLinkRoom final : public Object {
public:
    /// Null when the room is taken.
    template <std::size_t Size, class... Arguments>
    static QORRef<Object> Make(QORSymbolicLink& link, QORLinkRoom<Size>& room, Arguments&&... arguments)
    {
        static_assert(sizeof(QORInLinkRoom) <= Size, "the room is too small for the object");
        static_assert(alignof(QORInLinkRoom) <= alignof(void*));
        if (room.m_isTaken)
            return nullptr;
        // The global placement form: allocation functions of the class itself (a pool) have no part in the room, and
        // the object never goes back to them.
        auto* made = ::new (static_cast<void*>(room.m_storage))
            QORInLinkRoom(link, room.m_isTaken, std::forward<Arguments>(arguments)...);
        room.m_isTaken = true;
        return QORRef<Object>::Adopt(made);
    }

private:
    template <class... Arguments>
    QORInLinkRoom(QORSymbolicLink& link, bool& isTaken, Arguments&&... arguments)
        : Object(std::forward<Arguments>(arguments)...)
        , m_link(link)
        , m_isTaken(isTaken)
    {
        link.EnterRoom();
    }

    void Destroy() override
    {
        // The link goes last: it may go with the reference of its rooms, and the room with it.
        QORSymbolicLink& link = m_link;
        bool& isTaken = m_isTaken;
        this->~QORInLinkRoom();
        isTaken = false;
        link.LeaveRoom();
    }

    QORSymbolicLink& m_link;
    bool& m_isTaken;
};
