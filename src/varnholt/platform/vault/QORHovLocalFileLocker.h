#pragma once

#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/vault/QORHovUrl.h"

class QORError;
class QORUuid;

/// The table, kept in the process, of the local files that components have locked.
class QORHovLocalFileLocker {
public:
    /// Locks the file for the component of that physical id, in one context. STG_E_LOCKVIOLATION when another holds it.
    [[nodiscard]] static HRESULT LockLocalFile(const QORHovUrl& url, const QORUnicodeString& physicalId,
                                               const QORUuid& context);
    /// The same, in whichever context the component later unlocks it.
    [[nodiscard]] static HRESULT LockLocalFileToContexts(const QORHovUrl& url, const QORUnicodeString& physicalId);

    /// S_OK when it unlocked. Otherwise `error` says why not: S_FALSE when the component has no lock in that context,
    /// STG_E_LOCKVIOLATION when another holds the file.
    [[nodiscard]] static HRESULT UnlockLocalFile(const QORHovUrl& url, const QORUnicodeString& physicalId,
                                                 const QORUuid& context, QORRef<QORError>& error);
};

/// Drops every lock, at the end of the session whose module has that key.
void ReleaseLocalStorageLocker(const void* key);
