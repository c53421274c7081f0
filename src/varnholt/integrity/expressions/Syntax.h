#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

// What the dictionary's small languages share.
namespace varnholt::syntax {

inline constexpr std::string_view kMonoInstantiated = "ONLY_MONO_INSTANTIATED";
inline constexpr std::size_t kNowhere = std::string_view::npos;

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool IsLetterOrDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// The empty text is a name too.
constexpr bool IsName(std::string_view text)
{
    return std::ranges::all_of(
        text, [](char c) { return IsLetterOrDigit(c) || c == '-' || c == '_' || c == '.' || c == ' '; });
}

constexpr std::string_view WithoutLeadingBlanks(std::string_view text)
{
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

constexpr std::string_view WithoutTrailingBlanks(std::string_view text)
{
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

/// Takes `prefix` off the text, if it is there.
constexpr bool Consume(std::string_view& text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

/// "name" or "name(argument)".
struct Call {
    std::string_view name;
    std::optional<std::string_view> argument;
};

/// Nothing when a parenthesis opens and the text does not end by closing one.
constexpr std::optional<Call> ReadCall(std::string_view text)
{
    const std::size_t open = text.find('(');
    if (open == kNowhere)
        return Call{text, std::nullopt};
    if (!text.ends_with(')'))
        return std::nullopt;
    return Call{text.substr(0, open), text.substr(open + 1, text.size() - open - 2)};
}

}  // namespace varnholt::syntax
