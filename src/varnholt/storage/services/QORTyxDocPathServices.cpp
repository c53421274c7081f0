/*
 * Finds the type of a file from its extension and from its storage manager, after checking that it
 * exists.
 */
#include "varnholt/storage/services/QORTyxDocPathServices.h"

#include "varnholt/document/files/FileNames.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/storage/managers/QORStorageManager.h"

HRESULT QORTyxDocPathServices::RetrieveDocumentType(const QORUnicodeString& path, QORUnicodeString& fileType,
                                                    QORUnicodeString& documentType)
{
    // Cleared first, so that no early return leaves old values behind.
    fileType.Clear();
    documentType.Clear();
    if (QORFileStatus file; FAILED(QORFileStat(path, file)) || file.isDirectory)
        return varnholt::kFileNotFound;

    fileType = GetFileExtensionName(path);
    if (const varnholt::StorageManagerLease manager(path);
        manager && SUCCEEDED(manager->GetTypeUnderlyingDoc(documentType)))
        return S_OK;
    // An extension alone is a partial answer, hence S_FALSE.
    return fileType.IsEmpty() ? E_FAIL : S_FALSE;
}
