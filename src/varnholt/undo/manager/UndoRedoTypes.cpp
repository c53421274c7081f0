/*
 * Translates an undo mode into its trace name and into the platform library's mode, both from one
 * table indexed by the mode's value.
 */
#include "varnholt/undo/manager/UndoRedoTypes.h"

#include "varnholt/platform/errors/Assertions.h"

#include <cstddef>

int QORSessionUndoRunning = 1;

namespace {

struct ModeRow {
    const char* name;
    WixUndoRedoMode libraryMode;
};

// The rows follow the values 0 to 11 of `TyxUndoRedoMode`. A mode inserted there needs its row at
// the same place here, or the modes after it take their neighbours' entries.
constexpr ModeRow kModes[] = {
    {"default:UNKNOWN", WixUndoRedoMode::NotStarted},
    {"TYX_UNR_INIT", WixUndoRedoMode::Init},
    {"TYX_UNR_RECORD", WixUndoRedoMode::Record},
    {"TYX_UNR_PLAY", WixUndoRedoMode::Play},
    {"TYX_UNR_LOCKED", WixUndoRedoMode::Locked},
    {"TYX_UNR_DISABLED_BYINHIBITORS", WixUndoRedoMode::DisabledByInhibitors},
    {"TYX_UNR_CONCATENATE", WixUndoRedoMode::Concatenate},
    {"TYX_UNR_DELETE", WixUndoRedoMode::Delete},
    {"TYX_UNR_PURGE", WixUndoRedoMode::Purge},
    {"TYX_UNR_SELECTIVEPURGE", WixUndoRedoMode::SelectivePurge},
    {"TYX_UNR_END", WixUndoRedoMode::End},
    {"TYX_UNR_RESET", WixUndoRedoMode::Reset},
};

}  // namespace

const char* GetModeName(TyxUndoRedoMode mode)
{
    // A value beyond the table, such as 12, shows the name of row 0.
    return kModes[mode <= TYX_UNR_RESET ? static_cast<std::size_t>(mode) : 0].name;
}

WixUndoRedoMode ToWixUndoRedoMode(TyxUndoRedoMode mode)
{
    QOR_ASSERT_TEXT(mode <= TYX_UNR_RESET, "0");
    return kModes[static_cast<std::size_t>(mode)].libraryMode;
}
