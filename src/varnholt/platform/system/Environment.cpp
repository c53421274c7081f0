/*
 * Reads environment variables as text, integers and booleans, and gathers those that describe the
 * run into one record. Nothing is cached: each call looks the variables up again. The texts point
 * into the environment itself, so callers must not free them, and a later change to a variable may
 * invalidate its text.
 */
#include "varnholt/platform/system/Environment.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

const char* GetNonEmpty(const char* name)
{
    const char* value = QORGetEnv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

const char* QORGetEnv(const char* name)
{
    return name ? std::getenv(name) : nullptr;
}

int QORGetEnvValue(const char* name, const char** value)
{
    const char* found = QORGetEnv(name);
    if (value)
        *value = found;
    return found ? 0 : -1;
}

int QORQuvGetIntEnvValue(const char* name, int defaultValue)
{
    const char* text = QORGetEnv(name);
    if (!text)
        return defaultValue;

    const char* end = text + std::strlen(text);
    int value = 0;
    const auto [stop, error] = std::from_chars(text, end, value);
    // The number must fill the whole text: "12" gives 12, while "12a", an empty text or a value
    // too large for int gives the default.
    return error == std::errc() && stop == end ? value : defaultValue;
}

bool QORQuvGetBoolEnvValue(const char* name, bool defaultValue)
{
    static constexpr const char* kFalseTexts[] = {"", "0", "false", "no", "off"};
    const char* text = QORGetEnv(name);
    if (!text)
        return defaultValue;
    // A variable set to an empty text is therefore false even where the default is true.
    return std::ranges::none_of(kFalseTexts, [text](const char* word) { return strcasecmp(text, word) == 0; });
}

QORQuvEnvironment quv_env()
{
    return {.PESK_GWIN_IN = GetNonEmpty("PESK_GWIN_IN"),
            .PESK_GWIN_OUT = GetNonEmpty("PESK_GWIN_OUT"),
            .GWIN_LOG_NAME = GetNonEmpty("GWIN_LOG_NAME"),
            .batch = QORQuvGetBoolEnvValue("QUV_BATCH", false),
            .admitsFea = QORQuvGetBoolEnvValue("QUV_ADMIT_FEA", false)};
}

const char* QORGetAppName()
{
    return program_invocation_short_name;
}
