#pragma once

#include "varnholt/platform/text/BasicText.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

/// An interned text: one pointer, equal by identity, never freed. The default key is null, which is not the empty key.
/// Keys may be made on any thread.
class QORQuvKeyString {
public:
    constexpr QORQuvKeyString() = default;
    /// A null pointer gives the null key.
    QORQuvKeyString(const char* text)
        : m_text(text ? Intern(text) : nullptr)
    {
    }
    template <varnholt::TextLike T>
    requires std::is_class_v<T> QORQuvKeyString(const T& text)
        : m_text(Intern(text))
    {
    }

    /// The key of that text.
    static QORQuvKeyString put(std::string_view text) { return text; }

    bool IsNull() const { return m_text == nullptr; }
    /// True for the null key and for the empty key.
    bool IsEmpty() const { return View().empty(); }

    /// The text, valid for the life of the process; empty for the null key.
    std::string_view View() const { return m_text ? std::string_view(*m_text) : std::string_view(); }
    const char* ConvertToChar() const { return m_text ? m_text->c_str() : ""; }
    std::string ToStdString() const { return std::string(View()); }

    /// The same number for equal keys in one process; 0 for the null key.
    std::uint64_t GetIdentity() const { return reinterpret_cast<std::uintptr_t>(m_text); }
    unsigned ComputeHashKey() const { return static_cast<unsigned>(GetIdentity() / alignof(std::string)); }

    /// Text order, the null key first: -1, 0 for the same key, or 1.
    int StrCompare(QORQuvKeyString other) const;
    /// The order of `<`. It is the text order, so that what is sorted by key repeats from run to run.
    int Compare(QORQuvKeyString other) const { return StrCompare(other); }

    friend bool operator==(QORQuvKeyString left, QORQuvKeyString right) = default;
    friend std::strong_ordering operator<=>(QORQuvKeyString left, QORQuvKeyString right)
    {
        return left.StrCompare(right) <=> 0;
    }

    template <class Traits>
    friend std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& out, QORQuvKeyString key)
    {
        return out << key.View();
    }

private:
    static const std::string* Intern(std::string_view text);

    const std::string* m_text = nullptr;
};

template <>
struct std::hash<QORQuvKeyString> {
    std::size_t operator()(QORQuvKeyString key) const noexcept { return key.ComputeHashKey(); }
};
