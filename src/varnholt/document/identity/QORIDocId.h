#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

class QORIDocEnvironment;
class QORUnicodeString;

/// Names a stored document, whether it is loaded or not.
class QORIDocId : public QORBaseUnknown {
    QOR_INTERFACE(QORIDocId, QORBaseUnknown);

public:
    /// The environment that manages the document, with a reference for the caller.
    [[nodiscard]] virtual HRESULT GetDocEnvironment(QORIDocEnvironment** environment) = 0;
    /// A text that is unique inside the environment; for a file, its path.
    [[nodiscard]] virtual HRESULT GetIdentifier(QORUnicodeString& identifier) = 0;
    /// The document type: a file type without its dot, such as "QORPart".
    [[nodiscard]] virtual HRESULT GetType(QORUnicodeString& type) = 0;
};
QOR_HANDLE(QORIDocId);
