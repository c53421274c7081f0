#include "varnholt/platform/system/Process.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace {

using Handlers = std::multimap<int, int (*)()>;

std::optional<int> exitCode;
std::optional<int> fixedProcessId;
bool exiting = false;
bool unloadStarted = false;

Handlers& ExitHandlers()
{
    static auto* handlers = varnholt::NeverFreed<Handlers>();  // outlives every static destructor
    return *handlers;
}

void RunExitHandlers(int status, void*)
{
    exiting = true;
    exitCode = status;
    while (!ExitHandlers().empty())
        ExitHandlers().extract(ExitHandlers().begin()).mapped()();
}

}  // namespace

void QORExit(int code)
{
    exitCode = code;
    if (exiting) {  // exit() must not be entered twice
        std::fflush(nullptr);
        std::_Exit(code);
    }
    exiting = true;
    std::exit(code);
}

void QORCallOnExit(int (*handler)(), int order)
{
    // Unlike atexit, on_exit tells the code, so a program that fails by returning from main is seen to fail.
    if (ExitHandlers().empty())
        on_exit(RunExitHandlers, nullptr);
    ExitHandlers().emplace(order, handler);
}

int QORGetExitCode(int& code)
{
    if (!exitCode)
        return -1;
    code = *exitCode;
    return 0;
}

QORIxoDLLUnloadTracker::~QORIxoDLLUnloadTracker()
{
    unloadStarted = true;
}

bool QORIxoDLLUnloadTracker::HasDLLUnloadStarted()
{
    return unloadStarted;
}

int varnholt::GetProcessId()
{
    return fixedProcessId.value_or(getpid());
}

void varnholt::SetProcessId(std::optional<int> id)
{
    fixedProcessId = id;
}
