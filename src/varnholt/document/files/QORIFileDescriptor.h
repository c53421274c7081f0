#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/system/Files.h"

#include <cstdint>

class QORIDocId;
class QORStorageData;
class QORUuid;

/// Answers questions about a stored document without loading it into the session.
/// What the file does not tell, or cannot because it is no document, is E_FAIL.
class QORIFileDescriptor : public QORBaseUnknown {
    QOR_INTERFACE(QORIFileDescriptor, QORBaseUnknown);

public:
    /// These three are E_NOTIMPL for a document at a vault address. `access` becomes 0 when it is possible, else -1.
    [[nodiscard]] virtual HRESULT GetFilePath(QORUnicodeString& path) = 0;
    [[nodiscard]] virtual HRESULT CheckAccess(QORFileAccessMode mode, int& access) = 0;
    [[nodiscard]] virtual HRESULT GetLastModificationTime(std::int64_t& seconds) = 0;

    [[nodiscard]] virtual HRESULT GetObjectType(QORUnicodeString& type) = 0;
    [[nodiscard]] virtual HRESULT GetRootContainerUuid(QORUuid& uuid) = 0;
    [[nodiscard]] virtual HRESULT GetPointedFileNames(QORListValQORUnicodeString& names) = 0;
    /// Each with a reference for the caller.
    [[nodiscard]] virtual HRESULT GetPointedDocIds(QORListPtr<QORIDocId>& docIds) = 0;
    /// Where the document locators find a pointed document, seen from this file. The caller releases the identifier.
    [[nodiscard]] virtual HRESULT RetrievePointedDocument(QORIDocId* pointed, QORIDocId** found) = 0;
    /// The name under which the document was last saved.
    [[nodiscard]] virtual HRESULT GetLastStorageName(QORUnicodeString& name) = 0;
    virtual QORRef<QORStorageData> GetStorageData() = 0;
};
QOR_HANDLE(QORIFileDescriptor);

/// Makes file descriptors, which the caller releases. The file is read at the first question that needs it.
class QORQuillonInternalDescriptor {
public:
    /// For an identifier of the "File" environment.
    [[nodiscard]] static HRESULT CreateFileDescriptor(QORIDocId& docId, QORIFileDescriptor** descriptor);
    [[nodiscard]] static HRESULT CreateFileDescriptor(const QORUnicodeString& path, QORIFileDescriptor** descriptor);
};
