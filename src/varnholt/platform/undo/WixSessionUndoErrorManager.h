#pragma once

#include <cstdint>

enum class TyxSessionUndoErrorKind : std::uint32_t {
    Operation = 1,   ///< an operation or an observer failed
    OldService = 2,  ///< a service of per-document undo was called while session undo runs
    NewContainer = 3,
    Consistency = 6,  ///< the chain of transactions is not as the operation needs it
};

/// Writes errors and warnings to the log, under the tag "WIXUNDO", as "kind K, number N: text", and returns.
class WixSessionUndoErrorManager {
public:
    void RaiseError(TyxSessionUndoErrorKind kind, int number, const char* text = nullptr);
    void RaiseWarning(TyxSessionUndoErrorKind kind, int number, const char* text = nullptr);
};

/// The transaction library's own error manager.
WixSessionUndoErrorManager& WixUndoErrorManager();
