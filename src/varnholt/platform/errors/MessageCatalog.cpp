#include "varnholt/platform/errors/MessageCatalog.h"

#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/Resources.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>

namespace varnholt {
namespace {

/// Takes the text up to the separator, and the separator, off the front.
std::string_view TakeUntil(std::string_view& text, char separator)
{
    const std::string_view piece = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(piece.size() + 1, text.size()));
    return piece;
}

std::string_view Trim(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r";
    const std::size_t first = text.find_first_not_of(kBlanks);
    return first == text.npos ? std::string_view() : text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string Unescape(std::string_view text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        const char escaped = text[++i];
        plain += escaped == 'n' ? '\n' : escaped == 's' ? ' ' : escaped;
    }
    return plain;
}

/// The text of the catalog file; empty when there is none, nothing when its reading failed. Running out of memory
/// comes out as std::bad_alloc, or as a failed reading when the file's own buffer ran out.
std::optional<std::string> ReadCatalogFile(std::string_view name)
{
    // Declaration files name catalogs: a name must not lead out of the catalog folders.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != name.npos)
        return std::string();

    // Some errors name their catalog with the suffix of its compiled form; it is the same catalog.
    constexpr std::string_view kCompiledSuffix = ".QORNls";
    if (name.ends_with(kCompiledSuffix))
        name.remove_suffix(kCompiledSuffix.size());

    const char* applicationFolders = std::getenv("QORMsgCatalogPath");
    std::string_view folders = applicationFolders ? applicationFolders : "";
    const std::string fileName = "/" + std::string(name) + ".txt";
    std::ifstream file;
    while (!folders.empty() && !file.is_open()) {
        if (const std::string_view folder = TakeUntil(folders, ':'); !folder.empty())
            file.open(std::string(folder) + fileName);
    }
    if (!file.is_open())
        file.open(ResourceFolder() + "/messages" + fileName);

    std::string content;
    char chunk[4096];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0)
        content.append(chunk, static_cast<std::size_t>(file.gcount()));
    if (file.bad())
        return std::nullopt;
    return content;
}

}  // namespace

MessageCatalog MessageCatalog::Parse(std::string_view content)
{
    MessageCatalog catalog;
    while (!content.empty()) {
        std::string_view line = Trim(TakeUntil(content, '\n'));
        if (line.starts_with('#') || line.find('=') == line.npos)
            continue;
        if (const std::string_view key = Trim(TakeUntil(line, '=')); !key.empty())
            catalog.m_texts.insert_or_assign(std::string(key), Unescape(Trim(line)));
    }
    return catalog;
}

const MessageCatalog& MessageCatalog::Named(std::string_view name)
{
    static std::mutex mutex;
    static auto* catalogs =
        varnholt::NeverFreed<std::map<std::string, MessageCatalog, std::less<>>>();  // outlives static destructors

    const std::scoped_lock lock(mutex);
    auto found = catalogs->find(name);
    if (found == catalogs->end()) {
        const std::optional<std::string> content = ReadCatalogFile(name);
        if (!content) {  // kept unread, so that the next call reads it again
            static const MessageCatalog unread;
            return unread;
        }
        found = catalogs->emplace(name, Parse(*content)).first;
    }
    return found->second;
}

const std::string* MessageCatalog::Find(std::string_view key) const
{
    const auto found = m_texts.find(key);
    return found == m_texts.end() ? nullptr : &found->second;
}

std::string MessageCatalog::Expand(std::string_view text, std::span<const std::string> parameters)
{
    std::string expanded;
    const char* const end = text.data() + text.size();
    for (const char* next = text.data(); next != end; ++next) {
        if (*next == '{') {
            std::size_t position = 0;
            const auto [stop, error] = std::from_chars(next + 1, end, position);
            if (error == std::errc() && stop != end && *stop == '}') {
                if (position >= 1 && position <= parameters.size())
                    expanded += parameters[position - 1];
                next = stop;
                continue;
            }
        }
        expanded += *next;
    }
    return expanded;
}

}  // namespace varnholt
