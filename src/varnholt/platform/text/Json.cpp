#include "varnholt/platform/text/Json.h"

#include "varnholt/platform/text/Hex.h"
#include "varnholt/platform/text/Utf8.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace varnholt {
namespace {

// A character of the first text is written as a backslash and the character at the same place in the second.
constexpr std::string_view kEscaped = "\"\\\b\f\n\r\t";
constexpr std::string_view kEscapeLetters = "\"\\bfnrt";

bool IsSurrogate(char32_t code)
{
    return code >= 0xD800 && code <= 0xDFFF;
}

void WriteText(std::string_view text, std::string& out)
{
    out += '"';
    while (!text.empty()) {
        const char32_t code = TakeCodePoint(text);
        const std::size_t escape = code < 0x80 ? kEscaped.find(static_cast<char>(code)) : std::string_view::npos;
        if (escape != std::string_view::npos) {
            out += {'\\', kEscapeLetters[escape]};
        } else if (code < 0x20 || IsSurrogate(code)) {
            const std::uint8_t unit[] = {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
            out += "\\u" + QORQuv::BytesToHex(unit);
        } else {
            AppendCodePoint(out, code);
        }
    }
    out += '"';
}

}  // namespace

class JsonValue::Parser {
public:
    explicit Parser(std::string_view text)
        : m_rest(text)
    {
    }

    bool ReadDocument(JsonValue& value) { return ReadValue(value, 0) && m_rest.empty(); }

private:
    bool Take(std::string_view word)
    {
        if (!m_rest.starts_with(word))
            return false;
        m_rest.remove_prefix(word.size());
        return true;
    }

    bool TakeRunOf(std::string_view characters)
    {
        const std::size_t length = std::min(m_rest.find_first_not_of(characters), m_rest.size());
        m_rest.remove_prefix(length);
        return length > 0;
    }

    void SkipBlanks() { TakeRunOf(" \t\r\n"); }

    bool TakeMark(std::string_view mark)
    {
        SkipBlanks();
        return Take(mark);
    }

    bool ReadValue(JsonValue& value, int depth)
    {
        bool read = false;
        if (TakeMark("["))
            read = depth < kMaxDepth && ReadArray(value, depth + 1);
        else if (Take("{"))
            read = depth < kMaxDepth && ReadObject(value, depth + 1);
        else if (Take("\""))
            read = ReadText((value = MakeText({})).m_text);
        else
            read = ReadLiteral(value);
        SkipBlanks();
        return read;
    }

    bool ReadArray(JsonValue& array, int depth)
    {
        array = MakeArray();
        if (TakeMark("]"))
            return true;
        do {
            if (!ReadValue(array.m_elements.emplace_back(), depth))
                return false;
        } while (Take(","));
        return Take("]");
    }

    bool ReadObject(JsonValue& object, int depth)
    {
        object = MakeObject();
        if (TakeMark("}"))
            return true;
        std::unordered_map<std::string, std::size_t> places;
        do {
            std::string name;
            if (!TakeMark("\"") || !ReadText(name) || !TakeMark(":"))
                return false;
            const auto [place, isNew] = places.try_emplace(name, object.m_names.size());
            if (isNew) {
                object.m_names.push_back(std::move(name));
                object.m_elements.emplace_back();
            }
            if (!ReadValue(object.m_elements[place->second], depth))
                return false;
        } while (Take(","));
        return Take("}");
    }

    bool ReadText(std::string& text)
    {
        std::u16string units;  // the two halves of a surrogate pair are escaped one by one
        while (!Take("\"")) {
            const auto special = std::ranges::find_if(m_rest, [](unsigned char character) {
                return character < 0x20 || character == '"' || character == '\\';
            });
            if (special != m_rest.begin()) {
                const std::string_view plain(m_rest.begin(), special);
                units += Utf8ToUtf16(plain);
                m_rest.remove_prefix(plain.size());
            } else if (!Take("\\") || !ReadEscape(units)) {
                return false;
            }
        }
        text = Utf16ToUtf8(units);
        return true;
    }

    bool ReadEscape(std::u16string& units)
    {
        if (Take("u")) {
            const auto unit = QORQuv::HexToBytes(m_rest.substr(0, 4));
            if (!unit || unit->size() != 2)
                return false;
            units += static_cast<char16_t>(unit->front() << 8 | unit->back());
            m_rest.remove_prefix(4);
            return true;
        }
        if (Take("/")) {
            units += u'/';
            return true;
        }
        const std::size_t escape = m_rest.empty() ? std::string_view::npos : kEscapeLetters.find(m_rest.front());
        if (escape == std::string_view::npos)
            return false;
        units += static_cast<char16_t>(kEscaped[escape]);
        m_rest.remove_prefix(1);
        return true;
    }

    bool ReadLiteral(JsonValue& value)
    {
        const std::string_view start = m_rest;
        const auto taken = [&] { return start.substr(0, start.size() - m_rest.size()); };
        if (Take("null"))
            value = {};
        else if (Take("true") || Take("false"))
            value = {Kind::Boolean, taken()};
        else if (TakeNumber())
            value = {Kind::Number, taken()};
        else
            return false;
        return true;
    }

    bool TakeNumber()
    {
        constexpr std::string_view kDigits = "0123456789";

        Take("-");
        if (!Take("0") && !TakeRunOf(kDigits))
            return false;
        if (Take(".") && !TakeRunOf(kDigits))
            return false;
        if (!Take("e") && !Take("E"))
            return true;
        if (!Take("+"))
            Take("-");
        return TakeRunOf(kDigits);
    }

    std::string_view m_rest;
};

HRESULT JsonValue::Parse(std::string_view text, JsonValue& value)
{
    JsonValue parsed;
    if (!IsValidUtf8(text) || !Parser(text).ReadDocument(parsed))
        return kJsonSyntaxError;
    value = std::move(parsed);
    return S_OK;
}

std::string JsonValue::Write() const
{
    std::string out;
    WriteTo(out);
    return out;
}

void JsonValue::WriteTo(std::string& out) const
{
    switch (m_kind) {
    case Kind::Null:
        out += "null";
        return;
    case Kind::Boolean:
    case Kind::Number:
        out += m_text;
        return;
    case Kind::Text:
        WriteText(m_text, out);
        return;
    case Kind::Array:
    case Kind::Object:
        break;
    }

    const bool isObject = m_kind == Kind::Object;
    out += isObject ? '{' : '[';
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        if (i > 0)
            out += ',';
        if (isObject) {
            WriteText(m_names[i], out);
            out += ':';
        }
        m_elements[i].WriteTo(out);
    }
    out += isObject ? '}' : ']';
}

bool JsonValue::Append(JsonValue element)
{
    if (m_kind != Kind::Array)
        return false;
    m_elements.push_back(std::move(element));
    return true;
}

bool JsonValue::SetMember(std::string_view name, JsonValue value)
{
    if (m_kind != Kind::Object)
        return false;
    const auto known = std::ranges::find(m_names, name);
    if (known != m_names.end()) {
        m_elements[known - m_names.begin()] = std::move(value);
    } else {
        m_names.emplace_back(name);
        m_elements.push_back(std::move(value));
    }
    return true;
}

}  // namespace varnholt
