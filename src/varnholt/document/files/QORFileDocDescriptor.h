#pragma once

#include "varnholt/document/identity/QORIDocDescriptor.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/platform/object/QORRef.h"

/// The descriptor of a document of the "File" environment.
class QORFileDocDescriptor : public QORIDocDescriptor {
    QOR_CLASS(QORFileDocDescriptor, QORIDocDescriptor);

public:
    explicit QORFileDocDescriptor(QORIDocId* docId);

    HRESULT GetDocLinks(QORListValQORBaseUnknown_var& links) override;
    HRESULT GetDocId(QORIDocId** docId) override;
    HRESULT GetDocType(QORUnicodeString& type) override;
    HRESULT GetDocEnvironment(QORIDocEnvironment** environment) override;
    /// A catalog that the installation holds is opened even here.
    HRESULT GetDocument(QORDocument** document) override;
    HRESULT GetTimeStamp(QORTime** time) override;
    HRESULT LoadDoc(QORDocument** document) override;

    virtual HRESULT GetFilePath(QORUnicodeString& path);
    /// Copies nothing onto the file itself.
    virtual HRESULT CopyToFile(const QORUnicodeString& target);
    /// E_NOTIMPL.
    virtual HRESULT IsVolatile(unsigned char& isVolatile);

    HRESULT GetStorageName(QORUnicodeString& path) { return GetFilePath(path); }

private:
    QORRef<QORIDocId> m_docId;
};
