#pragma once

#include "varnholt/base/support/Pooled.h"
#include "varnholt/document/containers/QORITyxPlug.h"
#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/undo/manager/RecordLists.h"

#include <cstdint>

class QORDocument;

// The flags of a container's record.
inline constexpr std::uint32_t CONT_F_INITSTART = 0x1;  ///< the modeler's initialisation step has started
inline constexpr std::uint32_t CONT_F_INITEND = 0x2;
inline constexpr std::uint32_t CONT_F_DIRTYM = 0x4;  ///< modifications make the document dirty
inline constexpr std::uint32_t CONT_F_UNDOM = 0x8;   ///< modifications are undoable
inline constexpr std::uint32_t CONT_F_UNDODIRTYM = CONT_F_DIRTYM | CONT_F_UNDOM;
inline constexpr std::uint32_t CONT_F_WAITINGCTX = 0x10;  ///< the document is still being made or opened
inline constexpr std::uint32_t CONT_F_FAILEDCTX = 0x20;
inline constexpr std::uint32_t CONT_F_DELETED = 0x40;
inline constexpr std::uint32_t CONT_F_NORECORD = 0x80;
inline constexpr std::uint32_t CONT_F_DESIGNCONT = 0x100;     ///< observers hear of this container
inline constexpr std::uint32_t CONT_F_FILTEREDCONT = 0x1000;  ///< they do not
inline constexpr std::uint32_t CONT_F_CONTYPE = 0xFF00;

/// False for the technical types (clipboards, catalogs, light and archived forms) that take no part in undo.
bool IsObservedDocumentType(const QORDocument& document);

/// What the undo manager knows of a document, on which it holds a reference. Records come from a pool, so that those
/// of a session go back a slab at a time when it ends.
class UndoRedoDocument : public QORQuvSharable {
    VARNHOLT_POOLED;

public:
    enum class State { TYX_DOC_OPENING = 1, TYX_DOC_PENDING, TYX_DOC_READY, TYX_DOC_FAILED, TYX_DOC_REMOVED };
    using enum State;

    UndoRedoDocument(QORDocument& document, State initialState);
    ~UndoRedoDocument() override;

    QORDocument* GetDocument() const { return m_document.Get(); }
    bool IsInContext() const { return state == TYX_DOC_OPENING || state == TYX_DOC_PENDING; }

    State state;
    /// A transaction has been opened since the document came: containers are undoable from their registration on.
    bool containersUpdated = false;
    /// The transaction of the command within which the document came into the session; 0 when it came outside one.
    std::uint32_t cameWithin = 0;
    /// The operation that opened it for itself takes it back.
    bool takenBack = false;
    /// Its places in the manager's lists of registered and of pending documents.
    std::uint32_t placeInRegistered = varnholt::kNoPlace;
    std::uint32_t placeInPending = varnholt::kNoPlace;

private:
    QORRef<QORDocument> m_document;
};

/// What the undo manager knows of a container, on whose implementation it holds a reference; from a pool too.
class UndoRedoContainer : public QORQuvSharable {
    VARNHOLT_POOLED;

public:
    UndoRedoContainer(QORBaseUnknown& container, std::uint32_t flags)
        : m_flags(flags)
        , m_container(&container)
    {
    }

    QORBaseUnknown* GetContainer() const { return m_container.Get(); }
    /// Through the container's plug, which is sought once; null when it has none.
    QORDocument* GetDocument() const;

    std::uint32_t GetFlags() const { return m_flags; }
    /// Whether any of the flags is set.
    bool HasCFlag(std::uint32_t flags) const { return (m_flags & flags) != 0; }
    bool HasAllCFlags(std::uint32_t flags) const { return (m_flags & flags) == flags; }

    /// A container that records nothing never gets dirty or undo management.
    void AddFlags(std::uint32_t flags) { m_flags |= HasCFlag(CONT_F_NORECORD) ? flags & ~CONT_F_UNDODIRTYM : flags; }
    void ClearFlags(std::uint32_t flags) { m_flags &= ~flags; }
    void SetContainerTypeFlag(const QORDocument& document);
    void MarkDeleted() { m_flags = (m_flags & CONT_F_CONTYPE) | CONT_F_DELETED; }

    /// Its places in the manager's lists of registered and of pending containers.
    std::uint32_t placeInRegistered = varnholt::kNoPlace;
    std::uint32_t placeInPending = varnholt::kNoPlace;

private:
    std::uint32_t m_flags;
    QORRef<QORBaseUnknown> m_container;
    mutable QORRef<QORITyxPlug> m_plug;
    mutable bool m_plugSought = false;
};

/// Drops the undo engine's record of a container, or without one that of the document, which must be dead by then.
void QORTyxManageUndoRedoOnRemovedObject(QORDocument* document, QORBaseUnknown* container);
