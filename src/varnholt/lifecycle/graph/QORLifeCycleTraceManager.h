#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdarg>

/// Writes the file in which the life cycle tells what it computes and carries out.
class QORLifeCycleTraceManager {
public:
    /// The file is opened as soon as traces are active. When it cannot be, "LifeCycleTrace.txt" in the temporary
    /// folder takes its place.
    QORLifeCycleTraceManager(const QORUnicodeString& path, const QORUnicodeString& title);
    QORLifeCycleTraceManager(const QORLifeCycleTraceManager&) = delete;
    ~QORLifeCycleTraceManager();

    /// At first, whether TYX_LIFECYCLE_TRACE_ACTIVATED is set.
    static bool IsActive();
    static void ActivateTraces();
    static void DeactivateTraces();

    /// In the manner of printf, cut after 2047 characters. S_FALSE when there is no file.
    [[nodiscard, gnu::format(printf, 2, 3)]] HRESULT AppendTrace(const char* format, ...);
    [[nodiscard, gnu::format(printf, 2, 3)]] HRESULT AppendTraceAndNewLine(const char* format, ...);

private:
    [[nodiscard]] HRESULT InitFile();
    [[nodiscard]] HRESULT Write(const char* format, std::va_list arguments, const char* lineEnd);

    QORUnicodeString m_path;
    QORUnicodeString m_title;
    QORFileNumber m_file = 0;
};

/// Made when the library is loaded if TYX_LIFECYCLE_TRACE_ACTIVATED or QORTemp is set; else null.
extern QORLifeCycleTraceManager* TraceLifeGraph;

namespace varnholt {

/// `TraceLifeGraph` while traces are active, else null.
inline QORLifeCycleTraceManager* ActiveLifeCycleTrace()
{
    return TraceLifeGraph && QORLifeCycleTraceManager::IsActive() ? TraceLifeGraph : nullptr;
}

inline constexpr const char* kLifeCycleTraceRule =
    "-------------------------------------------------------------------";

}  // namespace varnholt
