#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXDocumentExt.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/platform/errors/QORMsgCatalog.h"
#include "varnholt/platform/vault/QORHovLocalFileLocker.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

using SD = QORTyxStreamDescriptorObjectImpl;

namespace {

[[nodiscard]] HRESULT Refuse(const SD& descriptor, HRESULT code, const char* operation)
{
    return descriptor.LogError(code, operation, "ERR_TYX_SD_004", QORErrorType::Error);
}

bool IsLocalFile(const QORHovUrl& url)
{
    return url.IsSet() && QORHovUrlAndStreamManager::SupportFileAccess(url) == S_OK;
}

[[nodiscard]] HRESULT GetOwnerId(const SD& descriptor, const char* operation, QORUnicodeString& owner)
{
    QORUuid physicalId = QORUuid::Null();
    const HRESULT result =
        QORTyxNonZYREXStreamDescriptorServices::GetSerializedPhysicalId(descriptor.GetComponentId(), physicalId);
    owner = physicalId.ToString();
    return FAILED(result) ? Refuse(descriptor, result, operation) : result;
}

}  // namespace

bool SD::GetExtendedKind(ExtendedKind& kind) const
{
    const bool isSet = m_privateData && m_privateData->extendedSet && IsExtended();
    kind = isSet ? m_privateData->extendedKind : ExtendedKind::LockedCopy;
    return isSet;
}

void SD::SetExtendedKind(ExtendedKind kind, bool markModified)
{
    if (!IsExtended())
        return;

    QORTyxStreamDescriptorTmpData& data = GetPrivateData();
    if (data.extendedSet && data.extendedKind != kind) {
        SetFlag(LockAtStream, kind == ExtendedKind::LockedCopy);
        SetFlag(UnlockAtStream, kind == ExtendedKind::Reference);
    }
    if (!data.extendedSet || data.extendedKind != kind)
        SetFlag(RelockAtStream, false);
    data.extendedSet = true;
    data.extendedKind = kind;
    if (markModified)
        MarkSDAsModifiedSinceLastStreamOperation(false);
}

HRESULT SD::SetExtendedInfo(bool set, ExtendedKind kind)
{
    if (!IsExtended())
        return E_INVALIDARG;
    if (m_privateData && m_privateData->extendedSet == set && m_privateData->extendedKind == kind)
        return S_FALSE;
    SetFlag(RelockAtStream, false);
    if (!m_privateData && !set)
        return S_FALSE;
    if (set && !HasFlag(NewUrlPending))
        QOR_RETURN_IF_FAILED(OpenWorkingConnection());

    QORTyxStreamDescriptorTmpData& data = GetPrivateData();
    data.extendedSet = set;
    data.extendedKind = kind;
    const bool locked = set && kind == ExtendedKind::LockedCopy;
    SetFlag(LockAtStream, locked);
    SetFlag(UnlockAtStream, !locked);
    MarkSDAsModifiedSinceLastStreamOperation(false);
    return S_OK;
}

/// A large file is only linked into the session. It needs content of its own before it can become a local storage.
HRESULT SD::OpenWorkingConnection()
{
    if (!m_document || QORTyxPrivatePersistServices::IsNonZYREXDocument(m_document.Get()) != S_OK)
        return S_FALSE;
    const QORRef<QORTyxNonZYREXDocumentExt> pNonDUVDocExt = QORTyxNonZYREXDocumentExt::Get(m_document.Get());
    QOR_ASSERT(pNonDUVDocExt);
    if (!m_connection)
        return S_FALSE;

    QORHovUrl url;
    QOR_RETURN_IF_FAILED(m_connection->GetUrl(url));
    const HRESULT result =
        pNonDUVDocExt->OpenLargeFileWorkingConnection(GetPersistencyType(), url, "Set LocalStorage on stream");
    if (result != S_OK)
        return result;
    const QORHovURLConnection* const working = GetURLConnectionHolder(true)->GetConnection();
    return working ? SetCurrentSDStreamAccess(*working) : E_FAIL;
}

HRESULT SD::CreateLocalStorage(const QORHovUrl& url, ExtendedKind behavior, QORILockBytes2& lockBytes) const
{
    constexpr const char* kOperation = "SD_CREATE_LR";
    const bool owned = QORTyxVariables::SetLocalStorageOwner();
    QORUnicodeString owner;
    if (owned)
        QOR_RETURN_IF_FAILED(GetOwnerId(*this, kOperation, owner));
    const HRESULT result =
        QORHovFileDescriptionServices::CreateFileDescription(url, behavior, lockBytes, owned ? &owner : nullptr);
    return FAILED(result) ? Refuse(*this, result, kOperation) : result;
}

HRESULT SD::LockLocalFile(std::uint8_t& request, const QORHovUrl& toLock, const QORHovUrl& toUnlock,
                          const QORUuid* context) const
{
    if (!(request & (Lock | Unlock)))
        return S_OK;
    QORUnicodeString owner;
    QOR_RETURN_IF_FAILED(GetOwnerId(*this, "SD_ULOCK_LR", owner));

    HRESULT result = S_OK;
    if (request & Unlock) {
        result = UnlockFile(toUnlock, owner, context);
        if (result == S_OK)
            request |= Unlocked;
    }
    if (FAILED(result) || !(request & Lock))
        return result;

    if (!IsLocalFile(toLock))
        result = E_UNEXPECTED;
    else if (context)
        result = QORHovLocalFileLocker::LockLocalFile(toLock, owner, *context);
    else
        result = QORHovLocalFileLocker::LockLocalFileToContexts(toLock, owner);
    if (FAILED(result))
        return Refuse(*this, result, "SD_LOCK_LR");
    request |= Locked;
    return result;
}

HRESULT SD::UnlockFile(const QORHovUrl& url, const QORUnicodeString& owner, const QORUuid* context) const
{
    constexpr const char* kOperation = "SD_UNLOCK_LR";
    if (!IsLocalFile(url) || !context)
        return Refuse(*this, E_UNEXPECTED, kOperation);

    QORRef<QORError> error;
    const HRESULT result = QORHovLocalFileLocker::UnlockLocalFile(url, owner, *context, error);
    if (error) {
        // Told as a warning; the unlock's own result is the answer.
        static_cast<void>(LogError(result, kOperation, "ERR_TYX_SD_014", QORErrorType::Warning,
                                   QORMsgCatalog::BuildMessage(error->GetMsgCatalog(), error->GetMsgId())));
    }
    return result;
}

bool SD::ManagesLocalFileLocks() const
{
    return m_privateData && IsExtended() && QORTyxVariables::ManageLocalStorageLock();
}

void SD::NoteLocksToChange()
{
    if (!ManagesLocalFileLocks())
        return;
    ExtendedKind kind{};
    if (!HasFlag(LockAtStream) && GetExtendedKind(kind) && kind == ExtendedKind::LockedCopy
        && m_privateData->lockedFile.IsSet())
        SetFlag(RelockAtStream);

    SetFlag(LockAtLocalSave, HasFlag(LockAtStream));
    SetFlag(UnlockAtLocalSave, HasFlag(UnlockAtStream));
    SetFlag(RelockAtLocalSave, HasFlag(RelockAtStream));
}

HRESULT SD::NoteLockOfDuplicate(const QORHovUrl& copy)
{
    ExtendedKind kind{};
    if (!ManagesLocalFileLocks() || !GetExtendedKind(kind) || kind != ExtendedKind::LockedCopy || HasFlag(LockAtStream))
        return S_OK;

    SetFlag(LockAfterDuplicate);
    QORHovUrl pointed;
    if (const HRESULT result = QORHovFileDescriptionServices::GetPointedUrl(copy, pointed); FAILED(result))
        return LogError(result, "SD_LOCK_LR", "ERR_TYX_SD_004", QORErrorType::Critical);
    if (IsLocalFile(pointed))
        m_privateData->fileToLockAtNextStream = m_privateData->fileToLockAtNextLocalSave = pointed;
    return S_OK;
}

void SD::UpdateLocksAfterSave()
{
    if (!ManagesLocalFileLocks())
        return;

    QORTyxStreamDescriptorTmpData& data = *m_privateData;
    std::uint8_t request = 0;
    if (HasFlag(LockAtStream | RelockAtStream | LockAfterDuplicate) && data.fileToLockAtNextStream.IsSet())
        request |= Lock;
    if (HasFlag(UnlockAtStream | RelockAtStream) && data.lockedFile.IsSet())
        request |= Unlock;

    constexpr QORUuid kContext = QORUuid::Null();
    const bool done = SUCCEEDED(LockLocalFile(request, data.fileToLockAtNextStream, data.lockedFile, &kContext));
    if (request & Locked)
        data.lockedFile = data.fileToLockAtNextStream;
    else if ((request & Unlocked) || (done && (request & Unlock)))
        data.lockedFile = {};
}

void SD::UpdateLocksAfterLocalSave()
{
    if (!ManagesLocalFileLocks() || !HasFlag(LockAtLocalSave | RelockAtLocalSave)
        || !m_privateData->fileToLockAtNextLocalSave.IsSet())
        return;
    std::uint8_t request = Lock;
    // A lock that cannot be taken is reported by the lock.
    static_cast<void>(LockLocalFile(request, m_privateData->fileToLockAtNextLocalSave, {}, nullptr));
}
