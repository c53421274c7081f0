#pragma once

#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/storage/QORILockBytes.h"
#include "varnholt/platform/storage/StorageTypes.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <vector>

class QORStorage;

/// Opens one storage of a file, with those above it, and closes them when it is destroyed.
class QORTyxStorageHelper {
public:
    /// `storagePath` is a file path, then the names of storages one inside the other, each after a "|". Lock bytes
    /// take its place.
    explicit QORTyxStorageHelper(QORUnicodeString storagePath, QORILockBytes2* lockBytes = nullptr);
    /// For the document storage of a file whose path may itself hold a "|".
    static QORTyxStorageHelper ForFile(const QORUnicodeString& path, QORILockBytes2* lockBytes = nullptr);

    /// A copy names the same storage, and has opened nothing yet.
    QORTyxStorageHelper(const QORTyxStorageHelper& other);
    QORTyxStorageHelper& operator=(const QORTyxStorageHelper& other);
    ~QORTyxStorageHelper();

    /// The last storage named, the document storage when only the file is named, or null. Call it once. With
    /// `throughManager` it first asks the file's QORStorageManager, which it registers when there is none.
    QORStorage* GetStorage(QORStorageMode mode, bool throughManager = false);
    /// The file (empty for lock bytes), then the storages.
    const std::vector<QORUnicodeString>& GetStoragesNames() const { return m_names; }
    [[nodiscard]] HRESULT Commit();

private:
    void CloseStorages();

    QORUnicodeString m_storagePath;
    std::vector<QORUnicodeString> m_names;
    QORRef<QORILockBytes2> m_lockBytes;
    std::vector<QORStorage*> m_storages;  ///< The root first.
};
