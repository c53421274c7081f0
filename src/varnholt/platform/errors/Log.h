#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <string_view>

namespace varnholt {

enum class LogKind {
    Error,    ///< Something went wrong and the caller went on.
    Warning,  ///< Something was odd, and the library went on as if it were not.
    Abend,    ///< A broken contract that the process survives.
    Check,    ///< A failed expression check.
    Fatal,    ///< The last words of the process.
};

/// One line of the log. Every way of logging below ends in one of these.
struct LogRecord {
    LogKind kind = LogKind::Error;
    int severity = 1;
    std::string tag;
    std::string text;
    std::string file;
    int line = 0;
};

/// Hands a record to the listeners; without any, or when it is fatal, prints it on the standard error. Any thread.
/// The record's file is given as `SourcePlace` names it. What the library reports of its own accord goes here, never
/// to the standard output, which belongs to the application.
void WriteLog(const LogRecord& record);

/// The name of a source file without the folders in which it was built: "QORLog.cpp" for "/home/me/src/QORLog.cpp".
std::string_view SourcePlace(std::string_view file);

/// The record as it is printed, without the line end.
std::string FormatLogRecord(const LogRecord& record);

/// Receives every record for as long as it lives, on the thread that logs.
class LogListener {
public:
    explicit LogListener(std::function<void(const LogRecord&)> receive);
    ~LogListener();
    LogListener(const LogListener&) = delete;
    LogListener& operator=(const LogListener&) = delete;

private:
    friend void WriteLog(const LogRecord&);
    std::function<void(const LogRecord&)> m_receive;
};

/// A record put together with `<<`. It is written by `End`, or else when it is destroyed.
class LogLine {
public:
    explicit LogLine(LogRecord record);
    ~LogLine();
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    LogLine& operator<<(const char* text);
    LogLine& operator<<(std::string_view text);
    LogLine& operator<<(char character) { return *this << std::string_view(&character, 1); }
    LogLine& operator<<(std::integral auto number) { return *this << std::to_string(number); }

    void End();

private:
    LogRecord m_record;
    bool m_written = false;
};

}  // namespace varnholt

void QORSysLogAbend(std::string_view text);
void QORSysLogError(std::string_view text);

/// Starts an entry under the name of a service; `QORSysErrLogExEnd` writes it.
varnholt::LogLine QORSysErrLogExBegin(int severity, std::string_view name);
void QORSysErrLogExEnd(varnholt::LogLine& entry);

/// Logs with a source position: `QORQuvError(__FILE__, __LINE__, "TAG", "text")`.
void QORQuvError(const char* file, int line, std::string_view tag, std::string_view text);

/// `logerr('W', "TAG") << "text" << 3;` The level is 'E' (error), 'W' (warning) or 'I' (information).
varnholt::LogLine logerr(char level, std::string_view tag, int severity = 1);

namespace QORQuv {
void LogError(int severity, std::string_view identifier, std::string_view text);
}

/// Reports that a number did not fit its stored form, and returns: the caller refuses the value.
void QORQuvOnIntegerOverflow(int category);
