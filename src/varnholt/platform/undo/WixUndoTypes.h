#pragma once

#include <cstdint>

/// The manager's mode as the transaction library numbers it.
enum class WixUndoRedoMode : std::uint32_t {
    NotStarted = 0,
    Init = 1,
    Record = 2,
    Play = 3,
    Locked = 4,
    DisabledByInhibitors = 6,
    Concatenate = 8,
    Delete = 9,
    Purge = 10,
    SelectivePurge = 11,
    End = 12,
    Reset = 13,
};

/// What the running special steps deny.
enum class WixHandlingMode : std::uint32_t {
    TYX_HM_DENYNONE = 0,
    TYX_HM_DENYDIRTY = 1,
    TYX_HM_DENYUNDOREDO = 2,
    TYX_HM_DENYALL = 3,
};
using enum WixHandlingMode;

constexpr bool DeniesDirty(WixHandlingMode mode)
{
    return mode == TYX_HM_DENYDIRTY || mode == TYX_HM_DENYALL;
}

constexpr bool DeniesUndo(WixHandlingMode mode)
{
    return mode == TYX_HM_DENYUNDOREDO || mode == TYX_HM_DENYALL;
}

constexpr WixHandlingMode MakeHandlingMode(bool deniesDirty, bool deniesUndo)
{
    return static_cast<WixHandlingMode>((deniesDirty ? 1 : 0) | (deniesUndo ? 2 : 0));
}

enum class WixUndoRedoErrorId : std::uint32_t {
    TYXUNDO_NOERROR = 0,
    TYXUNDO_UNDO_ERRORUNDEF = 1,
    TYXUNDO_UNDO_MEMENTO_ERROR = 2,
    TYXUNDO_REDO_MEMENTO_ERROR = 3,
    TYXUNDO_RECORD_ERROR = 4,
    TYXUNDO_OBSERVER_UPDATE_ERROR = 5,
    TYXUNDO_IRREVERSIBLE_OPERATION = 6,
    TYXUNDO_REVERSIBLE_ERROR = 7,
    TYXUNDO_EDITABILITY_ERROR = 8,
    TYXUNDO_IRREVERSIBLE_EDITABILITY_ERROR = 9,
};
using enum WixUndoRedoErrorId;
inline constexpr WixUndoRedoErrorId WIXUNDO_NOERROR = TYXUNDO_NOERROR;

/// The kinds of recorder. `None` and `All` only serve to say which kinds a special step authorises.
enum class TyxRecorderType : std::uint32_t {
    TYX_R_NONE = 0,
    TYX_R_CONTAINER = 1,
    TYX_R_COMPONENT = 2,
    TYX_R_OBSERVER = 3,
    TYX_R_SPECIALVRIM = 4,
    TYX_R_ALL = 5,
};
using enum TyxRecorderType;

/// Callers may use any further value up to 32.
enum class TyxSpecialStepType : std::uint32_t {
    None = 0,
    Save = 1,
    Open = 2,
    CollectDocuments = 3,  ///< documents that enter the session meanwhile can be removed without harm to the log
    LocalSave = 4,
    Refresh = 6,
    DirtyStorage = 7,
    NonUndoableModeler = 8,
    SwitchMode = 9,
};

/// The bits of the mask that describes a special step.
namespace WixStepMask {
inline constexpr std::uint8_t kAllRecorders = 0x0F;  ///< a bit for each denied kind of recorder
inline constexpr std::uint8_t kDeniesDirty = 0x10;
inline constexpr std::uint8_t kDeniesUndo = 0x20;
inline constexpr std::uint8_t kReversible = 0x40;
inline constexpr std::uint8_t kRunning = 0x80;

/// No bit for a value that is not a kind of recorder.
constexpr std::uint8_t BitOf(TyxRecorderType type)
{
    return type >= TYX_R_CONTAINER && type <= TYX_R_SPECIALVRIM ? 1 << (static_cast<int>(type) - 1) : 0;
}
}  // namespace WixStepMask

// The manager and the transaction library share these two.
using TyxHandlingMode = WixHandlingMode;
using TyxUndoRedoErrorId = WixUndoRedoErrorId;
