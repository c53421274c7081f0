/*
 * Captures the return addresses of the current thread's stack and turns them into symbol text only
 * when asked.
 */
#include "varnholt/platform/errors/QORStackTrace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <memory>

QORStackTrace QORStackTrace::GetTrace()
{
    constexpr int kMostFrames = 128;
    QORStackTrace trace;
    trace.m_frames.resize(kMostFrames);
    // Cut down to the frames really found; of a stack deeper than 128 the outermost calls are
    // missing.
    trace.m_frames.resize(static_cast<std::size_t>(backtrace(trace.m_frames.data(), kMostFrames)));
    return trace;
}

std::string QORBasicStackTrace::ToText(int first, int last) const
{
    const int count = static_cast<int>(m_frames.size());
    if (count == 0)
        return {};
    // One free releases the array and its strings together. On failure it is null, and the text
    // stays empty.
    const std::unique_ptr<char*, void (*)(void*)> names(backtrace_symbols(m_frames.data(), count), std::free);
    std::string text;
    for (int i = std::max(first, 0); names && i < count && i <= last; ++i)
        text += "  #" + std::to_string(i) + " " + names.get()[i] + "\n";
    return text;
}

void QORBasicStackTrace::Print(int first, int last) const
{
    std::fputs(ToText(first, last).c_str(), stdout);
}
