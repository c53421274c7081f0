#pragma once

#include "varnholt/platform/object/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

/// What parsing answers for a text that is not JSON.
inline constexpr HRESULT kJsonSyntaxError = MakeResult(0x8007000D);

/// A JSON value (RFC 8259). The members of an object keep their order.
class JsonValue {
public:
    enum class Kind { Null, Boolean, Number, Text, Array, Object };

    /// Arrays and objects nested deeper than this are refused by `Parse`.
    static constexpr int kMaxDepth = 64;

    JsonValue() = default;
    static JsonValue MakeText(std::string_view text) { return {Kind::Text, text}; }
    static JsonValue MakeArray() { return {Kind::Array, {}}; }
    static JsonValue MakeObject() { return {Kind::Object, {}}; }

    /// `kJsonSyntaxError`, and `value` as it was, for anything but one value in UTF-8. Of two members of one name the
    /// later gives the value and the earlier the place.
    [[nodiscard]] static HRESULT Parse(std::string_view text, JsonValue& value);
    /// On one line, without blanks.
    std::string Write() const;

    Kind GetKind() const { return m_kind; }
    /// The content of a text; a number or a boolean as it was written; empty for the other kinds.
    const std::string& GetText() const { return m_text; }
    /// The elements of an array, or the values of an object's members.
    const std::vector<JsonValue>& GetElements() const { return m_elements; }
    /// The names of an object's members, in the order of `GetElements`.
    const std::vector<std::string>& GetNames() const { return m_names; }

    /// False when this is no array.
    bool Append(JsonValue element);
    /// Adds a member, or replaces the value of the one of that name. False when this is no object.
    bool SetMember(std::string_view name, JsonValue value);

private:
    class Parser;

    JsonValue(Kind kind, std::string_view text)
        : m_kind(kind)
        , m_text(text)
    {
    }

    void WriteTo(std::string& out) const;

    Kind m_kind = Kind::Null;
    std::string m_text;
    std::vector<JsonValue> m_elements;
    std::vector<std::string> m_names;
};

}  // namespace varnholt
