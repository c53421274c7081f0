#pragma once

#include "varnholt/platform/storage/StorageTypes.h"
#include "varnholt/platform/storage/StreamContent.h"

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace varnholt {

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
    using Children = std::map<std::u16string, std::shared_ptr<StorageElement>, ElementKeyOrder>;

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

    std::u16string name;
    STGTY type = STGTY_STORAGE;
    unsigned depth = 0;
    IID classId{};
    Children children;
    StreamContent content{};
};

}  // namespace varnholt
