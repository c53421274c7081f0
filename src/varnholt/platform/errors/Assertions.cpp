/*
 * Both functions report through WriteLog; a fatal error then dumps QORAbendInfo and aborts, while
 * a failed check returns false.
 */
#include "varnholt/platform/errors/Assertions.h"

#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/errors/QORAbendInfo.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

void QORFatalError(const char* text, const char* file, int line)
{
    // abort need not flush open streams, so pending output could be lost.
    std::fflush(stdout);
    // Per thread: a nested failure goes straight to abort, while another thread still reports its
    // own.
    static thread_local bool dying = false;
    if (!std::exchange(dying, true)) {  // a listener or a block may itself fail an assertion
        varnholt::WriteLog({.kind = varnholt::LogKind::Fatal, .text = text, .file = file, .line = line});
        std::fputs(QORAbendInfo::DumpAll().c_str(), stderr);
    }
    std::abort();
}

bool QORSysCheckFailure(const char* text, const char* file, int line)
{
    varnholt::WriteLog({.kind = varnholt::LogKind::Check, .text = text, .file = file, .line = line});
    return false;
}
