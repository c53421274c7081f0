#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORHandle.h"

class QORILockBytes2;
class QORTyxImportExportParameters;
class QORUnicodeString;

/// Writes a component in a file format. Its declaration says which of the two operations is called.
class QORITyxExporter : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxExporter, QORBaseUnknown, "EA926EB7-2580-11D4-B128-006094EB3062");

public:
    /// Opens the target, writes and closes it.
    [[nodiscard]] virtual HRESULT ExportToLockBytes(QORBaseUnknown& component, const QORUnicodeString& extension,
                                                    const QORUnicodeString& usage, QORILockBytes2* target,
                                                    QORTyxImportExportParameters* parameters) = 0;
    [[nodiscard]] virtual HRESULT ExportToFile(QORBaseUnknown& component, const QORUnicodeString& extension,
                                               const QORUnicodeString& usage, const QORUnicodeString& path,
                                               QORTyxImportExportParameters* parameters) = 0;
};
QOR_HANDLE(QORITyxExporter);
