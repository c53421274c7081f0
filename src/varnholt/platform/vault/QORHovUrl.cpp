#include "varnholt/platform/vault/QORHovUrl.h"

#include "varnholt/platform/vault/VaultFiles.h"

#include <string>
#include <utility>

QORHovUrl::QORHovUrl(QORQuvKeyString protocol, QORQuvKeyString location, QORUnicodeString text)
    : m_protocol(protocol)
    , m_location(location)
    , m_text(std::move(text))
{
}

QORQuvKeyString QORHovUrl::FileProtocol()
{
    static const QORQuvKeyString kFile = "file";
    return kFile;
}

bool QORHovUrl::IsSet() const
{
    return !m_protocol.IsEmpty();
}

bool QORHovUrl::HasFileProtocol() const
{
    return m_protocol == FileProtocol();
}

bool QORHovUrl::IsNativePath() const
{
    return HasFileProtocol() && m_location.IsEmpty();
}

QORUnicodeString QORHovUrl::GetSite() const
{
    return m_location.View();
}

QORUnicodeString QORHovUrl::GetIdentifier() const
{
    return IsNativePath() ? m_text.View() : m_text.View().substr(0, m_text.View().find('?'));
}

QORUnicodeString QORHovUrl::GetSearchPart() const
{
    const std::size_t mark = m_text.View().find('?');
    return IsNativePath() || mark == std::string_view::npos ? std::string_view() : m_text.View().substr(mark + 1);
}

HRESULT QORHovUrl::ConvertToString(QORUnicodeString& text) const
{
    text = ToString();
    return IsSet() ? S_OK : E_FAIL;
}

QORUnicodeString QORHovUrl::ToString() const
{
    if (!IsSet())
        return {};
    const char* separator = IsNativePath() || m_text.StartsWith("/") ? "" : "/";
    return QORUnicodeString(m_protocol.View()) + "://" + m_location.View() + separator + m_text;
}

bool QORHovUrl::operator==(const QORHovUrl& other) const
{
    // By text, since a null key and an empty one both mean "none".
    return m_text == other.m_text && m_protocol.View() == other.m_protocol.View()
           && m_location.View() == other.m_location.View();
}

std::size_t QORHovUrl::Hash() const
{
    const std::hash<std::string_view> hash;
    return hash(m_text) ^ (hash(m_protocol.View()) << 1) ^ (hash(m_location.View()) << 2);
}

HRESULT QORHovUrlUtils::FromNativeFilePathToUrl(const QORUnicodeString& path, QORHovUrl& url)
{
    url = path.IsEmpty() ? QORHovUrl() : varnholt::vault::NativeUrl(path.ToStdString());
    return url.IsSet() ? S_OK : E_INVALIDARG;
}

HRESULT QORHovUrlUtils::FromUrlToNativeFilePath(const QORHovUrl& url, QORUnicodeString& path)
{
    std::string file;
    const HRESULT result = url.HasFileProtocol() ? varnholt::vault::GetFileOf(url, file) : E_INVALIDARG;
    path = file;
    return result;
}

HRESULT QORHovUrlExposedServices::GetPhysicalUrlPath(const QORHovUrl& url, QORHovUrl& physical)
{
    std::string file;
    const HRESULT result = varnholt::vault::GetFileOf(url, file);
    physical = SUCCEEDED(result) ? varnholt::vault::NativeUrl(file) : QORHovUrl();
    return result;
}
