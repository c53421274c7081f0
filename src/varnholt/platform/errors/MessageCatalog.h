#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

namespace varnholt {

/// The texts of one catalog file, by key. The format is described in docs/formats.md.
class MessageCatalog {
public:
    /// Lines that are no entry are skipped; of two entries with one key the later holds.
    static MessageCatalog Parse(std::string_view content);
    /// The catalog of that name, read once; empty when there is none, or while its reading fails (then read again by
    /// the next call). Running out of memory on the way comes out as std::bad_alloc. Any thread.
    static const MessageCatalog& Named(std::string_view name);

    /// Null when the key is unknown.
    const std::string* Find(std::string_view key) const;

    /// Puts the parameters in the place of {1}, {2}...; one that is not given leaves nothing.
    static std::string Expand(std::string_view text, std::span<const std::string> parameters);

private:
    std::map<std::string, std::string, std::less<>> m_texts;
};

}  // namespace varnholt
