#pragma once

#include "varnholt/streams/access/QORTyxComponentStreamsManager.h"

class QORITyxNonZYREXDocumentApplicativeBehavior;
class QORITyxNonZYREXSDPersistencyMngt;

/// Imports, exports and projects the streams of a representation reference that hold a foreign file.
///
/// An archive stream is loaded on demand; any other must be loaded already, else the result is E_FAIL. A behaviour or a
/// persistency interface may be null.
class QORTyxNonZYREXStreamsManager : public QORTyxComponentStreamsManager {
public:
    using Behavior = QORITyxNonZYREXDocumentApplicativeBehavior;
    using Persistency = QORITyxNonZYREXSDPersistencyMngt;

    using QORTyxComponentStreamsManager::QORTyxComponentStreamsManager;

    [[nodiscard]] HRESULT ExportFile(const Key& key, const QORUnicodeString& path, bool overwrite);
    /// An archive stream is named after its file, so importing another file gives it a new key.
    [[nodiscard]] HRESULT ImportFile(const Key& key, const QORUnicodeString& path, Behavior* behavior, Key& newKey);
    [[nodiscard]] HRESULT ImportFile(const Key& key, const QORUnicodeString& path, Key& newKey,
                                     Persistency* persistency);

    /// Writes the stream to a working file, and gives its path.
    [[nodiscard]] HRESULT ProjectFile(const Key& key, const QORUnicodeString& proposedName, Behavior* behavior,
                                      QORUnicodeString& path);
    [[nodiscard]] HRESULT ProjectFile(const Key& key, Behavior* behavior, QORUnicodeString& path);
    [[nodiscard]] HRESULT MakeProjection(const Key& key, QORUnicodeString& path, const QORUnicodeString& proposedName,
                                         Persistency* persistency);
    [[nodiscard]] HRESULT MakeProjection(const Key& key, QORUnicodeString& path, Persistency* persistency);
    [[nodiscard]] HRESULT HasBeenProjected(const Key& key, QORUnicodeString& path);
    [[nodiscard]] HRESULT RemoveProjectedFile(const Key& key, const QORUnicodeString& path);
    /// Takes a file of the caller's as the working file.
    [[nodiscard]] HRESULT SetWorkingFileAsProjection(const Key& key, const QORUnicodeString& path, Behavior* behavior);
    /// The same. The key never changes, and `newKey` is left as it is.
    [[nodiscard]] HRESULT SetProjectionPath(const Key& key, const QORUnicodeString& path, Key& newKey,
                                            Persistency* persistency);
    /// Marks the document modified, whatever the flag says.
    [[nodiscard]] HRESULT ForceDirtyCheck(const Key& key, bool flag = true);

    // The local storage of an extended authoring stream
    [[nodiscard]] HRESULT ExportLocalStoragePath(const Key& key, QORUnicodeString& path);
    [[nodiscard]] HRESULT ImportLocalStoragePath(const Key& key, const QORUnicodeString& path);
    /// 1 when the extended stream is marked as local storage, else 0.
    unsigned char IsALocalStorage(const Key& key, FD::FileDescriptionBehavior& behavior) const;
    [[nodiscard]] HRESULT SetAsLocalStorage(const Key& key);
    [[nodiscard]] HRESULT UnsetLocalStorage(const Key& key);

private:
    [[nodiscard]] HRESULT RekeyForImport(const Key& key, const QORUnicodeString& path, Key& newKey);
    bool IsOlderGenerationArchive(const Key& key) const;
};
