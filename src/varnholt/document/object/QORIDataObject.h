#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <vector>

class QORStreamArea;

/// Exports a document to other formats.
class QORIDataObject : public QORBaseUnknown {
    QOR_INTERFACE(QORIDataObject, QORBaseUnknown);

public:
    /// `target` holds the path of the file to write.
    virtual void ExportData(const char* format, QORStreamArea* target) = 0;
    virtual std::vector<QORUnicodeString> ListFormats() = 0;
    virtual bool QueryGetData(const char* format) = 0;
};
QOR_HANDLE(QORIDataObject);
QOR_TIE(QORIDataObject, ExportData, ListFormats, QueryGetData);
