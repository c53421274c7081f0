/*
 * Keeps the locks on local files in a table of this process, without placing a lock on the files
 * themselves. Each entry belongs to one physical id, which may hold it for several contexts, for
 * any context, or both. Locking and unlocking first turn the address into the real path that
 * serves as key, and an entry goes when its last hold is released.
 */
#include "varnholt/platform/vault/QORHovLocalFileLocker.h"

#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/storage/StorageTypes.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/vault/VaultFiles.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

struct Lock {
    QORUnicodeString physicalId;
    // A single hold that an unlock from whichever context gives up.
    bool inAnyContext = false;
    std::unordered_set<QORUuid> contexts;
};

/// By the absolute path of the file, so that two addresses of one file meet.
std::unordered_map<QORUnicodeString, Lock>& Locks()
{
    static auto* const locks =
        varnholt::NeverFreed<std::unordered_map<QORUnicodeString, Lock>>();  // a session may end during exit
    return *locks;
}

[[nodiscard]] HRESULT GetKey(const QORHovUrl& url, QORUnicodeString& key)
{
    std::string path;
    QOR_RETURN_IF_FAILED(varnholt::vault::GetFileOf(url, path));
    return QORGetRealPath(path, key);
}

[[nodiscard]] HRESULT Acquire(const QORHovUrl& url, const QORUnicodeString& physicalId, const QORUuid* context)
{
    QORUnicodeString key;
    QOR_RETURN_IF_FAILED(GetKey(url, key));
    // An existing entry keeps its own id, so the comparison below detects another holder; a new
    // entry always passes it.
    Lock& lock = Locks().try_emplace(key, Lock{physicalId}).first->second;
    if (lock.physicalId != physicalId)
        return STG_E_LOCKVIOLATION;
    // Holds are not counted: a context that locks twice is released by one unlock.
    if (context)
        lock.contexts.insert(*context);
    else
        lock.inAnyContext = true;
    return S_OK;
}

[[nodiscard]] HRESULT Release(const QORHovUrl& url, const QORUnicodeString& physicalId, const QORUuid& context)
{
    QORUnicodeString key;
    QOR_RETURN_IF_FAILED(GetKey(url, key));
    const auto found = Locks().find(key);
    if (found == Locks().end())
        return S_FALSE;
    Lock& lock = found->second;
    if (lock.physicalId != physicalId)
        return STG_E_LOCKVIOLATION;
    // If context A and any context hold the file, an unlock from B erases nothing but ends the
    // hold for any context, and A keeps the entry.
    if (lock.contexts.erase(context) == 0 && !lock.inAnyContext)
        return S_FALSE;

    lock.inAnyContext = false;
    // An entry left without holds would still turn away other ids.
    if (lock.contexts.empty())
        Locks().erase(found);
    return S_OK;
}

}  // namespace

HRESULT QORHovLocalFileLocker::LockLocalFile(const QORHovUrl& url, const QORUnicodeString& physicalId,
                                             const QORUuid& context)
{
    return Acquire(url, physicalId, &context);
}

HRESULT QORHovLocalFileLocker::LockLocalFileToContexts(const QORHovUrl& url, const QORUnicodeString& physicalId)
{
    return Acquire(url, physicalId, nullptr);
}

HRESULT QORHovLocalFileLocker::UnlockLocalFile(const QORHovUrl& url, const QORUnicodeString& physicalId,
                                               const QORUuid& context, QORRef<QORError>& error)
{
    error.Reset();
    const HRESULT result = Release(url, physicalId, context);
    // S_FALSE also yields an error object although it is a success code, so `FAILED` alone does
    // not tell whether `error` is set.
    if (result != S_OK) {
        error = QORMakeRef<QORError>(result == STG_E_LOCKVIOLATION ? "LockedByAnother" : "NotLocked", "QORHovErrors");
        error->SetReturnCode(result);
    }
    return result;
}

void ReleaseLocalStorageLocker(const void*)
{
    // Drops every lock, whichever id or context holds it.
    Locks().clear();
}
