#pragma once

#include "varnholt/platform/storage/StorageTypes.h"
#include "varnholt/platform/storage/StreamContent.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace varnholt {

/// The order of siblings in a compound file, for names in upper case: the shorter first, then by character code.
struct ElementKeyOrder {
    bool operator()(const std::u16string& left, const std::u16string& right) const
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
