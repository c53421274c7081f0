#pragma once

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/storage/FileStamp.h"
#include "varnholt/platform/storage/QORILockBytes.h"
#include "varnholt/platform/storage/StorageTypes.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

class QORIDocId;
class QORStorage;

/// What a file was opened for. Sharing it for another purpose is logged.
enum class QORTyxRootStgContext { Document = 0, FileDescriptor = 1, Unspecified = 4 };

/// What to do when the root storage cannot be opened.
enum class QORTyxOnRootStorageError { ReportAndAbort = 0, Report = 1, Silent = 2 };

/// Owns the open storages of one document file: its root, the document storage "ZYREX1", and the others by name.
/// Managers are shared through a process-wide registry. The storages that one hands out stay its own.
class QORTyxStorageManager {
public:
    /// Registers a manager under a key that is not taken, over either a path or lock bytes. The identifier, which only
    /// goes with lock bytes, names the file in messages. End with Remove.
    static QORTyxStorageManager* CreateTyxStorageManager(const QORUnicodeString& accessKey,
                                                         const QORUnicodeString& path, QORILockBytes* lockBytes,
                                                         QORIDocId* docId, QORTyxRootStgContext context);
    static QORTyxStorageManager* CreateTyxStorageManager(const QORUnicodeString& accessKey,
                                                         const QORUnicodeString& path, QORTyxRootStgContext context);
    static QORTyxStorageManager* CreateTyxStorageManager(const QORUnicodeString& accessKey, QORILockBytes* lockBytes,
                                                         QORIDocId* docId, QORTyxRootStgContext context);
    /// Shares the manager of that key, or gives E_FAIL. End with Remove.
    [[nodiscard]] static HRESULT
    RetrieveTyxStorageManager(const QORUnicodeString& accessKey, QORTyxStorageManager*& manager,
                              QORTyxRootStgContext context = QORTyxRootStgContext::Unspecified);
    /// Gives up one share. The last one closes everything and deletes the manager.
    [[nodiscard]] HRESULT Remove();
    /// Once a session has ended, nothing holds a share any longer: the registry lets go of the managers left in it,
    /// without deleting them, so that a share that was never given back is a leak that a leak checker sees, and the
    /// next session opens its files anew. Their shares stay valid. Gives how many were left.
    static std::size_t ForgetTheManagersLeft();

    /// Gives the root storage as it is when it is open already, for whatever purpose.
    [[nodiscard]] HRESULT OpenRootStorageForRead(QORStorage*& root, QORTyxOnRootStorageError onError);
    /// No root storage may be open. A failure is reported and aborts the session's data transfer. Only
    /// OpenRootStorageForSaveAs starts from an empty file.
    [[nodiscard]] HRESULT OpenRootStorageForSave(QORStorage*& root, QORStorageMode mode = STGM_READWRITE);
    [[nodiscard]] HRESULT OpenRootStorageForSaveAs(QORStorage*& root, QORStorageMode mode = STGM_READWRITE);
    [[nodiscard]] HRESULT OpenRootStorageForSaveWithDirectAccess(QORStorage*& root,
                                                                 QORStorageMode mode = STGM_READWRITE);
    /// E_FAIL unless one of those three has opened it.
    [[nodiscard]] HRESULT GetRootStorageForSave(QORStorage*& root);

    /// The document storage, counted like a registered one. Open for reading only, it is opened anew for writing.
    [[nodiscard]] HRESULT RetrieveZYREX1Storage(QORStorageMode mode, QORStorage*& storage);
    [[nodiscard]] HRESULT CommitZYREX1Storage();
    [[nodiscard]] HRESULT CommitRootStorage();

    /// A registered storage, with one more opening to close; or E_FAIL.
    [[nodiscard]] HRESULT GetOpenedStorage(const QORUnicodeString& name, QORStorage*& storage);
    /// Takes over an open storage under a name that is not taken; without one, under its own.
    [[nodiscard]] HRESULT RegisterStorageToManager(const QORUnicodeString& name, QORStorage* storage,
                                                   QORStorageMode mode);
    [[nodiscard]] HRESULT RegisterStorageToManager(QORStorage* storage, QORStorageMode mode);
    /// `opened` is 1 when a storage of the name is registered, else 0; the mode is not compared.
    [[nodiscard]] HRESULT IsStorageAlreadyOpened(const QORUnicodeString& name, QORStorageMode mode,
                                                 unsigned char& opened);
    [[nodiscard]] HRESULT IsStorageAlreadyOpened(QORStorage* storage, QORStorageMode mode, unsigned char& opened);
    /// Ends one opening, and closes the storage with the last. E_FAIL for an unknown name.
    [[nodiscard]] HRESULT CloseAStorage(const QORUnicodeString& name);
    /// The same; a storage that is not registered is left alone, with S_OK.
    [[nodiscard]] HRESULT CloseAStorage(QORStorage* storage);
    /// Closes everything, however often it was opened, and commits nothing.
    [[nodiscard]] HRESULT CloseAllStorages(bool abort);

    /// What an error context needs to name the file.
    void GetStorageContext(QORComponentId& componentId, QORRef<QORILockBytes2>& lockBytes,
                           QORRef<QORIDocId>& docId) const;
    const QORComponentId& GetComponentId() const { return m_componentId; }
    void PlugComponentId(const QORComponentId& componentId) { m_componentId = componentId; }
    void PlugDocId(QORIDocId* id);
    /// The file that the lock bytes are written into, which the messages then name.
    void PlugTargetName(const QORUnicodeString& name) { m_targetName = name; }

    /// Tells the openings of the root storage apart, 0 while it is closed: what was read under one opening is what
    /// the file held then.
    std::uint64_t GetRootOpening() const { return m_root ? m_rootOpenings : 0; }
    /// The version of the file that the root storage reads, while it is open and reads a file.
    std::optional<varnholt::FileStamp> GetRootFileStamp() const;
    /// The name under which the root storage opened that file or last published it; null where there is none.
    const std::string* GetRootFilePath() const;

private:
    enum class RootState { Save = 1, SaveAs = 2, Read = 3, Closed = 4 };

    struct OpenedStorage {
        QORStorage* storage = nullptr;
        int openings = 0;
        QORStorageMode mode = STGM_READ;
    };

    QORTyxStorageManager(QORUnicodeString accessKey, QORUnicodeString path, QORILockBytes* lockBytes, QORIDocId* docId,
                         QORTyxRootStgContext context);
    ~QORTyxStorageManager();

    [[nodiscard]] HRESULT OpenRootStorage(QORStorageMode mode, QORRootOpenMode openMode, QORStorage*& root,
                                          QORTyxOnRootStorageError onError);
    [[nodiscard]] HRESULT OpenRootStorageForSavePriv(QORStorage*& root, QORStorageMode mode, QORRootOpenMode openMode);
    void TraceUnopenableRoot(HRESULT result) const;
    void ReportUnopenableRoot(HRESULT result, QORTyxOnRootStorageError onError) const;
    QORUnicodeString GetNameForMessages() const;
    [[nodiscard]] HRESULT CloseRegisteredStorage(const QORUnicodeString& name);
    [[nodiscard]] HRESULT CloseDocumentStorage();
    static QORUnicodeString GetStorageUuid(QORStorage& storage);

    std::unordered_map<QORUnicodeString, OpenedStorage> m_opened;
    std::unordered_map<const QORStorage*, QORUnicodeString> m_nameOfOpened;
    QORUnicodeString m_path;
    QORUnicodeString m_accessKey;
    QORUnicodeString m_targetName;
    QORRef<QORIDocId> m_docId;
    QORRef<QORILockBytes> m_lockBytes;
    QORTyxRootStgContext m_context;
    QORStorage* m_root = nullptr;
    std::uint64_t m_rootOpenings = 0;
    OpenedStorage m_documentStorage;
    RootState m_rootState = RootState::Closed;
    int m_shares = 1;
    bool m_registered = true;  ///< until the registry lets go of it
    QORComponentId m_componentId;
};

namespace varnholt {
struct RemoveRootStorageManager {
    void operator()(QORTyxStorageManager* manager) const { static_cast<void>(manager->Remove()); }  // always S_OK
};
}  // namespace varnholt

/// One share of a root-storage manager.
using QORTyxStorageManagerPtr = std::unique_ptr<QORTyxStorageManager, varnholt::RemoveRootStorageManager>;
