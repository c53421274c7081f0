#pragma once

#include "varnholt/document/object/QORListPtrQORDocument.h"
#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/storage/QORILockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/platform/vault/QORHovUrl.h"
#include "varnholt/storage/managers/QORStorageData.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QORComponentId;
class QORDocument;
class QORIDocId;
class QORTyxStorageManager;
class QORWTyxContainer;
enum class QORTyxOnRootStorageError;
enum class QORTyxRootStgContext;
QOR_HANDLE(QORIContainer);

/// Whether opening a document leaves its containers in the file until they are needed.
enum class QORLoadMode { Partial = 0, Global = 1 };

/// Under a load transaction the file stays open until the manager is removed.
enum class QORStgTransaction { None = 0, Load = 1 };

/// Carries one load or save of a document file. It is registered under the file's path, where the reader or writer
/// of the document's type finds it.
///
/// A reader calls InitLoadOperation, rebuilds its containers from GetRootStorageData, and calls EndOfLoadOperation.
/// A writer opens the root for save on the QORTyxStorageManager of the same path, calls InitSaveOperation, copies
/// what is not loaded with TyxDirectStreamCopyOfUnmodifiedStorage, and calls EndOfSaveOperation.
class QORStorageManager {
public:
    /// The manager of the path or storage name, registered or new; null for an empty one. A new one reads the lock
    /// bytes, when given, in place of the path. The octet that callers pass after them changes nothing. See also
    /// varnholt::StorageManagerLease.
    static QORStorageManager* CreateStorageManager(const QORUnicodeString& path, QORILockBytes* lockBytes = nullptr,
                                                   unsigned char /*unused*/ = 0);
    static QORStorageManager* CreateStorageManager(QORDocument* document, QORILockBytes* lockBytes = nullptr);
    /// The registered manager, or null. `mode` must be above 0.
    static QORStorageManager* GetStorageManager(const QORUnicodeString& path, int mode = 1);
    /// The manager that is loading or saving the document, or null.
    static QORStorageManager* GetStorageManager(const QORDocument* document);
    static void Detach_Document(QORDocument* document);
    static void RemoveAll();
    /// Closes the file without committing, and deletes the manager.
    void remove();

    static QORLoadMode GetLoadMode() { return _LoadMode; }
    static void SetLoadMode(QORLoadMode mode) { _LoadMode = mode; }
    static QORLoadMode _LoadMode;

    /// The name of the container's storage.
    static QORUnicodeString GetContainerUUIDInString(const QORIContainer_var& container);

    QORUnicodeString GetFilePath() const { return m_path; }
    /// The storage path as a message to the user gives it. The name of a file held in memory would mean nothing to
    /// a user: the identifier of the document read from it takes its place (for a file, the file's path), or
    /// "RootStorage" when there is none. The document is the given one, else that of the memory's manager, else the
    /// one that the manager was given the memory for.
    static QORUnicodeString NameForUser(const QORUnicodeString& storagePath, QORDocument* document = nullptr);
    /// Deletes the manager that is registered under the new path, if any.
    void SetFilePath(const QORUnicodeString& path);
    /// The type that the file is expected to hold.
    void SetDocumentType(const QORUnicodeString& type) { m_documentType = type; }
    QORDocument* GetDocument() const { return m_document.Get(); }
    /// Has the tree of the file read again when it is next needed.
    void SetDirty() { m_dirty = true; }
    const QORComponentId& GetComponentId() const;
    void PlugComponentId(const QORComponentId& componentId);
    /// The stored document that the lock bytes given at the manager's making hold.
    void PlugDocId(QORIDocId& id);
    /// Where a save goes in the end, or null; the file records its name.
    const QORHovUrl* GetTargetUrl() const { return m_targetUrl.IsSet() ? &m_targetUrl : nullptr; }
    [[nodiscard]] HRESULT PlugTargetUrl(const QORHovUrl* url);
    /// Keeps the octet as given.
    [[nodiscard]] HRESULT SetPersistIntegrityFlag(unsigned char flag);
    unsigned char GetPersistIntegrityFlag() const { return m_persistIntegrity; }

    QORStgTransaction GetTransaction() const { return m_transaction; }
    /// Opens the file for a load. It succeeds on what is no compound file, which later turns out to hold no document.
    [[nodiscard]] HRESULT OpenTransaction(QORStgTransaction transaction);
    [[nodiscard]] HRESULT CloseTransaction() { return E_NOTIMPL; }

    /// The storages under the root: for a document file, the document storage alone.
    std::vector<QORRef<QORStorageData>> GetRootStorageData();
    /// The same storages, with their properties, which tell the type and the identity of the document; the file's
    /// tree below them is read only when it is needed.
    std::vector<QORRef<QORStorageData>> GetTopLevelStorageData();
    [[nodiscard]] HRESULT InitStorageData();
    /// The type of the document in the file, or E_FAIL. With `allowShape`, a downgrade may read a part as a shape.
    [[nodiscard]] HRESULT GetTypeUnderlyingDoc(QORUnicodeString& type, bool allowShape = false);
    /// Settles `type`, at first the expected one, from the header of the document storage; empties it, and reports
    /// why, when the header contradicts itself.
    static void CheckLoadHeader(QORStorageData& node, const QORUnicodeString& path, QORUnicodeString& type,
                                bool allowShape);
    /// That type, or nothing.
    QORListValQORUnicodeString GetListIdUnderlyingDoc();
    /// Makes the empty document, in session, that the file is to be read into; nothing when it holds none.
    QORListPtrQORDocument ProvideDocToLoad();
    /// The same: the name changes nothing.
    QORListPtrQORDocument ProvideDocToLoad(const QORUnicodeString& /*name*/) { return ProvideDocToLoad(); }

    /// Reads the document's storage property and link table.
    [[nodiscard]] HRESULT InitLoadOperation(QORDocument* document);
    /// Lets the containers read their properties and, in the global load mode, their data.
    [[nodiscard]] HRESULT EndOfLoadOperation();
    /// S_OK even when single containers failed; S_FALSE when called from inside such a load.
    [[nodiscard]] HRESULT LoadAllContainers(QORDocument* document, bool featureOnly = false);
    /// The storage of the applicative container at or above `container`, or null. End with CloseAStorage.
    QORStorage* ProvideContainerStorage(const QORIContainer_var& container, QORStorageMode mode);

    [[nodiscard]] HRESULT InitSaveOperation(QORDocument* document);
    /// Writes the loaded containers and the properties, and commits. A failed commit shows only as the session's
    /// aborted data transfer. `flag` must be 0.
    [[nodiscard]] HRESULT EndOfSaveOperation(int flag = 0);
    /// The elements of the document storage that a save writes anew. Free the block with QORFreeSNB.
    [[nodiscard]] static HRESULT GetStreamToExcludeForDoc(QORDocument* document, SNB& names);
    /// Copies all the others from one document storage to another.
    [[nodiscard]] static HRESULT TyxDirectStreamCopyOfUnmodifiedStorage(QORDocument* document, QORStorage* source,
                                                                        QORStorage* target);

    /// S_OK when the root reads the version of the file that the document's containers not yet loaded are in, or when
    /// nothing tells; otherwise E_FAIL, and the session's save/load error says that the file was replaced. A writer
    /// that copies those containers from the file it opens itself asks this first.
    [[nodiscard]] static HRESULT CheckFileVersion(QORDocument& document, const QORStorage& root);

    /// The document storage, or null. For writing, the root must be open for save. Both take an integer that callers
    /// pass after their arguments and that changes nothing.
    QORStorage* GetDocumentStorage(QORStorageMode mode, int /*unused*/ = 0);
    [[nodiscard]] HRESULT CloseAStorage(QORStorage* storage, int /*unused*/ = 0);
    /// Always S_OK: a failure marks the session's data transfer aborted.
    [[nodiscard]] HRESULT StandardEndOperation(bool commit, bool abort);

private:
    using Containers = std::vector<QORIContainer_var>;
    using ContainerStorageNames = std::unordered_map<QORUuid, QORUnicodeString>;

    QORStorageManager(QORUnicodeString path, QORTyxStorageManager* rootManager);
    ~QORStorageManager();

    static QORStorageManager* Provide(const QORUnicodeString& path, QORILockBytes* lockBytes,
                                      QORTyxRootStgContext context);
    [[nodiscard]] HRESULT Commit();
    QORUnicodeString GetTargetName() const;
    QORUnicodeString GetExpectedExtension() const;
    [[nodiscard]] HRESULT ReportUnopenableFile(HRESULT result) const;
    QORUnicodeString FindTypeWithoutHeader() const;
    QORStorage* OpenDocumentStorageForRead(QORTyxOnRootStorageError onError);
    /// Whether the open root reads the version of the file that the document, if any, was read from or saved to. When
    /// it does not, the root is closed and the session's save/load error says that the file was replaced.
    bool ReadsTheVersionOfItsDocument();
    static bool IsFileVersionOf(QORDocument& document, const std::optional<varnholt::FileStamp>& read);
    /// Has the document's containers that are not loaded read from the file that a save has just written.
    void KeepFileVersionOfDocument();
    [[nodiscard]] HRESULT InitStorageData(QORStorageData::Reach reach);
    std::vector<QORRef<QORStorageData>> GetStorageData(QORStorageData::Reach reach);
    [[nodiscard]] HRESULT StandardInitOperation(QORDocument* document, QORStorageMode mode);
    QORStorage* ProvideApplicativeStorage(const QORIContainer_var& container, QORStorageMode mode, QORStorage* parent);
    QORStorage* OpenContainerStorage(const QORUnicodeString& name, QORStorageMode mode, QORStorage* parent);
    static bool HoldsContainer(QORStorage& storage, const QORUuid& uuid);
    /// Whether the names were read from the file under the present opening of its root storage.
    bool AreNamesOfThisOpening() const;
    /// Rereading drops the names known of the file and reads its tree of storages again.
    const ContainerStorageNames* GetContainerStorageNames(bool reread = false);
    bool HasStorageTree() const;
    /// The path of the file that the root storage is read from, when it is one.
    std::optional<QORUnicodeString> GetFileRead() const;

    [[nodiscard]] HRESULT UpdateDocProperties(QORDocument* document);
    [[nodiscard]] HRESULT UpdateAppliContProperties();
    void ReportRepeatedContainers() const;
    /// Tells that the description of the container's storage, which gives its user identifier, could not be read.
    void ReportUnreadableDescription(const QORBaseUnknown_var& container) const;
    [[nodiscard]] HRESULT InternalLoadAllContainers(QORDocument* document, bool featureOnly);
    [[nodiscard]] HRESULT LoadApplicativeContainer(const QORWTyxContainer& container);

    [[nodiscard]] static HRESULT GetDocumentContainersByLoadState(QORDocument* document, Containers& loaded);
    [[nodiscard]] HRESULT SaveCompoundContainer(QORStorage& documentStorage);
    [[nodiscard]] HRESULT SaveApplicativeContainer(const QORIContainer_var& container, QORStorage& documentStorage);
    [[nodiscard]] HRESULT SaveDocProperty(QORStorage& documentStorage);
    [[nodiscard]] HRESULT SaveFileStorageProperty(QORStorage& root);

    QORUnicodeString m_path;
    QORUnicodeString m_documentType;
    QORRef<QORDocument> m_document;
    QORRef<QORStorageData> m_tree;
    /// The names of the container storages in the tree; filled at the first need, and shared with the later managers
    /// of the same file while it stays the same.
    std::shared_ptr<const ContainerStorageNames> m_storageNames;
    /// The opening of the root storage under which the tree was read whole, and the names, when they come from it.
    std::uint64_t m_treeOpening = 0;
    std::uint64_t m_namesOpening = 0;
    bool m_dirty = false;
    unsigned char m_persistIntegrity = 0;
    bool m_loading = false;
    QORStgTransaction m_transaction = QORStgTransaction::None;
    QORRef<QORILockBytes> m_lockBytes;
    QORHovUrl m_targetUrl;
    QORTyxStorageManager* m_rootManager;
};

namespace varnholt {

/// A storage manager for the length of a call: the registered one, or else a new one that goes with the lease.
class StorageManagerLease {
public:
    /// The manager of the path. Only a new one takes the lock bytes.
    explicit StorageManagerLease(const QORUnicodeString& path, QORILockBytes* lockBytes = nullptr);
    /// The manager that works on the document, else that of its storage name. Only a new one takes the lock bytes.
    explicit StorageManagerLease(QORDocument& document, QORILockBytes* lockBytes = nullptr);
    ~StorageManagerLease() { End(); }

    StorageManagerLease(const StorageManagerLease&) = delete;
    StorageManagerLease& operator=(const StorageManagerLease&) = delete;

    /// False for an empty path or storage name.
    explicit operator bool() const { return m_manager != nullptr; }
    QORStorageManager* operator->() const { return m_manager; }
    QORStorageManager& operator*() const { return *m_manager; }
    bool IsNew() const { return m_isNew; }
    void End();

private:
    QORStorageManager* m_manager;
    bool m_isNew;
};

}  // namespace varnholt
