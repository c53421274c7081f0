/*
 * Keeps the open storages of one document file together: the root, the document storage inside it,
 * and further storages registered by name. Managers sit in a process-wide map from access key to
 * manager; each holder owns one share, and Remove deletes the manager with the last. A root is
 * opened through OpenRootStorage, which first closes whatever the manager still holds, so pointers
 * handed out earlier end there. The document storage is opened from the root, which therefore has
 * to be open first. Closing everything goes from the registered storages to the document storage
 * and then the root.
 */
#include "varnholt/storage/managers/QORTyxStorageManager.h"

#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/managers/StorageReports.h"

#include <algorithm>
#include <utility>

using namespace varnholt;

namespace {

std::unordered_map<QORUnicodeString, QORTyxStorageManager*>& Registry()
{
    // Never destroyed: a session may end while statics are torn down.
    static auto* const registry = varnholt::NeverFreed<std::unordered_map<QORUnicodeString, QORTyxStorageManager*>>();
    return *registry;
}

struct OpenFailure {
    HRESULT code;
    SaveLoadMessage message;
};

// The first row with the result's code gives the message, and a code without a row records no
// save/load error. Four rows share the id 1, so there the key makes the difference: a lock
// violation gives ERR_TYX_0053, while a corrupt file and an invalid header both give ERR_TYX_0054.
constexpr OpenFailure kOpenFailures[] = {
    {STG_E_ACCESSDENIED, {5, "ERR_TYX_0005"}},
    {STG_E_INVALIDNAME, {6, "ERR_TYX_0006"}},
    {STG_E_MEDIUMFULL, kMediumFull},
    {STG_E_SHAREVIOLATION, {1, "ERR_TYX_0052"}},
    {STG_E_LOCKVIOLATION, {1, "ERR_TYX_0053"}},
    {STG_E_DOCFILECORRUPT, {1, "ERR_TYX_0054"}},
    {STG_E_INVALIDHEADER, {1, "ERR_TYX_0054"}},
};

}  // namespace

QORTyxStorageManager::QORTyxStorageManager(QORUnicodeString accessKey, QORUnicodeString path, QORILockBytes* lockBytes,
                                           QORIDocId* docId, QORTyxRootStgContext context)
    : m_path(std::move(path))
    , m_accessKey(std::move(accessKey))
    , m_docId(docId)
    , m_lockBytes(lockBytes)
    , m_context(context)
{
}

QORTyxStorageManager::~QORTyxStorageManager()
{
    static_cast<void>(CloseAllStorages(false));  // in a destructor: a failure is logged, and nobody waits
}

QORTyxStorageManager* QORTyxStorageManager::CreateTyxStorageManager(const QORUnicodeString& accessKey,
                                                                    const QORUnicodeString& path,
                                                                    QORILockBytes* lockBytes, QORIDocId* docId,
                                                                    QORTyxRootStgContext context)
{
    QOR_ASSERT(!accessKey.IsEmpty());
    QOR_ASSERT(path.IsEmpty() ? lockBytes != nullptr : !lockBytes && !docId);
    // Assigning over a taken key would drop the earlier manager from the map, and its last Remove
    // would then erase the newer manager's entry.
    QOR_ASSERT(!Registry().contains(accessKey));
    auto* const manager = new QORTyxStorageManager(accessKey, path, lockBytes, docId, context);
    try {
        return Registry()[accessKey] = manager;
    } catch (...) {
        delete manager;  // a registry that cannot grow would lose it
        throw;
    }
}

QORTyxStorageManager* QORTyxStorageManager::CreateTyxStorageManager(const QORUnicodeString& accessKey,
                                                                    const QORUnicodeString& path,
                                                                    QORTyxRootStgContext context)
{
    return CreateTyxStorageManager(accessKey, path, nullptr, nullptr, context);
}

QORTyxStorageManager* QORTyxStorageManager::CreateTyxStorageManager(const QORUnicodeString& accessKey,
                                                                    QORILockBytes* lockBytes, QORIDocId* docId,
                                                                    QORTyxRootStgContext context)
{
    return CreateTyxStorageManager(accessKey, {}, lockBytes, docId, context);
}

HRESULT QORTyxStorageManager::RetrieveTyxStorageManager(const QORUnicodeString& accessKey,
                                                        QORTyxStorageManager*& manager, QORTyxRootStgContext context)
{
    QOR_ASSERT(!accessKey.IsEmpty());
    const auto found = Registry().find(accessKey);
    manager = found == Registry().end() ? nullptr : found->second;
    if (!manager)
        return E_FAIL;

    // The share counts before the contexts are compared, and a mismatch is only logged, so each
    // S_OK from here needs its own Remove. Unspecified on either side matches any context.
    ++manager->m_shares;
    constexpr auto kAny = QORTyxRootStgContext::Unspecified;
    if (context != kAny && manager->m_context != kAny && context != manager->m_context)
        QORSysLogAbend("Retrieved QORTyxStorageManager does not fullfil the correct context");
    return S_OK;
}

// The creator holds the first share. After one creation and one retrieval the count is 2: the
// first Remove only brings it to 1, the second brings it to 0 and deletes the manager. No caller
// may touch the manager after giving up its share.
HRESULT QORTyxStorageManager::Remove()
{
    if (--m_shares == 0) {
        // A manager that ForgetTheManagersLeft let go has no entry any more, and a new one may
        // stand under the same key by now; erasing by key would take that one out.
        if (m_registered) {
            const bool wasRegistered = Registry().erase(m_accessKey) == 1;
            QOR_ASSERT(wasRegistered);
        }
        delete this;
    }
    return S_OK;
}

std::size_t QORTyxStorageManager::ForgetTheManagersLeft()
{
    std::unordered_map<QORUnicodeString, QORTyxStorageManager*>& registry = Registry();
    for (const auto& [key, manager] : registry)
        manager->m_registered = false;
    const std::size_t left = registry.size();
    registry.clear();
    return left;
}

HRESULT QORTyxStorageManager::OpenRootStorage(QORStorageMode mode, QORRootOpenMode openMode, QORStorage*& root,
                                              QORTyxOnRootStorageError onError)
{
    root = nullptr;
    // The opening below writes to m_root, so a root that is still open is closed before. A failed
    // close prevents the opening and is reported like a failed one; with no root open the close
    // gives S_OK.
    HRESULT result = CloseAllStorages(false);
    if (SUCCEEDED(result)) {
        result = m_lockBytes ? QORStorage::OpenRootStg(m_lockBytes.Get(), mode, m_root, openMode)
                             : QORStorage::OpenRootStg(m_path, mode, m_root, openMode);
        if (SUCCEEDED(result)) {
            // Counts successful openings only: GetRootOpening gives 1 during the first, 0 once
            // that is closed, and 2 during the next.
            ++m_rootOpenings;
            root = m_root;
            return result;
        }
        TraceUnopenableRoot(result);
    }
    static_cast<void>(CloseAllStorages(true));  // on the way out of a failure, whose result is the answer
    if (onError != QORTyxOnRootStorageError::Silent)
        ReportUnopenableRoot(result, onError);
    return result;
}

void QORTyxStorageManager::TraceUnopenableRoot(HRESULT result) const
{
    if (!QORFepXmlTraces::IsActive())
        return;
    TraceStorage("TyxStorageManager", trace::kError, trace::kLibraryTag, "OpenRootStg FAILS with RC ", result,
                 " message: ", GetNameForMessages());
    if (result == STG_E_INVALIDHEADER)
        TraceStorage("TyxStorageManager", trace::kError, trace::kDeprecatedTag,
                     "specific STG_E_INVALIDHEADER returned");
}

void QORTyxStorageManager::ReportUnopenableRoot(HRESULT result, QORTyxOnRootStorageError onError) const
{
    const QORUnicodeString name = GetNameForMessages();
    // The notification and the abort come before the early returns below, so a save that hits a
    // sharing violation aborts the transfer even outside the development stage, where no save/load
    // error is recorded for it.
    NotifyStorageProblem(StorageProblem::UnopenableRoot, name, result);
    if (onError == QORTyxOnRootStorageError::ReportAndAbort)
        AbortTransfer();

    if (result == STG_E_SHAREVIOLATION && !QORDevelopmentStage())
        return;
    // A file of another kind is not damaged: it is just no document file.
    if (result == STG_E_INVALIDHEADER && (m_path.IsEmpty() || QORIsStorageFile(m_path) != S_OK))
        return;
    if (const auto* failure = std::ranges::find(kOpenFailures, result, &OpenFailure::code);
        failure != std::end(kOpenFailures))
        RecordSaveLoadError(failure->message, {name}, result);
}

// A manager over a path is named by the path alone. Over lock bytes the document's display name is
// used, or else the access key, with the plugged target in front: target "B" and name "A" give "B
// (A)", while an equal or empty target gives just "A".
QORUnicodeString QORTyxStorageManager::GetNameForMessages() const
{
    if (!m_path.IsEmpty())
        return m_path;
    QORRef<QORIDocEnvironment> environment;
    QORUnicodeString name;
    if (!m_docId || FAILED(m_docId->GetDocEnvironment(&environment.Out())) || !environment
        || FAILED(environment->GetDocDisplayName(m_docId.Get(), name)))
        name = m_accessKey;
    // Lock bytes have a name of their own, which tells the user nothing: the file that they write names them.
    return m_targetName.IsEmpty() || m_targetName == name ? name : m_targetName + " (" + name + ")";
}

// A root that is open already is handed out whatever it was opened for, and m_rootState stays as
// it is, so a root opened for saving can still be had from GetRootStorageForSave.
HRESULT QORTyxStorageManager::OpenRootStorageForRead(QORStorage*& root, QORTyxOnRootStorageError onError)
{
    root = m_root;
    if (root)
        return S_OK;
    QOR_RETURN_IF_FAILED(OpenRootStorage(STGM_READ, QORSTGM_DEFAULT, root, onError));
    m_rootState = RootState::Read;
    return S_OK;
}

HRESULT QORTyxStorageManager::OpenRootStorageForSave(QORStorage*& root, QORStorageMode mode)
{
    return OpenRootStorageForSavePriv(root, mode, QORSTGM_DEFAULT);
}

HRESULT QORTyxStorageManager::OpenRootStorageForSaveAs(QORStorage*& root, QORStorageMode mode)
{
    return OpenRootStorageForSavePriv(root, mode, QORSTGM_FULLSAVE);
}

HRESULT QORTyxStorageManager::OpenRootStorageForSaveWithDirectAccess(QORStorage*& root, QORStorageMode mode)
{
    return OpenRootStorageForSavePriv(root, mode, QORSTGM_DIRECTWRITE);
}

HRESULT QORTyxStorageManager::OpenRootStorageForSavePriv(QORStorage*& root, QORStorageMode mode,
                                                         QORRootOpenMode openMode)
{
    QOR_ASSERT(!m_root);
    QOR_ASSERT(!m_lockBytes || QORILockBytes2_var(m_lockBytes));
    const auto writeMode = static_cast<QORStorageMode>(mode | STGM_READWRITE);
    QOR_RETURN_IF_FAILED(OpenRootStorage(writeMode, openMode, root, QORTyxOnRootStorageError::ReportAndAbort));
    m_rootState = openMode == QORSTGM_FULLSAVE ? RootState::SaveAs : RootState::Save;
    return S_OK;
}

HRESULT QORTyxStorageManager::GetRootStorageForSave(QORStorage*& root)
{
    root = m_rootState == RootState::Save || m_rootState == RootState::SaveAs ? m_root : nullptr;
    return root ? S_OK : E_FAIL;
}

// Shares the open document storage if its mode is the wanted one or read-write. Open for
// read-write and asked for reading, it is shared and the count goes from 1 to 2. Open for reading
// and asked for read-write, it is closed and reopened with a count of 1, and pointers handed out
// before must not be used any more.
HRESULT QORTyxStorageManager::RetrieveZYREX1Storage(QORStorageMode mode, QORStorage*& storage)
{
    storage = nullptr;
    OpenedStorage& opened = m_documentStorage;
    // The entry is emptied before the close, so that a close that fails leaves no pointer to the
    // old storage behind.
    if (opened.storage && opened.mode != mode && opened.mode != STGM_READWRITE)
        QOR_RETURN_IF_FAILED(LogIfFailed("Close", std::exchange(opened, {}).storage->Close()));

    if (!opened.storage) {
        if (!m_root)
            return E_FAIL;
        QOR_RETURN_IF_FAILED(m_root->OpenStorage(kDocumentStorageName, mode, opened.storage));
        opened.mode = mode;
    }
    ++opened.openings;
    storage = opened.storage;
    return S_OK;
}

HRESULT QORTyxStorageManager::CommitZYREX1Storage()
{
    return m_documentStorage.storage ? LogIfFailed("Commit", m_documentStorage.storage->Commit()) : S_OK;
}

HRESULT QORTyxStorageManager::CommitRootStorage()
{
    return m_root ? LogIfFailed("Commit", m_root->Commit()) : E_FAIL;
}

HRESULT QORTyxStorageManager::GetOpenedStorage(const QORUnicodeString& name, QORStorage*& storage)
{
    if (name == kDocumentStorageName)
        return RetrieveZYREX1Storage(STGM_READ, storage);

    storage = nullptr;
    const auto found = m_opened.find(name);
    if (found == m_opened.end())
        return E_FAIL;
    ++found->second.openings;
    storage = found->second.storage;
    return S_OK;
}

QORUnicodeString QORTyxStorageManager::GetStorageUuid(QORStorage& storage)
{
    STATSTG status;
    LogIfFailed("Stat", storage.Stat(&status, STATFLAG_DEFAULT));
    return status.TakeName();
}

HRESULT QORTyxStorageManager::RegisterStorageToManager(const QORUnicodeString& name, QORStorage* storage,
                                                       QORStorageMode mode)
{
    QOR_ASSERT(storage && !m_opened.contains(name));
    // The registration is itself the first opening, so whoever registers a storage owes one
    // CloseAStorage. m_opened and m_nameOfOpened have to hold the same storages, since closing by
    // pointer looks up the name first.
    const auto opened = m_opened.emplace(name, OpenedStorage{storage, 1, mode}).first;
    try {
        m_nameOfOpened.emplace(storage, name);
    } catch (...) {
        m_opened.erase(opened);  // the storage stays the caller's, filed nowhere
        throw;
    }
    return S_OK;
}

HRESULT QORTyxStorageManager::RegisterStorageToManager(QORStorage* storage, QORStorageMode mode)
{
    QOR_ASSERT(storage);
    return RegisterStorageToManager(GetStorageUuid(*storage), storage, mode);
}

HRESULT QORTyxStorageManager::IsStorageAlreadyOpened(const QORUnicodeString& name, QORStorageMode,
                                                     unsigned char& opened)
{
    opened = m_opened.contains(name) ? 1 : 0;
    return S_OK;
}

HRESULT QORTyxStorageManager::IsStorageAlreadyOpened(QORStorage* storage, QORStorageMode mode, unsigned char& opened)
{
    QOR_ASSERT(storage);
    return IsStorageAlreadyOpened(GetStorageUuid(*storage), mode, opened);
}

HRESULT QORTyxStorageManager::CloseAStorage(const QORUnicodeString& name)
{
    return name == kDocumentStorageName ? CloseDocumentStorage() : CloseRegisteredStorage(name);
}

HRESULT QORTyxStorageManager::CloseAStorage(QORStorage* storage)
{
    const auto found = m_nameOfOpened.find(storage);
    return found == m_nameOfOpened.end() ? S_OK : CloseRegisteredStorage(found->second);
}

HRESULT QORTyxStorageManager::CloseRegisteredStorage(const QORUnicodeString& name)
{
    const auto found = m_opened.find(name);
    if (found == m_opened.end())
        return E_FAIL;
    if (--found->second.openings > 0)
        return S_OK;

    QORStorage* storage = found->second.storage;
    m_opened.erase(found);
    // The name may be a reference into this very map, as it is when CloseAStorage gets a pointer,
    // so it must not be read after this erase.
    m_nameOfOpened.erase(storage);
    return LogIfFailed("Close", storage->Close());
}

// With the last opening, one opening of each registered storage that has the name of a storage
// inside this one ends too. That walk reads the document storage, so it has to come before the
// close. An inner storage that is not registered gives E_FAIL there, which is ignored.
HRESULT QORTyxStorageManager::CloseDocumentStorage()
{
    QOR_ASSERT(m_documentStorage.storage);
    if (--m_documentStorage.openings > 0)
        return S_OK;

    QORStorage* storage = std::exchange(m_documentStorage, {}).storage;
    STATSTG element;
    // Only the first call restarts the enumeration; restarting each time would begin again at the
    // first element.
    for (bool restart = true; storage->EnumElements(&element, restart) == S_OK; restart = false) {
        if (const QORUnicodeString name = element.TakeName(); element.type == STGTY_STORAGE)
            static_cast<void>(CloseRegisteredStorage(name));  // a failure is logged; the storage closes either way
    }
    return LogIfFailed("Close", storage->Close());
}

// Counts of openings are ignored, and abort reaches just the document storage and the root. Each
// member is emptied before its storages are closed, so a failure leaves no old pointer. The result
// is that of closing the root; failures before it are only logged, and the later closes still run.
HRESULT QORTyxStorageManager::CloseAllStorages(bool abort)
{
    for (const auto& [name, opened] : std::exchange(m_opened, {}))
        LogIfFailed("Close", opened.storage->Close());
    m_nameOfOpened.clear();
    if (QORStorage* storage = std::exchange(m_documentStorage, {}).storage)
        LogIfFailed("Close", storage->Close(abort));

    m_context = QORTyxRootStgContext::Unspecified;
    m_rootState = RootState::Closed;
    return m_root ? LogIfFailed("Close", std::exchange(m_root, nullptr)->Close(abort)) : S_OK;
}

std::optional<FileStamp> QORTyxStorageManager::GetRootFileStamp() const
{
    return m_root ? m_root->GetFileStamp() : std::nullopt;
}

const std::string* QORTyxStorageManager::GetRootFilePath() const
{
    return m_root ? m_root->GetFilePath() : nullptr;
}

void QORTyxStorageManager::PlugDocId(QORIDocId* id)
{
    m_docId = id;
}

void QORTyxStorageManager::GetStorageContext(QORComponentId& componentId, QORRef<QORILockBytes2>& lockBytes,
                                             QORRef<QORIDocId>& docId) const
{
    componentId = m_componentId;
    // Null when the manager stands over a path, or when its lock bytes do not offer the wider
    // interface.
    lockBytes = QORILockBytes2_var(m_lockBytes).Get();
    docId = m_docId;
}
