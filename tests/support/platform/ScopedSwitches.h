#pragma once

#include "varnholt/platform/system/SoftwareLevel.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace varnholt::test {

/// Gives an environment variable a value for the length of a scope, and then back the value or the absence that it
/// had. The library reads many variables once, so set one before what reads it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value)
        : m_name(name)
    {
        if (const char* former = std::getenv(name))
            m_former = former;
        Set(value);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() { Set(m_former ? m_former->c_str() : nullptr); }

    /// Another value for the rest of the scope; null removes the variable.
    void Set(const char* value) const
    {
        if (value)
            setenv(m_name.c_str(), value, 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::optional<std::string> m_former;
};

/// The development stage, on or off, for the length of a scope.
class ScopedDevelopmentStage {
public:
    explicit ScopedDevelopmentStage(bool development)
        : m_former(QORDevelopmentStage())
    {
        SetDevelopmentStage(development);
    }
    ScopedDevelopmentStage(const ScopedDevelopmentStage&) = delete;
    ScopedDevelopmentStage& operator=(const ScopedDevelopmentStage&) = delete;
    ~ScopedDevelopmentStage() { SetDevelopmentStage(m_former); }

private:
    bool m_former;
};

}  // namespace varnholt::test
