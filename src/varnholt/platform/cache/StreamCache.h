#pragma once

#include "varnholt/platform/cache/QORRuzResourceReference.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QORHovURLConnection;

namespace varnholt {

struct CacheEntry {
    QORRuzResourceReference resource;
    std::string file;

    /// A connection on the file, with the entry's address as its server address.
    [[nodiscard]] HRESULT Connect(std::unique_ptr<QORHovURLConnection>& connection) const;
};

/// The entries of the stream cache. One is pending, and known to this process alone, until it is kept or dropped;
/// its file never moves. An entry counts only once its file has been written.
class StreamCache {
public:
    static StreamCache& Instance();

    /// A pending entry, whose file does not exist yet.
    [[nodiscard]] HRESULT Begin(const QORRuzResourceReference& resource, CacheEntry& entry);
    /// Makes a pending entry last, in the place of any other of its address and stamp.
    [[nodiscard]] HRESULT Keep(const CacheEntry& entry);
    /// Deletes a pending or kept entry.
    void Drop(const CacheEntry& entry);

    /// The entry of exactly that stamp.
    std::optional<CacheEntry> FindExactly(const QORRuzResourceReference& resource) const;
    /// The same, except that a request without stamp takes the highest, and that an entry without stamp serves when no
    /// other does.
    std::optional<CacheEntry> Find(const QORRuzResourceReference& resource) const;
    /// `Find`, else a new kept entry with the vault's content.
    [[nodiscard]] HRESULT FindOrFetch(const QORRuzResourceReference& resource, CacheEntry& entry);

    /// The files that the generator has written and that no transaction has saved yet.
    std::unordered_set<std::string>& UnsavedGeneratedFiles() { return m_unsavedGenerated; }

private:
    std::map<int, std::string> FilesByStamp(const QORHovUrl& url) const;
    void ForgetPending(const CacheEntry& entry);

    std::unordered_map<QORHovUrl, std::vector<CacheEntry>> m_pending;
    std::unordered_set<std::string> m_unsavedGenerated;
};

}  // namespace varnholt
