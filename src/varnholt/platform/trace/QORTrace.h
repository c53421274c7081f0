#pragma once

#include <string>
#include <string_view>

/// A named text trace. It is active when made so, or when an environment variable of its name is defined.
class QORTrace {
public:
    /// `output` is "STDOUT" or "STDERR". Lines are written at once, so the buffer size has no effect.
    QORTrace(const char* name, const char* description, const char* output, int bufferSize, bool active = false);

    const std::string& GetName() const { return m_name; }
    const std::string& GetDescription() const { return m_description; }
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

    /// Writes the text as it is, when the trace is active.
    void Print(std::string_view text) const;

private:
    std::string m_name;
    std::string m_description;
    bool m_toStandardOutput;
    bool m_active;
};

/// The trace of that name, made by the first call and kept for the life of the process.
QORTrace* traopen(const char* name, const char* output, int bufferSize, const char* description);
