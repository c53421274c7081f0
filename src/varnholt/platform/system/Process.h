#pragma once

#include "varnholt/platform/object/Result.h"

#include <optional>

/// Ends the process with a code, after the exit handlers. Called from a handler, it ends the process at once.
[[noreturn]] void QORExit(int code);

/// Has a function called when the process exits. Lower order numbers run first; the handler's answer is not used.
void QORCallOnExit(int (*handler)(), int order);

/// Answers 0 and gives the code with which the process is exiting, or -1 while there is none.
int QORGetExitCode(int& code);

inline constexpr unsigned LOGOFF_SETTINGS_CLEAN = 0x10000;

/// Announces the end of the user's session. Settings are written when they are saved, so nothing is pending here.
[[nodiscard]] inline HRESULT QORSysPrepareLogOff(unsigned /*flags*/)
{
    return S_OK;
}

/// A static of this class notes, by its destruction, that the libraries have begun to unload.
class QORIxoDLLUnloadTracker {
public:
    ~QORIxoDLLUnloadTracker();

    static bool HasDLLUnloadStarted();
};

namespace varnholt {

int GetProcessId();

/// Replaces what GetProcessId answers, for results that repeat; no value brings the real one back.
void SetProcessId(std::optional<int> id);

}  // namespace varnholt
