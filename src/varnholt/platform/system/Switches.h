#pragma once

#include "varnholt/platform/system/Environment.h"

#include <cstddef>

// Environment variables that are read at their first use and keep that answer for the life of the process:
//
//     if (varnholt::IsDefined<"TYX_TECH_OLD">())

namespace varnholt {

template <std::size_t Size>
struct VariableName {
    constexpr VariableName(const char (&name)[Size])
    {
        for (std::size_t i = 0; i < Size; ++i)
            text[i] = name[i];
    }

    char text[Size] = {};
};

/// Whether the variable is defined, even as "" or "0".
template <VariableName Name>
bool IsDefined()
{
    static const bool defined = QORGetEnv(Name.text) != nullptr;
    return defined;
}

template <VariableName Name, bool Default = false>
bool BoolVariable()
{
    static const bool value = QORQuvGetBoolEnvValue(Name.text, Default);
    return value;
}

template <VariableName Name, int Default = 0>
int IntVariable()
{
    static const int value = QORQuvGetIntEnvValue(Name.text, Default);
    return value;
}

}  // namespace varnholt
