#pragma once

#include <compare>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace varnholt {

/// A literal, a std::string, a std::string_view or one of our own string classes.
template <class T>
concept TextLike = std::is_convertible_v<const T&, std::string_view>;

/// The bytes of any text. A null pointer is the empty text.
template <TextLike T>
constexpr std::string_view ViewOf(const T& text)
{
    if constexpr (std::is_pointer_v<T>)
        return text ? std::string_view(text) : std::string_view();
    else
        return text;
}

struct TextTag {};

/// What the string classes share: 8-bit storage, and free mixing with every other kind of text.
template <class Text>
class BasicText : public TextTag {
public:
    // NOLINTBEGIN(bugprone-crtp-constructor-accessibility): the string classes inherit these, which needs them public
    BasicText() = default;
    BasicText(const char* text)
        : m_bytes(ViewOf(text))
    {
    }
    BasicText(std::string text)
        : m_bytes(std::move(text))
    {
    }
    template <TextLike T>
    requires std::is_class_v<T> BasicText(const T& text)
        : m_bytes(ViewOf(text))
    {
    }
    // NOLINTEND(bugprone-crtp-constructor-accessibility)

    /// True for the empty text: there is no separate null value.
    bool IsNull() const { return m_bytes.empty(); }
    bool IsEmpty() const { return m_bytes.empty(); }
    int GetLengthInByte() const { return static_cast<int>(m_bytes.size()); }

    /// The 8-bit form. None of these copies; each is valid until the text changes.
    const std::string& ToStdString() const& { return m_bytes; }
    std::string ToStdString() && { return std::move(m_bytes); }
    std::string_view View() const { return m_bytes; }
    const char* ConvertToChar() const { return m_bytes.c_str(); }
    operator std::string_view() const { return m_bytes; }

    bool StartsWith(std::string_view prefix) const { return View().starts_with(prefix); }
    bool EndsWith(std::string_view suffix) const { return View().ends_with(suffix); }
    bool Contains(std::string_view part) const { return View().find(part) != std::string_view::npos; }

    /// A hash for tables in memory. It is never stored.
    unsigned ComputeHashKey() const { return static_cast<unsigned>(std::hash<std::string_view>()(m_bytes)); }

    void Clear() { m_bytes.clear(); }

    template <TextLike T>
    Text& Append(const T& text)
    {
        m_bytes += ViewOf(text);
        return static_cast<Text&>(*this);
    }
    Text& Append(char character)
    {
        m_bytes += character;
        return static_cast<Text&>(*this);
    }
    template <TextLike T>
    Text& operator+=(const T& text)
    {
        return Append(text);
    }
    Text& operator+=(char character) { return Append(character); }

    template <TextLike T>
    friend Text operator+(Text left, const T& right)
    {
        left.Append(right);
        return left;
    }
    friend Text operator+(Text left, char right)
    {
        left.Append(right);
        return left;
    }
    template <TextLike T>
    requires(!std::is_base_of_v<TextTag, T>) friend Text operator+(const T& left, const Text& right)
    {
        return Text(ViewOf(left)) + right;
    }

    template <TextLike T>
    friend bool operator==(const Text& left, const T& right)
    {
        return left.View() == ViewOf(right);
    }
    template <TextLike T>
    friend std::strong_ordering operator<=>(const Text& left, const T& right)
    {
        return left.View().compare(ViewOf(right)) <=> 0;
    }

    template <class Traits>
    friend std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& out, const Text& text)
    {
        return out << text.View();
    }

protected:
    std::string m_bytes;
};

/// Hashes every kind of text alike. With std::equal_to<> it lets a table be searched without building a key.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
};

}  // namespace varnholt
