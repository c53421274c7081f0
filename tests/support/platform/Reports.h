#pragma once

#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/errors/Log.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt::test {

/// Takes what is logged while it lives, in the place of the standard error.
class LogCapture {
public:
    const std::vector<LogRecord>& Records() const { return m_records; }
    void Clear() { m_records.clear(); }

    /// All records as they would be printed, a line each.
    std::string Text() const
    {
        std::string text;
        for (const LogRecord& record : m_records)
            text += FormatLogRecord(record) + "\n";
        return text;
    }

    /// Whether the tag or the text of some record holds `piece`.
    bool Contains(std::string_view piece) const { return Text().find(piece) != std::string::npos; }

    /// Whether the text of some record of that kind holds `piece`.
    bool Contains(LogKind kind, std::string_view piece) const
    {
        return std::ranges::any_of(m_records, [&](const LogRecord& record) {
            return record.kind == kind && record.text.find(piece) != std::string::npos;
        });
    }

private:
    std::vector<LogRecord> m_records;
    LogListener m_listener{[this](const LogRecord& record) { m_records.push_back(record); }};
};

/// The errors that the process's collector holds, oldest first.
inline std::vector<QORRef<QORError>> Incidents()
{
    return QORRuzIncidentCollectorFactory::GetIncidentCollector()->ListIncidents();
}

inline std::vector<std::string> IncidentKeys()
{
    std::vector<std::string> keys;
    for (const QORRef<QORError>& error : Incidents())
        keys.emplace_back(error->GetMsgId());
    return keys;
}

/// The oldest incident with this key, or null.
inline QORRef<QORError> FindIncident(std::string_view key)
{
    for (const QORRef<QORError>& error : Incidents()) {
        if (key == error->GetMsgId())
            return error;
    }
    return nullptr;
}

inline void ClearIncidents()
{
    QORRuzIncidentCollectorFactory::GetIncidentCollector()->Clear();
}

}  // namespace varnholt::test
