/*
 * Creates, finds and reads the containers in which applications keep their data inside a document.
 * Creation and lookup start from the document's compound container and compare user identifiers or
 * late types. Reading goes from the container to its document, then to the stored file, the
 * container's storage and finally a stream named after the container's identifier. The stream's
 * content ends up in an area that the caller owns, and outputs are emptied early so that a failure
 * leaves nothing stale in them.
 */
#include "varnholt/document/containers/ApplicativeContainers.h"

#include "varnholt/base/support/QORStreamArea.h"
#include "varnholt/document/containers/QORICompoundContainer.h"
#include "varnholt/document/containers/QORIFactoryOfContainers.h"
#include "varnholt/document/containers/QORIPersistStorage.h"
#include "varnholt/document/containers/QORIUserId.h"
#include "varnholt/document/containers/QORIUuid.h"
#include "varnholt/document/containers/QORTyxInfraServices.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/object/DocumentUndo.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace {

constexpr std::string_view kApplicativeSuperType = "QORFeatCont";

// Members that do not answer QORIUserId are passed over, and the first match wins.
QORBaseUnknown_var FindMemberByUserId(const QORIContainer_var& compound, const QORUnicodeString& userId)
{
    for (const QORBaseUnknown_var& member : QORTyxBaseListMembers(compound.Get(), QORIContainer::ClassName())) {
        if (const QORIUserId_var named = member; named && named->GetUserId() == userId)
            return member;
    }
    return nullptr;
}

[[nodiscard]] HRESULT OpenContainerStream(QORStorage& storage, QORBaseUnknown* container, QORStreamPtr& stream)
{
    // The current name is tried first, so a container that has streams under both names is read
    // from the current one. When both fail, the caller sees the error of the second attempt.
    if (SUCCEEDED(storage.OpenStream(GetStreamName(container, QORContainerStreamVersion::Current), STGM_READ, stream)))
        return S_OK;
    return storage.OpenStream(GetStreamName(container, QORContainerStreamVersion::Older), STGM_READ, stream);
}

// Leaves the area untouched unless the whole stream was read. An empty stream is a success without
// an area, so callers must test the area as well as the result.
[[nodiscard]] HRESULT ReadWholeStream(QORStream& stream, QORStreamArea*& area)
{
    const std::uint64_t size = stream.GetSize();
    if (size == 0)
        return S_OK;
    // The area's length has 32 bits: a stream of 4294967296 bytes would be cut to length 0 by the
    // cast below.
    if (size > std::numeric_limits<std::uint32_t>::max())
        return E_FAIL;

    // The size comes from the file, so a failed allocation is answered with an error instead of an
    // exception.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[size]);
    if (!buffer)
        return E_FAIL;
    std::size_t read = 0;
    QOR_RETURN_IF_FAILED(stream.Read(buffer.get(), size, &read));
    if (read != size)
        return E_FAIL;
    area = new QORStreamArea;
    // The buffer passes to the area only after a complete read; until then each early return frees
    // it.
    area->Put(buffer.release());
    area->length(static_cast<std::uint32_t>(size));
    return S_OK;
}

}  // namespace

HRESULT QORCreateApplicativeContainer(void** container, QORDocument* document, const char* lateType, const IID& iid,
                                      const char* superType, const QORUnicodeString& userId)
{
    // Emptied here because the super type check can return before the second function is reached.
    if (container)
        *container = nullptr;
    if (superType && *superType && superType != kApplicativeSuperType)
        return E_FAIL;

    // S_FALSE means that the container was there already. A new container and a plain failure are
    // passed on as they are.
    const HRESULT result = QORCreateContainerForApplicativeData(container, document, lateType, iid, superType, userId);
    if (result != S_FALSE)
        return result;
    // The search added a reference for the caller, who now gets an error instead. It is dropped
    // here and the output emptied, or the container would be kept alive by nobody's reference.
    static_cast<QORBaseUnknown*>(std::exchange(*container, nullptr))->Release();
    return E_FAIL;
}

HRESULT QORCreateContainerForApplicativeData(void** container, QORDocument* document, const char* lateType,
                                             const IID& iid, const char* superType, const QORUnicodeString& userId)
{
    QOR_ASSERT_TEXT(container, "oApplicativeContainer");
    *container = nullptr;
    const QORIContainer_var compound = document ? document->GetCompoundContainer() : nullptr;
    if (!compound)
        return E_FAIL;

    // With an empty user identifier and the late type "Abc", this looks for a member whose user
    // identifier is "Abc". A member that lacks the requested interface gives E_FAIL, and no second
    // container is made beside it.
    if (const QORBaseUnknown_var existing = FindMemberByUserId(compound, userId.IsEmpty() ? lateType : userId))
        return SUCCEEDED(existing->QueryInterface(iid, container)) ? S_FALSE : E_FAIL;

    const QORIFactoryOfContainers_var factory = compound;
    // The factory takes an interface by name, so the identifier is translated first. The handle
    // then already holds the requested interface and can be detached into the untyped output.
    QORBaseUnknown_var created =
        factory ? factory->CreateContainer(lateType, QueryDicoIIDNameByIID(iid), superType) : nullptr;
    if (!created)
        return E_FAIL;
    if (const QORIUserId_var named = created; named && !userId.IsEmpty())
        named->SetUserId(userId);
    *container = created.Detach();
    return S_OK;
}

HRESULT QORTyxPerformAfterContainerCreation(QORBaseUnknown* container)
{
    if (!container)
        return E_FAIL;
    // While the session's undo runs, the step goes through the undo engine and the document is not
    // looked up. Otherwise the container must belong to a document.
    if (varnholt::IsSessionUndoRunning())
        return varnholt::RunModelerInitStep(container, varnholt::DocumentUndoWarning::PerformAfterContainerCreation);

    QORDocument* document = nullptr;
    // Always S_OK: a container in no document gives none.
    static_cast<void>(QORTyxInfraServices::RetrieveDocFromContainer(container, document));
    return document ? document->AddTransactionsOnNewContainers(container) : E_FAIL;
}

HRESULT QORGetApplicativeContainer(void** container, QORDocument* document, const IID& iid,
                                   const QORUnicodeString& userId)
{
    if (!container)
        return E_INVALIDARG;
    *container = nullptr;
    const QORICompoundContainer_var compound = document ? document->GetCompoundContainer() : nullptr;
    // The user identifier is used as it is: an empty one does not fall back to a late type, as it
    // does on creation.
    const QORBaseUnknown_var member = compound ? compound->GetContainerByUserId(userId) : nullptr;
    return member ? member->GetImpl()->QueryInterface(iid, container) : E_FAIL;
}

HRESULT QORGetApplicativeContainerByType(QORRef<QORBaseUnknown>& container, QORDocument* document,
                                         const QORUnicodeString& lateType, bool directOnly)
{
    if (container || !document || lateType.IsEmpty())
        return E_INVALIDARG;

    const QORSubContainers depth = directOnly ? QORSubContainers::Direct : QORSubContainers::Descendants;
    QORRef<QORBaseUnknown> found;
    for (const auto& candidate : QORWTyxContainer().BindToCompoundContainer(document).GetSubContainers(depth)) {
        if (candidate.GetLateType() != lateType)
            continue;
        // The search goes on after the first match to prove that it is the only one. A second
        // match returns before the output is assigned, so the caller's handle stays empty.
        if (found)
            return E_UNEXPECTED;
        found = candidate.GetImpl();
    }
    container = found;
    return found ? S_OK : E_FAIL;
}

HRESULT QORTyxCheckIfApplicativeContainerExistsAndIsLoaded(QORDocument* document, const QORUnicodeString& userId,
                                                           unsigned char& exists, unsigned char& loaded)
{
    // A document without a compound container, or without such a member, is not an error: the
    // result is S_OK with both outputs 0.
    exists = loaded = 0;
    const QORIContainer_var compound = document ? document->GetCompoundContainer() : nullptr;
    if (!compound)
        return S_OK;

    for (const QORBaseUnknown_var& member : compound->ListMembers(QORIContainer::ClassName())) {
        const QORIUserId_var named = member;
        QOR_ASSERT_TEXT(named, "!!spUserIdOnCont");
        if (named->GetUserId() != userId)
            continue;
        const QORIPersistStorage_var persistent = member;
        QOR_ASSERT_TEXT(persistent, "!!spPersist");
        exists = 1;
        // IsLoaded answers S_FALSE for data that is not in memory, which SUCCEEDED would accept,
        // so the comparison is with S_OK itself. Such a container gives exists 1 and loaded 0.
        loaded = persistent->IsLoaded() == S_OK ? 1 : 0;
        break;
    }
    return S_OK;
}

QORUnicodeString GetStreamName(QORBaseUnknown* container, QORContainerStreamVersion version)
{
    const bool current = version == QORContainerStreamVersion::Current;
    QOR_ASSERT_TEXT(current || version == QORContainerStreamVersion::Older, "Version >= 0 && Version <= 1");
    const QORUuid* uuid = QORIUuid_var(container)->GetUuid();
    QOR_ASSERT_TEXT(uuid, "pUuid");
    // Both versions use the same identifier and differ only in the prefix. These names locate
    // streams in existing files, so changing either prefix makes those streams unreachable.
    return (current ? "Cont_" : "ContainerStream,") + BuildNameFromUuid(*uuid);
}

HRESULT GetStreamFromContainer(QORBaseUnknown* container, QORStreamArea*& area)
{
    area = nullptr;
    if (!container)
        return E_FAIL;
    QORDocument* document = nullptr;
    // Always S_OK: a container in no document gives none.
    static_cast<void>(QORTyxInfraServices::RetrieveDocFromContainer(container, document));
    if (!document)
        return E_FAIL;

    // After a save under a new name only the connection leads to the present file; the former one may be gone.
    const QORRef<QORILockBytes> lockBytes = QORTyxPrivatePersistServices::GetStoredLockBytes(*document);
    // The order of these locals matters: they are destroyed in reverse, so the storage is closed
    // first, then the lease ends, and the lock bytes go last.
    const varnholt::StorageManagerLease manager(*document, lockBytes.Get());
    QORStorage* storage = manager ? manager->ProvideContainerStorage(container, STGM_READ) : nullptr;
    if (!storage)
        return E_FAIL;
    // On the way out: a failure to close is logged.
    const varnholt::ScopeExit close([&] { static_cast<void>(manager->CloseAStorage(storage)); });

    const HRESULT result = QORTyxReadContainerStream(storage, container, area);
    // The reader reports an empty stream as S_OK without an area; here that becomes E_FAIL, so
    // success guarantees an area.
    return area ? result : E_FAIL;
}

HRESULT QORTyxReadContainerStream(QORStorage* storage, QORBaseUnknown* container, QORStreamArea*& area)
{
    area = nullptr;
    if (!storage || !container)
        return E_FAIL;

    QORStreamPtr stream;
    // STG_E_INVALIDFLAG is treated like an empty stream: S_OK and no area. Other errors reach the
    // caller unchanged.
    if (const HRESULT opened = OpenContainerStream(*storage, container, stream); FAILED(opened))
        return opened == STG_E_INVALIDFLAG ? S_OK : opened;
    return ReadWholeStream(*stream, area);
}
