#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace varnholt::test {

/// Takes, while it lives, whatever the process writes on the descriptor of the standard output: through stdio, the
/// standard streams or `write` alike, as an application that keeps that descriptor for its own data would see it.
class StandardOutputCapture {
public:
    StandardOutputCapture()
        : m_file(std::tmpfile())
    {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        if (!m_file || m_saved < 0 || dup2(fileno(m_file), STDOUT_FILENO) < 0)
            throw std::runtime_error("the standard output cannot be taken");
    }
    StandardOutputCapture(const StandardOutputCapture&) = delete;
    StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

    ~StandardOutputCapture()
    {
        Restore();
        std::fclose(m_file);
    }

    /// What was written until now; the standard output is given back.
    std::string Text()
    {
        Restore();
        std::string text;
        std::rewind(m_file);
        for (int character; (character = std::fgetc(m_file)) != EOF;)
            text += static_cast<char>(character);
        return text;
    }

private:
    void Restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    std::FILE* m_file;
    int m_saved = -1;
};

}  // namespace varnholt::test
