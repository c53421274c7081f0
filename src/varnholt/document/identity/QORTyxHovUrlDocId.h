#pragma once

#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/platform/vault/QORHovUrl.h"

class QORILockBytes2;

/// The identifier of a document at a vault address. Its text is the text form of the address.
class QORTyxHovUrlDocId : public QORDocId {
    QOR_CLASS(QORTyxHovUrlDocId, QORDocId);

public:
    /// An empty type is taken from the file extension in the address.
    QORTyxHovUrlDocId(QORIDocEnvironment* environment, const QORHovUrl& url, const QORUnicodeString& type);

    /// The identifier as this class when it is exactly of this class; else null.
    static QORTyxHovUrlDocId* CastExactly(QORIDocId* docId);

    [[nodiscard]] HRESULT GetIdentifier(QORUnicodeString& identifier) override;
    /// E_NOTIMPL.
    [[nodiscard]] HRESULT SetIdentifier(const QORUnicodeString& identifier) override;

    const QORHovUrl& GetUrl() const { return m_url; }
    [[nodiscard]] HRESULT OpenLockBytes(QORRef<QORILockBytes2>& lockBytes) const;

private:
    QORHovUrl m_url;
};
