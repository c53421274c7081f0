#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class QORDocument;
class QORIDocEnvironment;
class QORIDocId;

/// The identity and the names of a document. Each operation is that of QORDocument.
class QORIDocument : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORIDocument, QORBaseUnknown, "81F8CF26-0BF0-0000-0283-010EC7000102");

public:
    virtual QORUnicodeString GetType() = 0;
    [[nodiscard]] virtual HRESULT GetDocId(QORIDocId** id) = 0;
    virtual QORUnicodeString StorageName() = 0;
    virtual QORUnicodeString DisplayName() = 0;
    [[nodiscard]] virtual HRESULT GetDocEnvironment(QORIDocEnvironment** environment) = 0;
    virtual QORDocument* GetDocument() = 0;
};
QOR_HANDLE(QORIDocument);
QOR_TIE(QORIDocument, GetType, GetDocId, StorageName, DisplayName, GetDocEnvironment, GetDocument);
