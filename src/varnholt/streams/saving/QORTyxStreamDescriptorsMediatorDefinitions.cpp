// What a mediator tells the repository of its streams, and what it takes back from it.

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/platform/cache/QORRuzExposedCacheServices.h"
#include "varnholt/platform/cache/QORRuzTarvIOTransactionsManager.h"
#include "varnholt/platform/components/QORPLMStreamDefinition.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/representations/QORTyxRepRefLoadingServices.h"
#include "varnholt/streams/representations/QORTyxRepRefSecondaryFormats.h"
#include "varnholt/streams/saving/QORPLMReidentifyDoc.h"

using Foreign = QORTyxNonZYREXStreamDescriptorServices;
using Mediator = QORTyxStreamDescriptorsMediator;
using Qualifiers = QORTyxStreamDescriptorQualifiers;
using SD = QORTyxStreamDescriptorObjectImpl;

namespace {

/// The type of a local storage is marked with its kind.
QORUnicodeString PublishedPersistencyType(const SD& descriptor)
{
    const QORUnicodeString& type = descriptor.GetPersistencyType();
    SD::ExtendedKind kind{};
    SD::ExtendedKind markedKind{};
    QORUnicodeString markedType;
    QORUnicodeString mark;
    // A descriptor without an extended kind keeps its plain type, and so does one whose type
    // already carries a mark, so a mark is not put on twice.
    const bool needsMark =
        descriptor.GetExtendedKind(kind) && !Foreign::IsALocalStorageType(type, markedKind, markedType);
    return needsMark && Foreign::SetAsLocalStorageType(type, kind, mark) ? mark : type;
}

/// Content that is not on its way to the repository must not take the place of what the index address names.
bool NeedsAddressOfItsOwn(QORPLMStreamingType type)
{
    return type == QORPLMStreamingType::Unload || type == QORPLMStreamingType::Cloning
           || type == QORPLMStreamingType::Other;
}

// Writes the descriptor if it has changed and in either case registers a definition of it, so the
// result lists unmodified streams too, under the address and stamp they already have. A failed
// write is registered as well; the returned HRESULT tells the caller.
[[nodiscard]] HRESULT StreamAndPublish(SD& descriptor, const QORPLMStreamingContext& context,
                                       QORPLMStreamingResult& published)
{
    QORHovUrl SDUrl;
    int stamp = 0;
    descriptor.GetIndexUrlAndStamp(SDUrl, stamp);
    int synchroStamp = descriptor.GetStoredSynchroStamp();

    HRESULT result = S_OK;
    if (!descriptor.IsUnmodified()) {
        // With index stamp 7 and session stamp 8, an unload replaces SDUrl by a new unique
        // address, so what lies at the index address stays as it is. With both stamps at 8 the
        // index address is used again.
        if (stamp != descriptor.GetSessionStamp() && NeedsAddressOfItsOwn(context.GetTransactionType())) {
            QOR_RETURN_IF_FAILED(QORRuzExposedCacheServices::RetrieveAnUniqueUrlKey(SDUrl));
            QOR_ASSERT(SDUrl.IsSet());
        }
        stamp = descriptor.GetSessionStamp();
        static_cast<void>(descriptor.RetrieveNextSynchroStamp(synchroStamp));  // one that follows none keeps 0
        // The stream keeps the type it is stored in: a foreign file's extension, a converted format. Given the
        // late type, the end of the save would adopt it and the next save would publish the file without its format.
        result = descriptor.StreamToUrlConnection(SDUrl, stamp, descriptor.GetPersistencyType(),
                                                  context.GetTransactionUuid());
    }

    QORPLMStreamDefinition definition(descriptor.GetFormat(), descriptor.GetRole(), descriptor.GetLateType(),
                                      PublishedPersistencyType(descriptor), descriptor.GetPersistencyName(),
                                      synchroStamp);
    definition.SetStreamAccess(SDUrl, stamp);
    published.RegisterStreamed(std::move(definition));
    return result;
}

QORTyxLoadableDataUniqueKey KeyOf(const QORPLMStreamDefinition& definition)
{
    QORQuvKeyString format;
    QORUnicodeString role;
    QORUnicodeString persistencyName;
    const HRESULT RC = definition.GetPrimaryDefinition(format, role, persistencyName);
    QOR_ASSERT(SUCCEEDED(RC));
    return {format, std::move(role), std::move(persistencyName)};
}

// Returns the stamp of the first main stream whose access can be read, or 0 if there is none.
// ReadDefinition uses it for streams that carry no synchro stamp of their own.
int MainStampOf(const Mediator::Definitions& definitions)
{
    for (const QORPLMStreamDefinition& definition : definitions) {
        const QORTyxLoadableDataUniqueKey key = KeyOf(definition);
        QORHovUrl url;
        int stamp = 0;
        if (QORTyxIsMainSD(key.GetFormat(), key.GetRole(), true) && SUCCEEDED(definition.GetStreamAccess(url, stamp)))
            return stamp;
    }
    return 0;
}

// Reverses PublishedPersistencyType: a marked type is split into the kind and the plain type,
// which then replaces the marked one. Only the authoring format with the extended role is looked
// at, so the types of other streams stay as they are.
void ReadLocalStorageMark(Qualifiers& qualifiers)
{
    SD::ExtendedKind kind{};
    QORUnicodeString type;
    if (qualifiers.GetKey().MatchFormatAndRole({QORTyxStreamDescriptorFormat_Authoring, tyx_cst().EXTENDED})
        && Foreign::IsALocalStorageType(qualifiers.GetPersistencyType(), kind, type)) {
        qualifiers.GetObjectQualifiers().SetPersistencyType(type);
        qualifiers.UseAsLocalStorage(kind);
    }
}

std::optional<Qualifiers> ReadDefinition(const QORPLMStreamDefinition& definition, int mainStamp)
{
    const QORTyxLoadableDataUniqueKey key = KeyOf(definition);
    QORUnicodeString md5;
    QORHovUrl url;
    int stamp = 0;
    if (FAILED(definition.GetAuthoringMarkStampAsMD5(md5)) || FAILED(definition.GetStreamAccess(url, stamp)))
        return std::nullopt;

    QORUnicodeString persistencyType;
    QORUnicodeString lateType;
    int synchroStamp = 0;
    HRESULT reading = definition.GetSecondaryDefinition(persistencyType, lateType, synchroStamp);
    // For the authoring format S_FALSE leaves a second chance: the stamp is then asked of
    // HasAuthoringMarkStamp. For other formats S_FALSE ends like a failure, as only S_OK passes
    // the test below.
    if (reading == S_FALSE && key.GetFormat() == QORTyxStreamDescriptorFormat_Authoring)
        reading = definition.HasAuthoringMarkStamp(synchroStamp);
    if (reading != S_OK)
        return std::nullopt;

    // A synchro stamp of 0 counts as not given and the main stream's stamp takes its place: with a
    // main stamp of 7, a stored 0 becomes 7 and a stored 5 stays 5.
    Qualifiers qualifiers(key, lateType, url, stamp, synchroStamp != 0 ? synchroStamp : mainStamp, persistencyType);
    qualifiers.GetObjectQualifiers().SetWatermarkStampMD5(md5);
    ReadLocalStorageMark(qualifiers);
    if (!lateType.IsEmpty())
        static_cast<void>(QORTyxComponentStreamsAccess().CheckSDMetaTyping(qualifiers));  // the add reports a refusal
    return qualifiers;
}

bool IsAsStored(const SD& descriptor, const QORTyxStreamDescriptorObjectQualifiers& stored)
{
    return descriptor.GetIndexUrl() == stored.GetURL()
           && descriptor.GetModificationStatus().lastStream == stored.GetWatermarkStamp()
           && descriptor.GetStoredSynchroStamp() == stored.GetSynchroStamp();
}

}  // namespace

HRESULT Mediator::StreamSDs(const QORPLMStreamingContext& context, QORPLMStreamingResult& result)
{
    // Save and LocalSave open no cache context here and do not end the descriptors' transactions
    // here. Every other type goes through the cache and then gets the completion call that fits
    // it.
    const QORPLMStreamingType type = context.GetTransactionType();
    if (type == QORPLMStreamingType::Save || type == QORPLMStreamingType::LocalSave)
        return StreamEachSD(context, result);

    const HRESULT streaming = StreamIntoCache(context, result);
    // Each descriptor ends its transaction either way; the streaming's result is the answer.
    if (type == QORPLMStreamingType::Unload)
        static_cast<void>(OnUnloadCompleted(SUCCEEDED(streaming)));
    else if (type == QORPLMStreamingType::Cloning && !varnholt::IsDefined<"NOKrev347967">())
        static_cast<void>(OnCloningCompleted(SUCCEEDED(streaming)));
    else
        static_cast<void>(OnStreamingCompleted(SUCCEEDED(streaming)));
    return streaming;
}

HRESULT Mediator::StreamIntoCache(const QORPLMStreamingContext& context, QORPLMStreamingResult& result)
{
    auto& manager = QORRuzTarvIOTransactionsManager::GetTarvIoTransactionManager();
    const QORUuid& transaction = context.GetTransactionUuid();
    QOR_RETURN_IF_FAILED(manager.NewStreamMgtContext(QORRuzStreamMgtKind::Cache, transaction));

    HRESULT streaming = StreamEachSD(context, result);
    // Only S_OK is flushed; a failure, and also S_FALSE, aborts the context. A failed abort is
    // logged and leaves the streaming's result in place.
    if (streaming == S_OK)
        streaming = manager.FlushToPersistentCache(transaction);
    else if (FAILED(manager.AbortStreamMgtContext(transaction)))
        QORSysLogAbend("Error while aborting the TarvIO Unload transaction");
    // The context is ended after a flush and after an abort alike. If ending it fails, that result
    // is returned instead of the streaming's.
    QOR_RETURN_IF_FAILED(manager.EndStreamMgtContext(transaction));
    return streaming;
}

HRESULT Mediator::StreamEachSD(const QORPLMStreamingContext& context, QORPLMStreamingResult& result)
{
    HRESULT running = S_OK;
    // Secondary formats are synchronized before the loop, and a failure there returns before any
    // descriptor is written by it. An unload skips this step.
    if (context.GetTransactionType() != QORPLMStreamingType::Unload) {
        QORTyxComponentStreamsAccess access(this);
        running = QORTyxRepRefSecondaryFormats::Synchronize(access, context, nullptr, result);
        QOR_RETURN_IF_FAILED(running);
    }
    for (const QORRef<SD>& descriptor : QORTyxStreamDescriptors(m_descriptors)) {
        // One failure does not stop the rest: each descriptor gets its turn and the last failure
        // is returned.
        if (const HRESULT streaming = StreamAndPublish(*descriptor, context, result); FAILED(streaming))
            running = streaming;
    }
    return running;
}

HRESULT Mediator::AddSDFromStreamDefinition(const Definitions& definitions, QORQuvArray<Qualifiers>& qualifiers)
{
    const int mainStamp = MainStampOf(definitions);
    for (const QORPLMStreamDefinition& definition : definitions) {
        // An unreadable definition is logged and left out while the answer stays S_OK. RefreshSDs
        // notices the gap by counting: three definitions with one unreadable give two qualifiers,
        // which do not match three descriptors.
        if (std::optional<Qualifiers> read = ReadDefinition(definition, mainStamp))
            qualifiers.Append(std::move(*read));
        else
            QORSysLogAbend("Invalid QORPLMStreamDefinition structure");
    }
    return S_OK;
}

HRESULT Mediator::CanRefreshSDs(const Definitions& definitions)
{
    return RefreshSDs(definitions, true);
}

// Replaces only the descriptors whose stored state differs. With dryRun the same checks run and
// nothing is replaced, which is how CanRefreshSDs gets its answer.
HRESULT Mediator::RefreshSDs(const Definitions& definitions, bool dryRun)
{
    QORQuvArray<Qualifiers> stored;
    QOR_RETURN_IF_FAILED(AddSDFromStreamDefinition(definitions, stored));
    // The sizes must be equal and each stored key has to be found below, so an added or a missing
    // stream ends in E_FAIL.
    if (stored.Size() != std::ssize(m_descriptors))
        return E_FAIL;

    const QORTyxComponentStreamsAccess access(this);
    for (const Qualifiers& newSD : stored) {
        QORRef<SD> oldSD = access.GetSDByKey(newSD.GetKey());
        if (!oldSD
            || !QOR_CHECK(oldSD->GetPersistencyType() == newSD.GetPersistencyType()
                          && oldSD->GetLateType() == newSD.GetLateType()))
            return E_FAIL;
        if (IsAsStored(*oldSD, newSD.GetObjectQualifiers()))
            continue;
        // A differing descriptor may be replaced only while it has no changes since its last
        // streaming and no document in memory; that state would be lost with it.
        if (!oldSD->IsStampInSynchro(QORVrimStampPurpose::LastStream) || oldSD->GetDocument())
            return E_FAIL;
        if (dryRun)
            continue;

        // oldSD holds its own reference, so the descriptor outlives its removal from the list and
        // can be handed to the add. Old and new have the same key, and the old one leaves the list
        // first.
        oldSD->SetRemoved();
        std::erase(m_descriptors, oldSD);
        const HRESULT added = access.PrivAddStreamDescriptor(newSD, oldSD);
        if (!QOR_CHECK_TEXT(SUCCEEDED(added), "SUCCEEDED(hRepRef.AddSD(newSD, oldSD))"))
            return E_UNEXPECTED;
    }
    return S_OK;
}

HRESULT Mediator::RefreshFromStreamDefinitions(const Definitions& definitions)
{
    // Outside PLM mode an in-place refresh is tried first. If it is refused, the mediator unloads
    // to PLM mode and goes on to the rebuild below. In PLM mode, or when the mode cannot be read,
    // the rebuild starts at once.
    if (QORUnicodeString mode; SUCCEEDED(GetCurrentLoadingMode(mode)) && mode != tyx_cst().PLM_Mode) {
        if (const HRESULT hr = RefreshSDs(definitions, false); QOR_CHECK(SUCCEEDED(hr)))
            return hr;
        QOR_RETURN_IF_FAILED(UnloadToPLMMode());
    }

    QORQuvArray<Qualifiers> stored;
    QOR_RETURN_IF_FAILED(AddSDFromStreamDefinition(definitions, stored));
    static_cast<void>(RemoveAllSDs());  // always S_OK
    QORTyxComponentStreamsAccess access(this);
    return QORTyxRepRefLoadingServices::InitLoadingStatusForOpen(access, stored, true);
}

HRESULT Mediator::ReidentifyDocuments()
{
    QOR_ASSERT_TEXT(m_descriptors.empty() || GetOwner(), "!!Owner");
    HRESULT RC = S_OK;
    for (const QORRef<SD>& descriptor : m_descriptors) {
        // Only documents in memory are reidentified; a descriptor without one is passed over.
        if (!descriptor->GetDocument())
            continue;
        RC = QORPLMReidentifyDoc(descriptor->GetDocument(), GetOwner(), descriptor->GetFormat(),
                                 descriptor->GetRole() + descriptor->GetPersistencyName());
        QOR_ASSERT(SUCCEEDED(RC));
    }
    return RC;
}
