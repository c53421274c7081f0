#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

enum class SettingType { Integer, String, Text };

/// The elements of one attribute, each as 8-bit text.
struct SettingValue {
    SettingType type = SettingType::Integer;
    std::vector<std::string> elements;

    bool operator==(const SettingValue&) const = default;
};

/// The content of one settings file.
struct SettingsFile {
    std::map<std::string, SettingValue, std::less<>> values;
    std::set<std::string, std::less<>> locks;

    /// Nothing when the text is damaged in any way.
    static std::optional<SettingsFile> Parse(std::string_view text);
    std::string Format() const;

    bool operator==(const SettingsFile&) const = default;
};

/// The value of an element of an integer attribute.
std::optional<int> ParseSettingInteger(std::string_view element);

}  // namespace varnholt
