#include "varnholt/document/identity/QORTyxHovUrlDocId.h"

#include "varnholt/document/files/FileNames.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"

QOR_DEFINE_CLASS(QORTyxHovUrlDocId);

QORTyxHovUrlDocId::QORTyxHovUrlDocId(QORIDocEnvironment* environment, const QORHovUrl& url,
                                     const QORUnicodeString& type)
    : QORDocId(environment, {}, type.IsEmpty() ? GetFileExtensionName(url.GetIdentifier()) : type)
    , m_url(url)
{
}

QORTyxHovUrlDocId* QORTyxHovUrlDocId::CastExactly(QORIDocId* docId)
{
    return docId && docId->GetMetaObject() == MetaObject() ? QORSysDynamicCast<QORTyxHovUrlDocId>(docId) : nullptr;
}

HRESULT QORTyxHovUrlDocId::GetIdentifier(QORUnicodeString& identifier)
{
    return m_url.ConvertToString(identifier);
}

HRESULT QORTyxHovUrlDocId::SetIdentifier(const QORUnicodeString&)
{
    return E_NOTIMPL;
}

HRESULT QORTyxHovUrlDocId::OpenLockBytes(QORRef<QORILockBytes2>& lockBytes) const
{
    std::unique_ptr<QORHovURLConnection> connection;
    QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::OpenConnection(m_url, connection));
    return connection->GetILockBytes2(lockBytes);
}
