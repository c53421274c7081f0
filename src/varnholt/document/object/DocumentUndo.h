#pragma once

#include "varnholt/platform/object/Result.h"

class QORBaseUnknown;

namespace varnholt {

/// The numbers under which the services of undo by document warn that they were called.
enum class DocumentUndoWarning {
    PerformAfterContainerCreation = 170,
    AddDocForUndo = 171,
    RemoveDocForUndo = 172,
    GetDocsForUndo = 173,
    GetContainersForUndo = 174,
    AddContainerForUndo = 175,
    AddTransactionsOnNewContainers = 176,
};

bool IsSessionUndoRunning();

/// Opens and closes the initialisation step of a new container, then raises the warning.
[[nodiscard]] HRESULT RunModelerInitStep(QORBaseUnknown* container, DocumentUndoWarning warning);

}  // namespace varnholt
