#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/Result.h"

class QORDocument;
class QORUnicodeString;

/// Writes documents of one type in another format. It extends the late type named after both: "QORPart_stl".
class QORIExportTypeManager : public QORBaseUnknown {
    QOR_INTERFACE(QORIExportTypeManager, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT ExportData(QORDocument* document, const QORUnicodeString& path) = 0;
};
QOR_HANDLE(QORIExportTypeManager);
