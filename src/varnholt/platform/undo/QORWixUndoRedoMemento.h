#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/undo/WixUndoTypes.h"

#include <cstdint>

// The flags of a factory, which its mementos inherit.
inline constexpr std::uint8_t TYX_MODIFYING = 1;
inline constexpr std::uint8_t TYX_READONLY_EXEMPT = 2;  ///< allowed on read-only data of the older generation
inline constexpr std::uint8_t TYX_DIRTY = 4;            ///< the modification makes the document dirty
inline constexpr std::uint8_t TYX_MemUNDO_DONE = 8;     ///< on a memento, while it is undone

/// Names a recorded memento.
struct QORTyxMementoId {
    static constexpr std::uint32_t kNoTransaction = 0xFFFFFFFF;

    std::uint32_t transaction = kNoTransaction;
    std::uint32_t record = 0;
};

/// What mementos are given while they are played back.
class QORWixSessionUndoContext {
public:
    virtual ~QORWixSessionUndoContext() = default;
};

/// The record of one modification. Playing it back calls `SwapData`, then `Undo` or `Redo`, for which E_NOTIMPL counts
/// as success. When it leaves the log it is told that it is dead (`ChangeComponentState`), then released.
class QORWixUndoRedoMemento : public QORBaseUnknown {
    QOR_CLASS(QORWixUndoRedoMemento, QORBaseUnknown);

public:
    explicit QORWixUndoRedoMemento(std::uint8_t flags)
        : m_flags(flags)
    {
    }

    [[nodiscard]] virtual HRESULT Redo(QORWixSessionUndoContext& context, WixUndoRedoErrorId& error) = 0;
    [[nodiscard]] virtual HRESULT Undo(QORWixSessionUndoContext& context, WixUndoRedoErrorId& error) = 0;
    [[nodiscard]] virtual HRESULT SwapData(bool undo, QORWixSessionUndoContext& context, WixUndoRedoErrorId& error) = 0;
    /// Whether an `Undo` or a `Redo` that throws std::bad_alloc has changed nothing of what it records, so that its
    /// transaction can play back the mementos played before it. Not so unless a memento says it: one that may have
    /// changed a part when memory ran out leaves its transaction half played.
    virtual bool ChangesNothingWhenMemoryRunsOut() const { return false; }

    std::uint32_t GetTransactionNumber() const { return m_id.transaction; }
    std::uint32_t GetRecordNumber() const { return m_id.record; }

    /// What a selective purge matches. A memento that has none when it is recorded gets that of the recorded object.
    /// The key is the object's whole address: objects whose addresses share a part are told apart.
    std::uintptr_t GetOwnerKey() const { return m_ownerKey; }
    void SetOwnerKey(std::uintptr_t key) { m_ownerKey = key; }
    static std::uintptr_t OwnerKeyOf(const QORBaseUnknown* implementation)
    {
        return reinterpret_cast<std::uintptr_t>(implementation);
    }
    /// The key as traces show it.
    static unsigned ShownKeyOf(const QORBaseUnknown* implementation)
    {
        return static_cast<unsigned>(OwnerKeyOf(implementation));
    }

    void SetDizFlags(std::uint8_t flags) { m_flags = flags; }
    bool IsDirtyfying() const { return (m_flags & TYX_DIRTY) != 0; }
    bool IsUndone() const { return (m_flags & TYX_MemUNDO_DONE) != 0; }

    /// Each requires the opposite state.
    void SetUndone();
    void UnsetUndone();

private:
    friend class QORTyxSessionUndoRedoTransaction;

    QORTyxMementoId m_id;
    std::uintptr_t m_ownerKey = 0;
    std::uint8_t m_flags;
    bool m_recordedInSpecialStep = false;
};

/// Builds a memento, which a recorder only asks for when it will keep it.
class QORWixUndoRedoMementoFactory {
public:
    explicit QORWixUndoRedoMementoFactory(std::uint8_t flags)
        : m_flags(flags)
    {
    }
    virtual ~QORWixUndoRedoMementoFactory() = default;

    std::uint8_t GetAllFlags() const { return m_flags; }

    /// The caller gets the reference.
    [[nodiscard]] virtual HRESULT BuildWixMemento(QORWixUndoRedoMemento*& memento) const = 0;

private:
    std::uint8_t m_flags;
};
