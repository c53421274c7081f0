#pragma once

#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/platform/vault/QORHovUrl.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class QORUuid;

/// Opens, copies and releases the content at vault addresses.
///
/// Every write replaces its file as a whole and at once, so the transaction that some operations accept changes
/// nothing in what they do.
class QORHovUrlAndStreamManager {
public:
    /// Also succeeds for content that does not exist yet.
    [[nodiscard]] static HRESULT OpenConnection(const QORHovUrl& url, std::unique_ptr<QORHovURLConnection>& connection,
                                                const QORUuid* transaction = nullptr);
    /// Whether a connection that is not closed has the file behind the address.
    static bool IsUrlInUse(const QORHovUrl& url);

    [[nodiscard]] static HRESULT GetStreamSize(const QORHovUrl& url, std::uint64_t& size);
    /// Creates the content when there is none.
    [[nodiscard]] static HRESULT AppendBufferInUrl(const QORHovUrl& url, const void* bytes, std::size_t length);

    /// Replaces the target's content, through its own `Open`, `SetSize`, `WriteAt` and `Close`.
    [[nodiscard]] static HRESULT CopyILB2ToILB2(QORILockBytes2* source, QORILockBytes2* target);
    /// Replaces the target, whatever `overwrite` says. S_FALSE for an empty source, STG_E_FILENOTFOUND for a missing
    /// one.
    [[nodiscard]] static HRESULT CopyUrlToUrl(const QORHovUrl& source, const QORHovUrl& target, bool overwrite = true,
                                              const QORUuid* transaction = nullptr);

    /// S_OK for the protocol "file", whose addresses convert to native paths; S_FALSE for the others.
    [[nodiscard]] static HRESULT SupportFileAccess(const QORHovUrl& url);

    /// A new temporary "file" address. For a pattern without text it is a stem, to whose text callers may append;
    /// otherwise it has the pattern's text as file name, in a fresh private folder. A text that is not a plain file
    /// name gives E_INVALIDARG.
    [[nodiscard]] static HRESULT CreateUrlFromUrlPattern(const QORHovUrl& pattern, QORHovUrl& url);
    /// Deletes the file of a temporary address that this layer made. S_FALSE, and nothing done, for any other.
    [[nodiscard]] static HRESULT ReleaseURL(const QORHovUrl& url);
    /// Deletes any local file, unless it is in use (S_FALSE).
    [[nodiscard]] static HRESULT ReleaseWorkingFile(const QORHovUrl& url);

    /// S_OK for the protocols "fileLF" and "largefile", S_FALSE for the others.
    [[nodiscard]] static HRESULT SupportLargeFile(const QORHovUrl& url);
    /// A fresh large-file address that ends in the file name of `pattern`.
    [[nodiscard]] static HRESULT ComputeURLForLargeFileAccess(const QORHovUrl& pattern, QORHovUrl& url);
    /// Shares the file of `source` under a fresh large-file address that ends in the file name of `pattern`. Across
    /// file systems it is copied.
    [[nodiscard]] static HRESULT CreateHardLinkW(const QORHovUrl& source, const QORHovUrl& pattern, QORHovUrl& link);
    /// The native path behind a large-file address; E_INVALIDARG for another.
    [[nodiscard]] static HRESULT ConvertHardLinkUrlToPath(const QORHovUrl& link, QORUnicodeString& path);
};
