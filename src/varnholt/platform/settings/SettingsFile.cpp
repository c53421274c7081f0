/*
 * Turns typed values and locks into lines of text and back. A line is a keyword, a name and, for a
 * value, its elements, parted by tabs; fixed first and last lines frame the whole. Format escapes
 * tabs and line breaks inside a field, so Parse can cut the text at raw newlines and raw tabs and
 * undo the escapes as it splits. One bad line makes Parse refuse the whole text.
 */
#include "varnholt/platform/settings/SettingsFile.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace varnholt {
namespace {

constexpr std::string_view kFirstLine = "varnholt-settings 1\n";
constexpr std::string_view kLastLine = "end\n";
constexpr std::string_view kLockKeyword = "lock";
// In the order of SettingType: Format indexes it by the type, and ParseLine turns a position back
// into one.
constexpr std::string_view kTypeKeywords[] = {"integer", "string", "text"};

// A character of the first text is written as a backslash and its partner in the second.
constexpr std::string_view kEscaped = "\\\t\n\r";
constexpr std::string_view kEscapes = "\\tnr";

void AppendField(std::string& text, std::string_view field)
{
    text += '\t';
    for (const char character : field) {
        if (const std::size_t escape = kEscaped.find(character); escape != std::string_view::npos)
            text += {'\\', kEscapes[escape]};
        else
            text += character;
    }
}

std::optional<std::vector<std::string>> SplitFields(std::string_view line)
{
    // One field from the start, so an empty line yields a single empty field, which ParseLine
    // refuses.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t') {
            fields.emplace_back();
        } else if (line[i] != '\\') {
            fields.back() += line[i];
        } else {
            const std::size_t escape = ++i < line.size() ? kEscapes.find(line[i]) : std::string_view::npos;
            if (escape == std::string_view::npos)
                return std::nullopt;
            fields.back() += kEscaped[escape];
        }
    }
    return fields;
}

[[nodiscard]] bool ParseLine(std::string_view line, SettingsFile& file)
{
    const std::optional<std::vector<std::string>> fields = SplitFields(line);
    if (!fields || fields->size() < 2)
        return false;

    const std::string& name = (*fields)[1];
    if (fields->front() == kLockKeyword)
        return fields->size() == 2 && file.locks.insert(name).second;

    const auto* keyword = std::ranges::find(kTypeKeywords, fields->front());
    if (keyword == std::end(kTypeKeywords))
        return false;

    // The position in the table is the type: `text` at 2 becomes SettingType::Text. A line without
    // elements gives an empty list.
    SettingValue value{static_cast<SettingType>(keyword - kTypeKeywords), {fields->begin() + 2, fields->end()}};
    const auto isInteger = [](const std::string& element) { return ParseSettingInteger(element).has_value(); };
    if (value.type == SettingType::Integer && !std::ranges::all_of(value.elements, isInteger))
        return false;
    // A second value of the same name fails the file rather than replacing the first.
    return file.values.emplace(name, std::move(value)).second;
}

}  // namespace

std::optional<int> ParseSettingInteger(std::string_view element)
{
    const char* end = element.data() + element.size();
    int value = 0;
    const auto [stop, error] = std::from_chars(element.data(), end, value);
    // The whole element must be a number in the range of int: 12x stops early, and an empty text
    // or 99999999999 sets an error.
    return error == std::errc() && stop == end ? std::optional(value) : std::nullopt;
}

std::optional<SettingsFile> SettingsFile::Parse(std::string_view text)
{
    if (!text.starts_with(kFirstLine))
        return std::nullopt;
    text.remove_prefix(kFirstLine.size());

    SettingsFile file;
    // Only the last line, with nothing after it, ends the loop. A text cut short runs out of
    // newlines, and one that goes on fails in ParseLine, where `end` has too few fields.
    while (text != kLastLine) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos || !ParseLine(text.substr(0, end), file))
            return std::nullopt;
        text.remove_prefix(end + 1);
    }
    return file;
}

std::string SettingsFile::Format() const
{
    std::string text(kFirstLine);
    for (const auto& [name, value] : values) {
        text += kTypeKeywords[static_cast<int>(value.type)];
        AppendField(text, name);
        for (const std::string& element : value.elements)
            AppendField(text, element);
        text += '\n';
    }
    for (const std::string& name : locks) {
        text += kLockKeyword;
        AppendField(text, name);
        text += '\n';
    }
    return text += kLastLine;
}

}  // namespace varnholt
