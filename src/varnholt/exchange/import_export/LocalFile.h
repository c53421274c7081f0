#pragma once

#include "varnholt/platform/vault/QORHovUrl.h"

class QORILockBytes2;
template <class T>
class QORRef;

namespace varnholt {

/// A native file for an address: the address's own, or else a temporary one that goes with this object.
class LocalFile {
public:
    LocalFile() = default;
    LocalFile(const LocalFile&) = delete;
    ~LocalFile() { static_cast<void>(Release()); }  // on the way out: nobody waits for the answer

    /// A temporary file does not exist yet.
    [[nodiscard]] HRESULT OpenForWriting(const QORHovUrl& url);
    /// A temporary file is a copy of the address's content.
    [[nodiscard]] HRESULT OpenForReading(const QORHovUrl& url);
    /// Deletes a temporary file.
    [[nodiscard]] HRESULT Release();

    bool IsTemporary() const { return m_url.IsTemporary(); }
    const QORHovUrl& GetUrl() const { return m_url; }
    const QORUnicodeString& GetPath() const { return m_path; }

private:
    QORHovUrl m_url;
    QORUnicodeString m_path;
};

/// The lock bytes of a new connection on the address. A success always gives some.
[[nodiscard]] HRESULT GetLockBytesOfUrl(const QORHovUrl& url, QORRef<QORILockBytes2>& lockBytes);

}  // namespace varnholt
