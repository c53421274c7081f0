#pragma once

#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/storage/QORILockBytes.h"
#include "varnholt/platform/vault/QORHovUrl.h"

#include <memory>
#include <string>

QOR_HANDLE(QORIRuzPowerIOLockBytes);

/// The lock bytes of a vault connection, which a background task may read ahead.
class QORIRuzPowerIOLockBytes : public QORILockBytes2 {
    QOR_INTERFACE(QORIRuzPowerIOLockBytes, QORILockBytes2);

public:
    /// An opening for reading, ended by `Close` like any other.
    [[nodiscard]] virtual HRESULT OpenForPowerIO() = 0;
    /// The address in the vault that the content stands for.
    [[nodiscard]] virtual HRESULT GetServerUrl(QORHovUrl& url) const = 0;
};

/// Access to the content at one address. It is owned, not counted, and keeps its address in use until it is closed.
class QORHovURLConnection {
public:
    /// A connection to nothing; see `InitWith`.
    QORHovURLConnection() = default;
    /// A connection that hands out the given lock bytes.
    explicit QORHovURLConnection(QORILockBytes2* lockBytes, QORHovUrl url = {});

    /// A connection on the file behind `url`, whose content stands for that of `serverUrl`.
    [[nodiscard]] static HRESULT OpenOnFile(const QORHovUrl& url, const QORHovUrl& serverUrl,
                                            std::unique_ptr<QORHovURLConnection>& connection);

    /// Gives the connection an address and no content. E_INVALIDARG for an unset one.
    [[nodiscard]] HRESULT InitWith(const QORHovUrl& url);

    /// Lock bytes on the content, neither opened nor truncated, which outlive the connection. Fails when the connection
    /// is closed or has no content.
    [[nodiscard]] HRESULT GetILockBytes2(QORRef<QORILockBytes2>& lockBytes) const;

    /// E_FAIL when the connection has no address. Still answers after `Close`.
    [[nodiscard]] HRESULT GetUrl(QORHovUrl& url) const;
    /// For a connection on a cache entry, the address that the entry is a copy of; otherwise as `GetUrl`.
    [[nodiscard]] HRESULT GetServerUrl(QORHovUrl& url) const;

    /// An independent connection on the same content.
    std::unique_ptr<QORHovURLConnection> Clone() const;

    [[nodiscard]] HRESULT Close();

private:
    QORHovUrl m_url;
    QORHovUrl m_serverUrl;
    std::shared_ptr<const std::string> m_file;  ///< The path of the file; holding it is what marks the file as in use.
    QORRef<QORILockBytes2> m_lockBytes;
};
