/*
 * Turns the various ways of logging into a LogRecord that ends in WriteLog. That function cuts the
 * folders off the file name, prints the record when nobody listens or it is fatal, and then calls
 * the listeners in the order in which they were made. Listeners enter a shared list in their
 * constructor and leave it in their destructor, under the same lock that delivery holds. A LogLine
 * collects its text first and calls WriteLog once.
 */
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace varnholt {
namespace {

struct Listeners {
    std::recursive_mutex mutex;  // a listener may log
    std::vector<LogListener*> all;
};

// Never destroyed: static destructors still log.
Listeners& TheListeners()
{
    static auto* listeners = varnholt::NeverFreed<Listeners>();
    return *listeners;
}

const char* NameOf(LogKind kind)
{
    switch (kind) {
    case LogKind::Warning:
        return "warning";
    case LogKind::Abend:
        return "abend";
    case LogKind::Check:
        return "check";
    case LogKind::Fatal:
        return "fatal";
    case LogKind::Error:
        break;
    }
    return "error";
}

}  // namespace

// The severity is left out, so only listeners see it. An overflow of category 3, which has a tag
// but no file, becomes "varnholt error: [IntegerOverflow] Integer overflow of category 3".
std::string FormatLogRecord(const LogRecord& record)
{
    // Appended piece by piece: GCC 12 at -O2 takes the sums of short literals and strings for reads out of bounds.
    std::string line = "varnholt ";
    line.append(NameOf(record.kind)).append(": ");
    if (!record.tag.empty())
        line.append("[").append(record.tag).append("] ");
    line += record.text;
    if (!record.file.empty())
        line.append(" (").append(record.file).append(":").append(std::to_string(record.line)).append(")");
    return line;
}

std::string_view SourcePlace(std::string_view file)
{
    return file.substr(file.find_last_of('/') + 1);  // npos + 1 is 0
}

void WriteLog(const LogRecord& given)
{
    // Only a record that names its place in the build's folders is copied.
    const bool placed = given.file.find('/') == std::string::npos;
    // Declared outside the branch because `record` may refer to it until the end of the function.
    LogRecord trimmed;
    if (!placed) {
        trimmed = given;
        trimmed.file = SourcePlace(given.file);
    }
    const LogRecord& record = placed ? given : trimmed;

    Listeners& listeners = TheListeners();
    // Held while the listeners run, so a listener being destroyed on another thread waits until
    // delivery is over.
    const std::scoped_lock lock(listeners.mutex);
    if (listeners.all.empty() || record.kind == LogKind::Fatal)
        std::fprintf(stderr, "%s\n", FormatLogRecord(record).c_str());
    // Goes by index because a listener may create another one, and the growing vector could
    // invalidate iterators. The newcomer then gets this record too.
    for (std::size_t i = 0; i < listeners.all.size(); ++i)
        listeners.all[i]->m_receive(record);
}

LogListener::LogListener(std::function<void(const LogRecord&)> receive)
    : m_receive(std::move(receive))
{
    const std::scoped_lock lock(TheListeners().mutex);
    TheListeners().all.push_back(this);
}

LogListener::~LogListener()
{
    const std::scoped_lock lock(TheListeners().mutex);
    std::erase(TheListeners().all, this);
}

LogLine::LogLine(LogRecord record)
    : m_record(std::move(record))
{
}

LogLine::~LogLine()
{
    End();
}

LogLine& LogLine::operator<<(const char* text)
{
    // Making a string_view from a null pointer is undefined behaviour.
    return *this << std::string_view(text ? text : "(null)");
}

LogLine& LogLine::operator<<(std::string_view text)
{
    m_record.text += text;
    return *this;
}

void LogLine::End()
{
    // Marked before writing, so the destructor adds nothing after an explicit End. Text appended
    // after that is not logged.
    if (!std::exchange(m_written, true))
        WriteLog(m_record);
}

}  // namespace varnholt

using varnholt::LogKind;
using varnholt::LogLine;
using varnholt::WriteLog;

void QORSysLogAbend(std::string_view text)
{
    WriteLog({.kind = LogKind::Abend, .text = std::string(text)});
}

void QORSysLogError(std::string_view text)
{
    WriteLog({.text = std::string(text)});
}

LogLine QORSysErrLogExBegin(int severity, std::string_view name)
{
    return LogLine({.severity = severity, .tag = std::string(name)});
}

void QORSysErrLogExEnd(LogLine& entry)
{
    entry.End();
}

void QORQuvError(const char* file, int line, std::string_view tag, std::string_view text)
{
    // A null file becomes an empty one, and the printed line then names no place.
    WriteLog({.tag = std::string(tag), .text = std::string(text), .file = file ? file : "", .line = line});
}

LogLine logerr(char level, std::string_view tag, int severity)
{
    // The level becomes the start of the text: 'W' gives "W: ", and what is streamed in follows
    // it.
    return LogLine({.severity = severity, .tag = std::string(tag), .text = {level, ':', ' '}});
}

void QORQuv::LogError(int severity, std::string_view identifier, std::string_view text)
{
    WriteLog({.severity = severity, .tag = std::string(identifier), .text = std::string(text)});
}

void QORQuvOnIntegerOverflow(int category)
{
    QORQuv::LogError(1, "IntegerOverflow", "Integer overflow of category " + std::to_string(category));
}
