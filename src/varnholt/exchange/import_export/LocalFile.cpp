#include "varnholt/exchange/import_export/LocalFile.h"

#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"

#include <utility>

namespace varnholt {

using Vault = QORHovUrlAndStreamManager;

HRESULT LocalFile::OpenForWriting(const QORHovUrl& url)
{
    if (url.HasFileProtocol())
        m_url = url;
    else
        QOR_RETURN_IF_FAILED(Vault::CreateUrlFromUrlPattern({QORHovUrl::FileProtocol(), {}, {}}, m_url));
    m_url.MarkAsTemporary(!url.HasFileProtocol());
    return QORHovUrlUtils::FromUrlToNativeFilePath(m_url, m_path);
}

HRESULT LocalFile::OpenForReading(const QORHovUrl& url)
{
    QOR_RETURN_IF_FAILED(OpenForWriting(url));
    return IsTemporary() ? Vault::CopyUrlToUrl(url, m_url) : S_OK;
}

HRESULT LocalFile::Release()
{
    return IsTemporary() ? Vault::ReleaseURL(std::exchange(m_url, {})) : S_OK;
}

[[nodiscard]] HRESULT GetLockBytesOfUrl(const QORHovUrl& url, QORRef<QORILockBytes2>& lockBytes)
{
    std::unique_ptr<QORHovURLConnection> connection;
    QOR_RETURN_IF_FAILED(Vault::OpenConnection(url, connection));
    QOR_RETURN_IF_FAILED(connection->GetILockBytes2(lockBytes));
    return lockBytes ? S_OK : E_FAIL;
}

}  // namespace varnholt
