#include "varnholt/platform/vault/QORHovURLConnection.h"

#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORILockBytes2Adapter.h"
#include "varnholt/platform/vault/VaultFiles.h"

#include <utility>

namespace {

class ConnectionLockBytes final : public varnholt::LockBytesForwarder<QORIRuzPowerIOLockBytes> {
public:
    ConnectionLockBytes(QORILockBytes2* content, QORHovUrl serverUrl)
        : LockBytesForwarder(content)
        , m_serverUrl(std::move(serverUrl))
    {
    }

    [[nodiscard]] HRESULT OpenForPowerIO() override { return Open(STGM_READ); }

    [[nodiscard]] HRESULT GetServerUrl(QORHovUrl& url) const override
    {
        url = m_serverUrl;
        return S_OK;
    }

private:
    QORHovUrl m_serverUrl;
};

}  // namespace

QORHovURLConnection::QORHovURLConnection(QORILockBytes2* lockBytes, QORHovUrl url)
    : m_url(std::move(url))
    , m_serverUrl(m_url)
    , m_lockBytes(lockBytes)
{
}

HRESULT QORHovURLConnection::OpenOnFile(const QORHovUrl& url, const QORHovUrl& serverUrl,
                                        std::unique_ptr<QORHovURLConnection>& connection)
{
    std::string path;
    const HRESULT result = varnholt::vault::GetFileOf(url, path);
    std::unique_ptr<QORHovURLConnection> opened;
    if (SUCCEEDED(result)) {
        opened = std::make_unique<QORHovURLConnection>();
        opened->m_url = url;
        opened->m_serverUrl = serverUrl;
        opened->m_file = varnholt::vault::MarkInUse(path);
    }
    connection = std::move(opened);
    return result;
}

HRESULT QORHovURLConnection::InitWith(const QORHovUrl& url)
{
    if (!url.IsSet())
        return E_INVALIDARG;
    *this = QORHovURLConnection(nullptr, url);
    return S_OK;
}

HRESULT QORHovURLConnection::GetILockBytes2(QORRef<QORILockBytes2>& lockBytes) const
{
    lockBytes = m_lockBytes;
    if (!m_file)
        return lockBytes ? S_OK : STG_E_INVALIDHANDLE;

    // New ones each time: those that a document still reads keep the old content when a save goes through others.
    QORRef<QORILockBytes2> content;
    QOR_RETURN_IF_FAILED(QORCreateFileILockBytes2(*m_file, content));
    lockBytes = QORMakeRef<ConnectionLockBytes>(content.Get(), m_serverUrl);
    return S_OK;
}

HRESULT QORHovURLConnection::GetUrl(QORHovUrl& url) const
{
    url = m_url;
    return url.IsSet() ? S_OK : E_FAIL;
}

HRESULT QORHovURLConnection::GetServerUrl(QORHovUrl& url) const
{
    url = m_serverUrl;
    return url.IsSet() ? S_OK : E_FAIL;
}

std::unique_ptr<QORHovURLConnection> QORHovURLConnection::Clone() const
{
    return std::make_unique<QORHovURLConnection>(*this);
}

HRESULT QORHovURLConnection::Close()
{
    m_file.reset();
    m_lockBytes.Reset();
    return S_OK;
}
