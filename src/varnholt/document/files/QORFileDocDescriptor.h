#pragma once

#include "varnholt/document/identity/QORIDocDescriptor.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/platform/object/QORRef.h"

/// The descriptor of a document of the "File" environment.
class QORFileDocDescriptor : public QORIDocDescriptor {
    QOR_CLASS(QORFileDocDescriptor, QORIDocDescriptor);

public:
    explicit QORFileDocDescriptor(QORIDocId* docId);

    [[nodiscard]] HRESULT GetDocLinks(QORListValQORBaseUnknown_var& links) override;
    [[nodiscard]] HRESULT GetDocId(QORIDocId** docId) override;
    [[nodiscard]] HRESULT GetDocType(QORUnicodeString& type) override;
    [[nodiscard]] HRESULT GetDocEnvironment(QORIDocEnvironment** environment) override;
    /// A catalog that the installation holds is opened even here.
    [[nodiscard]] HRESULT GetDocument(QORDocument** document) override;
    [[nodiscard]] HRESULT GetTimeStamp(QORTime** time) override;
    [[nodiscard]] HRESULT LoadDoc(QORDocument** document) override;

    [[nodiscard]] virtual HRESULT GetFilePath(QORUnicodeString& path);
    /// Copies nothing onto the file itself.
    [[nodiscard]] virtual HRESULT CopyToFile(const QORUnicodeString& target);
    /// E_NOTIMPL.
    [[nodiscard]] virtual HRESULT IsVolatile(unsigned char& isVolatile);

    [[nodiscard]] HRESULT GetStorageName(QORUnicodeString& path) { return GetFilePath(path); }

private:
    QORRef<QORIDocId> m_docId;
};
