#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/Result.h"

class QORUnicodeString;

/// Recognises files that have no document header. An application answers it for the late type "QORRaster".
class QORIDocumentProvider : public QORBaseUnknown {
    QOR_INTERFACE(QORIDocumentProvider, QORBaseUnknown);

public:
    /// Leaves `type` empty for a file that it does not know.
    [[nodiscard]] virtual HRESULT GetDocumentType(const QORUnicodeString& path, QORUnicodeString& type) = 0;
};
QOR_HANDLE(QORIDocumentProvider);
