#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

class QORDocument;
class QORIDocEnvironment;
class QORIDocId;
class QORTime;

/// One stored document of an environment, loaded or not. Identifiers and environments come with a reference for the
/// caller; documents belong to the session.
class QORIDocDescriptor : public QORBaseUnknown {
    QOR_INTERFACE(QORIDocDescriptor, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT GetDocLinks(QORListValQORBaseUnknown_var& links) = 0;
    [[nodiscard]] virtual HRESULT GetDocId(QORIDocId** docId) = 0;
    [[nodiscard]] virtual HRESULT GetDocType(QORUnicodeString& type) = 0;
    [[nodiscard]] virtual HRESULT GetDocEnvironment(QORIDocEnvironment** environment) = 0;
    /// The document when it is in the session.
    [[nodiscard]] virtual HRESULT GetDocument(QORDocument** document) = 0;
    /// The time of the last change, as a new object that the caller deletes.
    [[nodiscard]] virtual HRESULT GetTimeStamp(QORTime** time) = 0;
    /// The document, opened when it is not in the session.
    [[nodiscard]] virtual HRESULT LoadDoc(QORDocument** document) = 0;
};
QOR_HANDLE(QORIDocDescriptor);

/// The ways from a descriptor to the stored bytes.
class QORIDocDescExits : public QORBaseUnknown {
    QOR_INTERFACE(QORIDocDescExits, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT GetFilePath(QORUnicodeString& path) = 0;
    [[nodiscard]] virtual HRESULT CopyToFile(const QORUnicodeString& target) = 0;
    [[nodiscard]] virtual HRESULT IsVolatile(unsigned char& isVolatile) = 0;
};
QOR_HANDLE(QORIDocDescExits);
QOR_TIE(QORIDocDescExits, GetFilePath, CopyToFile, IsVolatile);
