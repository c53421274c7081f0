#include "varnholt/lifecycle/graph/QORLifeCycleTraceManager.h"

#include "varnholt/platform/system/Environment.h"
#include "varnholt/platform/system/Paths.h"

#include <cstdio>
#include <optional>

namespace {

constexpr const char* kTitle = "LifeCycleGraph : To follow removing actions";
constexpr const char* kLineEnd = "\r\n";
constexpr std::size_t kLongestTrace = 2047;

std::optional<bool> g_active;

/// The manager is never destroyed, since a session may be deleted while the process exits; every write is flushed.
QORLifeCycleTraceManager* MakeManager()
{
    if (const char* const path = QORGetEnv("TYX_LIFECYCLE_TRACE_ACTIVATED"))
        return new QORLifeCycleTraceManager(path, kTitle);
    if (const char* const folder = QORGetEnv("QORTemp"))
        return new QORLifeCycleTraceManager(varnholt::JoinPath(folder, "LifeCycleGraph_Traces.txt"), kTitle);
    return nullptr;
}

}  // namespace

QORLifeCycleTraceManager* TraceLifeGraph = MakeManager();

QORLifeCycleTraceManager::QORLifeCycleTraceManager(const QORUnicodeString& path, const QORUnicodeString& title)
    : m_path(path)
    , m_title(title)
{
    if (IsActive())
        static_cast<void>(InitFile());  // best-effort traces
}

QORLifeCycleTraceManager::~QORLifeCycleTraceManager()
{
    if (m_file)
        static_cast<void>(QORFClose(m_file));  // in a destructor: a trace file that fails to close has nobody to tell
}

bool QORLifeCycleTraceManager::IsActive()
{
    if (!g_active)
        g_active = QORGetEnv("TYX_LIFECYCLE_TRACE_ACTIVATED") != nullptr;
    return *g_active;
}

void QORLifeCycleTraceManager::ActivateTraces()
{
    g_active = true;
}

void QORLifeCycleTraceManager::DeactivateTraces()
{
    g_active = false;
}

HRESULT QORLifeCycleTraceManager::InitFile()
{
    QORFileNumber file = 0;
    if (FAILED(QORFOpen(m_path, "w", file))) {
        const char* const folder = QORGetEnv("QORTemp");
        m_path = varnholt::JoinPath(folder ? folder : QORGetTempDirectory(), "LifeCycleTrace.txt");
        QOR_RETURN_IF_FAILED(QORFOpen(m_path, "w", file));
    }
    m_file = file;
    static_cast<void>(AppendTraceAndNewLine("%s%s", m_title.ConvertToChar(), kLineEnd));  // best-effort traces
    return S_OK;
}

HRESULT QORLifeCycleTraceManager::AppendTrace(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const HRESULT result = Write(format, arguments, "");
    va_end(arguments);
    return result;
}

HRESULT QORLifeCycleTraceManager::AppendTraceAndNewLine(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const HRESULT result = Write(format, arguments, kLineEnd);
    va_end(arguments);
    return result;
}

HRESULT QORLifeCycleTraceManager::Write(const char* format, std::va_list arguments, const char* lineEnd)
{
    if (!format)
        return E_INVALIDARG;
    if (!m_file && IsActive())
        QOR_RETURN_IF_FAILED(InitFile());
    if (!m_file)
        return S_FALSE;

    char text[kLongestTrace + 1] = "";
    std::vsnprintf(text, sizeof text, format, arguments);
    QOR_RETURN_IF_FAILED(QORFPuts(m_file, text));
    QOR_RETURN_IF_FAILED(QORFPuts(m_file, lineEnd));
    QOR_RETURN_IF_FAILED(QORFFlush(m_file));
    return S_OK;
}
