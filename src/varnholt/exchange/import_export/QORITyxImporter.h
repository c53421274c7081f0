#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORHandle.h"

class QORILockBytes2;
class QORTyxImportExportParameters;
class QORTyxLifeCycleRootsBag;
class QORUnicodeString;

namespace varnholt {

/// The operations of both importer interfaces, which differ in how they hand over what they have imported.
template <class Roots>
class ImporterOperations : public QORBaseUnknown {
public:
    [[nodiscard]] virtual HRESULT ImportFromLockBytes(QORILockBytes2* source, const QORUnicodeString& extension,
                                                      const QORUnicodeString& usage,
                                                      QORTyxImportExportParameters* parameters, Roots& roots) = 0;
    [[nodiscard]] virtual HRESULT ImportFromFile(const QORUnicodeString& path, const QORUnicodeString& extension,
                                                 const QORUnicodeString& usage,
                                                 QORTyxImportExportParameters* parameters, Roots& roots) = 0;

    /// S_OK when it can; it then leaves the format that it has recognised in the two texts.
    [[nodiscard]] virtual HRESULT CanImportFile(const QORUnicodeString& path, QORUnicodeString& extension,
                                                QORUnicodeString& usage) = 0;
    [[nodiscard]] virtual HRESULT CanImportLockBytes(QORILockBytes2* source, QORUnicodeString& extension,
                                                     QORUnicodeString& usage) = 0;
};

}  // namespace varnholt

/// Brings a file into the session and gives its one root, with a reference for the caller.
class QORITyxImporter : public varnholt::ImporterOperations<QORBaseUnknown*> {
    QOR_INTERFACE_WITH_ID(QORITyxImporter, QORBaseUnknown, "EA926EB8-2580-11D4-B128-006094EB3062");
};
QOR_HANDLE(QORITyxImporter);

/// Brings a file into the session and puts its roots into a bag.
class QORITyxImporter2 : public varnholt::ImporterOperations<QORTyxLifeCycleRootsBag> {
    QOR_INTERFACE_WITH_ID(QORITyxImporter2, QORBaseUnknown, "D7C63AA6-5D6F-4493-9BF4-A11E24F03C7C");
};
QOR_HANDLE(QORITyxImporter2);
