#pragma once

#include "varnholt/platform/undo/WixUndoTypes.h"

#include <cstdint>

/// 1 when the library is loaded. An application that sets it to 0 does without session undo.
extern int QORSessionUndoRunning;

/// What may happen now.
enum class TyxUndoRedoMode : std::uint32_t {
    TYX_UNR_NOTSTARTED = 0,
    TYX_UNR_INIT = 1,                   ///< recorders record into the zero transaction
    TYX_UNR_RECORD = 2,                 ///< a transaction is open
    TYX_UNR_PLAY = 3,                   ///< an undo or a redo runs, or ran last
    TYX_UNR_LOCKED = 4,                 ///< the current transaction is closed
    TYX_UNR_DISABLED_BYINHIBITORS = 5,  ///< a special step restricts recording
    TYX_UNR_CONCATENATE = 6,
    TYX_UNR_DELETE = 7,
    TYX_UNR_PURGE = 8,
    TYX_UNR_SELECTIVEPURGE = 9,
    TYX_UNR_END = 10,
    TYX_UNR_RESET = 11,  ///< the log was emptied, or reset after a failure
};
using enum TyxUndoRedoMode;

class QORTyxSessionUndoRedoTransaction;

/// What, beside a container's record, decides the mode of the container's recorder and the transaction that it records
/// into while no special step restricts recording: recorders that find it the same choose alike.
struct TyxRecordingState {
    TyxUndoRedoMode mode = TYX_UNR_NOTSTARTED;
    TyxHandlingMode handling = TYX_HM_DENYNONE;
    const QORTyxSessionUndoRedoTransaction* current = nullptr;  ///< the log's
    const QORTyxSessionUndoRedoTransaction* zero = nullptr;

    bool operator==(const TyxRecordingState&) const = default;
};

const char* GetModeName(TyxUndoRedoMode mode);
WixUndoRedoMode ToWixUndoRedoMode(TyxUndoRedoMode mode);

/// Why a document enters the session.
enum class TyxDocumentUndoRedoContext : std::uint32_t {
    TYX_CREATECONTEXTDOC = 1,  ///< its object is being made
    TYX_NEWCONTEXTDOC = 2,
    TYX_OPENCONTEXTDOC = 3,
};
using enum TyxDocumentUndoRedoContext;

/// Observers are called in this order. Debug observers exist only in the development stage.
enum class TyxObserverType : std::uint32_t { Any = 0, Model = 1, View = 2, Debug = 3 };

namespace QORTyxUndoRedoEventID_Namespace {
enum class QORTyxUndoRedoEventID : std::uint32_t {
    None = 0,
    OpenTransaction = 1,
    CloseTransaction = 2,
    BeforeUndo = 3,
    AfterUndo = 4,
    BeforeRedo = 5,
    AfterRedo = 6,
    UndoTransaction = 7,
    RedoTransaction = 8,
    ConcatenateTransaction = 9,
    DeleteTransaction = 10,
    ContainerInitialized = 12,
    ContainerWithoutUndo = 13,
    ContainerRemoved = 15,
    UndoRedoReset = 16,
    EndOfSubscription = 17,
    UndoRedoError = 18,
    BeforeDelete = 19,
    AfterDelete = 20,
};
}
using QORTyxUndoRedoEventID_Namespace::QORTyxUndoRedoEventID;
