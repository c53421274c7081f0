#pragma once

#include "varnholt/platform/storage/StorageTypes.h"
#include "varnholt/platform/storage/StreamContent.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace varnholt {

/// The characters of the name of an element, or of its key. Those of a name that an entry of a compound file can hold
/// lie inside it, so that an element and its key take no memory of their own; only a longer name has some.
class ElementString {
public:
    static constexpr std::size_t kInside = 31;

    // Made from, and taken for, any string of its characters.
    ElementString() = default;
    ElementString(std::u16string_view text) { Assign(text); }
    ElementString(const std::u16string& text)
        : ElementString(std::u16string_view(text))
    {
    }
    ElementString(const char16_t* text)
        : ElementString(std::u16string_view(text))
    {
    }
    ElementString(const ElementString& other)
        : ElementString(other.View())
    {
    }
    ElementString(ElementString&& other) noexcept { Take(other); }
    ElementString& operator=(const ElementString& other)
    {
        if (this != &other)
            Assign(other.View());
        return *this;
    }
    ElementString& operator=(ElementString&& other) noexcept
    {
        if (this != &other)
            Take(other);
        return *this;
    }
    ~ElementString() = default;

    /// Takes characters in ASCII, each as it is.
    void AssignAscii(std::string_view text);

    std::u16string_view View() const { return {m_outside ? m_outside.get() : m_inside.data(), m_size}; }
    operator std::u16string_view() const { return View(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    char16_t front() const { return View().front(); }

    friend bool operator==(const ElementString& left, const ElementString& right)
    {
        return left.View() == right.View();
    }

private:
    /// Leaves the characters uninitialised, for the caller to write.
    char16_t* MakeRoom(std::size_t size);
    void Assign(std::u16string_view text);
    void Take(ElementString& other) noexcept;

    std::uint32_t m_size = 0;
    std::array<char16_t, kInside> m_inside;  ///< left unwritten beyond the size
    std::unique_ptr<char16_t[]> m_outside;
};

/// The order of siblings in a compound file, for names in upper case: the shorter first, then by character code.
struct ElementKeyOrder {
    using is_transparent = void;  ///< so that a key made in place is found without a string of its own

    bool operator()(std::u16string_view left, std::u16string_view right) const
    {
        return left.size() != right.size() ? left.size() < right.size() : left < right;
    }
};

/// A storage or a stream of an open compound file.
struct StorageElement {
    using Children = std::map<ElementString, std::shared_ptr<StorageElement>, ElementKeyOrder>;

    /// Bounds every recursion over the tree.
    static constexpr unsigned kDeepestNesting = 128;

    /// The key of a name among its siblings.
    static std::u16string KeyOf(std::u16string_view name);
    /// The key of a name given in UTF-8, written into `room`, when the name is plain ASCII and fits there; else
    /// nothing, and the key is that of the name's characters.
    static std::optional<std::u16string_view> PlainKeyOf(std::string_view name, std::span<char16_t> room);
    /// Whether a caller may give this name to an element.
    static bool IsValidName(std::u16string_view name);

    bool IsStorage() const { return type == STGTY_STORAGE; }
    [[nodiscard]] HRESULT Describe(STATSTG* status, STATFLAG flag) const;

    ElementString name;
    STGTY type = STGTY_STORAGE;
    unsigned depth = 0;
    IID classId{};
    Children children;
    StreamContent content{};
};

}  // namespace varnholt
