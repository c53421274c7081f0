#pragma once

#include <cstdint>

/// How much of a component was read from its repository.
enum QORPLMCompletionLevel : std::uint8_t {
    QORPLMCompletionLevel_Null = 0,
    QORPLMCompletionLevel_Full = 1,
    QORPLMCompletionLevel_Light = 3,
};

constexpr const char* QORPLMGetCompletionLevelName(QORPLMCompletionLevel level)
{
    return level == QORPLMCompletionLevel_Full ? "Full" : level == QORPLMCompletionLevel_Light ? "Light" : "Null";
}
