/*
 * Prints named text traces to a standard stream and keeps one trace per name for later calls.
 */
#include "varnholt/platform/trace/QORTrace.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <cstdio>
#include <cstdlib>
#include <map>

// An output other than "STDOUT" means standard error. The variable only has to be defined: a value
// of 0 activates the trace too.
QORTrace::QORTrace(const char* name, const char* description, const char* output, int, bool active)
    : m_name(name)
    , m_description(description)
    , m_toStandardOutput(std::string_view(output) == "STDOUT")
    , m_active(active || std::getenv(name))
{
}

void QORTrace::Print(std::string_view text) const
{
    if (!m_active)
        return;
    std::FILE* stream = m_toStandardOutput ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

QORTrace* traopen(const char* name, const char* output, int bufferSize, const char* description)
{
    static auto* const traces = varnholt::NeverFreed<std::map<std::string, QORTrace>>();
    // A name already known keeps its first settings. Map nodes do not move, so the pointer
    // outlasts later insertions.
    return &traces->try_emplace(name, name, description, output, bufferSize).first->second;
}
