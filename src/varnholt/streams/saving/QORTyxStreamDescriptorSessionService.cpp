/*
 * Serves the saving of a component's streams: it issues stamps, decides which streams go into a
 * save, describes them, and writes them to or rebinds them to URLs. GenerateSDsToSave comes first,
 * bringing derived streams up to date and listing the modified ones; the writing and URL methods
 * then act on one descriptor at a time. Most methods look up the descriptor afresh and hold no
 * state; what lasts between calls is the stamp clock and the descriptors themselves.
 */
#include "varnholt/streams/saving/QORTyxStreamDescriptorSessionService.h"

#include "varnholt/base/diagnostics/QORTyxTestHooks.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/platform/components/QORPLMSDProperties.h"
#include "varnholt/platform/system/Process.h"
#include "varnholt/platform/system/QORTime.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/representations/QORTyxRepRefSecondaryFormats.h"

using Access = QORTyxComponentStreamsAccess;
using Key = QORTyxLoadableDataUniqueKey;
using SD = QORTyxStreamDescriptorObjectImpl;
using Service = QORTyxStreamDescriptorSessionService;

namespace {

/// A stamp is a time in seconds, and a counter within that second. The process id keeps processes apart.
class StampClock {
public:
    // Stamps grow from call to call until 32 bits wrap. With process id 130 the counter starts at
    // 2: second 1000 gives 64002, then 64003; after 64063 the time moves on to 1001 and the
    // counter to 0, which gives 64064.
    std::uint32_t Next()
    {
        const std::uint32_t now = static_cast<std::uint32_t>(QORTime::GetCurrentTime().Gettime_t()) - kEpoch;
        // The stored time can be ahead of the real one, after a full counter or a clock set back.
        // It is then kept, as going back would repeat stamps.
        if (!std::exchange(m_started, true) || now > m_time) {
            // The counter is not reset for a new second, since that would lose the offset taken
            // from the process id.
            m_time = now;
        } else if (++m_counter == kStampsPerSecond) {
            m_counter = 0;
            ++m_time;
        }
        return m_time * kStampsPerSecond + m_counter;
    }

private:
    static constexpr std::uint32_t kEpoch = 1126787628;
    static constexpr std::uint32_t kStampsPerSecond = 64;

    bool m_started = false;
    std::uint32_t m_time = 0;
    std::uint32_t m_counter = static_cast<std::uint32_t>(varnholt::GetProcessId()) % kStampsPerSecond;
};

[[nodiscard]] HRESULT IsSynchronized(const SD& descriptor, const Access& access, QORTyxSynchroSource source)
{
    QORTyxSynchroData data{access};
    return descriptor.IsSynchronized(data, source);
}

/// Null unless every secondary stream is stored, in synchro with the stored main stream, and behind the session.
SD* FindMainStreamToSave(const Access& access)
{
    const auto& descriptors = access.GetSDs();
    // A lone stream is returned without the tests below, even if it was never stored.
    if (descriptors.size() <= 1)
        return descriptors.empty() ? nullptr : descriptors.front().Get();

    for (const QORRef<SD>& descriptor : descriptors) {
        // This applies to the main stream too: a stamp of 0 means not stored.
        if (descriptor->GetWatermarkStamp() == 0)
            return nullptr;
        // Each secondary stream must give S_OK against the last save and S_FALSE against the
        // session. One that is level with both, or whose test fails, makes the whole answer null.
        if (!descriptor->IsGlobalMaster()
            && (IsSynchronized(*descriptor, access, QORTyxSynchroSource::LastSave) != S_OK
                || IsSynchronized(*descriptor, access, QORTyxSynchroSource::Session) != S_FALSE))
            return nullptr;
    }
    SD* const SDImpl = access.GetGlobalMasterSD();
    QOR_ASSERT(SDImpl);
    return SDImpl;
}

[[nodiscard]] HRESULT Regenerate(Access& access, const Key& key, QORUnicodeString lateType,
                                 QORTyxImportExportParameters* parameters)
{
    return QORTyxRepRefSecondaryFormats::RegenerateSecondaryFormat(access, key, lateType, parameters, nullptr);
}

[[nodiscard]] HRESULT RegenerateOlderGenerationVisu(Access& access, QORTyxImportExportParameters* parameters)
{
    // Under this test hook only AuthoringVisu is made, with another late type.
    if (QORTyxTestHooksStruct::Asks(&QORTyxTestHooksStruct::DummyGubVisu))
        return Regenerate(access, Key::AuthoringVisu(), tyx_cst().fea, parameters);

    // E_UNEXPECTED is tolerated for AuthoringVisu2, and AuthoringVisu is still made and decides
    // the result. Another failure ends the work before AuthoringVisu.
    const HRESULT second = Regenerate(access, Key::AuthoringVisu2(), tyx_cst().uvr, parameters);
    if (FAILED(second) && second != E_UNEXPECTED)
        return second;
    return Regenerate(access, Key::AuthoringVisu(), tyx_cst().vmz, parameters);
}

QORRef<SDDefInfos> Describe(const SD& descriptor, const Access& access)
{
    int synchroStamp = 0;
    static_cast<void>(descriptor.RetrieveNextSynchroStamp(access, synchroStamp));  // one that follows none keeps 0

    auto infos = QORMakeRef<SDDefInfos>();
    infos->format = descriptor.GetFormat();
    infos->role = descriptor.GetRole();
    infos->lateType = descriptor.GetLateType();
    // The session stamp, not the stored one, because the entry describes what is about to be
    // saved.
    infos->watermarkStamp.BuildFromNum(descriptor.GetSessionStamp());
    infos->synchroStamp.BuildFromNum(synchroStamp);
    infos->persistencyName = descriptor.GetPersistencyName();
    // The persistency type is filled in for this late type alone; for others it stays as
    // constructed.
    if (infos->lateType == tyx_cst().QORGubArchiveDocument)
        infos->persistencyType = descriptor.GetPersistencyType();
    return infos;
}

QORUnicodeString PublishedLateType(const SD& descriptor)
{
    // This depends on a loaded document: the same descriptor without one publishes its own late
    // type.
    const bool isLargeFile = descriptor.IsExtended() && descriptor.GetDocument()
                             && descriptor.GetDocument()->IsAKindOf(tyx_cst().LargeFileDoc)
                             && descriptor.GetLateType() == descriptor.GetPersistencyType();
    return isLargeFile ? tyx_cst().LargeFileDoc : descriptor.GetLateType();
}

}  // namespace

std::uint32_t Service::StaticComputeWs()
{
    // One clock for the whole process: a second one would start from the same counter and could
    // issue equal stamps.
    static StampClock clock;
    std::uint32_t stamp = 0;
    // Next can reach 0 when the product wraps. It is skipped because FindMainStreamToSave takes a
    // stamp of 0 as not stored.
    while (stamp == 0)
        stamp = clock.Next();
    return stamp;
}

// Fails when the main stream does not qualify, otherwise updates the derived streams and appends a
// description of each modified stream to the list.
HRESULT Service::GenerateSDsToSave(const QORComponentId& component, QORTyxImportExportParameters* parameters,
                                   SDDefInfosList& streams)
{
    Access access(component);
    const QORRef<SD> main = FindMainStreamToSave(access);
    if (!main || !QORTyxIsMainSD(main->GetFormat(), main->GetRole(), false))
        return E_FAIL;

    HRESULT result = S_OK;
    // A main stream with an empty role, or a modified one, goes through the general
    // synchronisation. One with a role and no modification has only its visualisation streams
    // regenerated.
    if (main->GetRole().IsEmpty() || !main->IsUnmodified()) {
        result = QORTyxRepRefSecondaryFormats::SynchronizeSecondaryFormats(access, true, parameters);
        main->GetStreamDescriptorDefinition().RestoreSynchronizedWith();
    } else {
        result = RegenerateOlderGenerationVisu(access, parameters);
    }

    if (SUCCEEDED(result)) {
        // Read after the regeneration, so that streams modified by it are listed as well.
        for (const QORRef<SD>& descriptor : access.GetSDs()) {
            if (!descriptor->IsUnmodified())
                streams.push_back(Describe(*descriptor, access));
        }
    }
    // An empty list is a failure even if the regeneration succeeded, and E_FAIL then replaces a
    // more precise error code.
    return streams.empty() ? E_FAIL : result;
}

HRESULT Service::SaveSDs(const QORComponentId& component, const Key& key, const QORHovUrl& destination,
                         int watermarkStamp, const QORUnicodeString& persistencyType, const QORUuid& transaction)
{
    SD* const descriptor = Access(component).GetSDByKey(key);
    if (!descriptor)
        return E_FAIL;
    // Callers see just two results: other success codes become S_OK, and the cause of a failure is
    // dropped.
    return SUCCEEDED(descriptor->StreamToUrlConnection(destination, watermarkStamp, persistencyType, transaction))
               ? S_OK
               : E_FAIL;
}

HRESULT Service::AssociateServerUrlToSD(const QORHovUrl& destination, const Key& key, const QORComponentId& component,
                                        const QORUuid& transaction)
{
    // The persistency name in the key plays no part in this search, unlike in SaveSDs.
    SD* const descriptor = Access(component).GetSDByFormatAndRole(key.GetFormat(), key.GetRole());
    if (!descriptor)
        return E_FAIL;
    // Stamp and persistency type come from the descriptor itself, where SaveSDs takes them from
    // its caller.
    return descriptor->StreamToUrlConnection(destination, descriptor->GetSessionStamp(),
                                             descriptor->GetPersistencyType(), transaction);
}

HRESULT Service::SetSDUrlAfterStreamInCache(QORBaseUnknown* streamDescriptor, const QORHovUrl& url,
                                            const QORUnicodeString& persistencyName)
{
    SD* const descriptor = QORSysDynamicCast<SD>(streamDescriptor);
    if (!descriptor)
        return E_INVALIDARG;
    // An unset URL leaves the descriptor as it was, its persistency name included.
    if (!url.IsSet())
        return S_FALSE;
    descriptor->SetPersistencyName(persistencyName);
    return descriptor->ResetToUrl(url);
}

HRESULT Service::GetSDProperties(QORBaseUnknown* streamDescriptor, bool forSave, QORPLMSDProperties& properties)
{
    const SD* const descriptor = QORSysDynamicCast<SD>(streamDescriptor);
    if (!descriptor)
        return E_INVALIDARG;

    // For a save, both stamps describe the coming state of the stream; otherwise they are the ones
    // already stored.
    int watermarkStamp = forSave ? descriptor->GetSessionStamp() : descriptor->GetWatermarkStamp();
    int synchroStamp = forSave ? 0 : descriptor->GetStoredSynchroStamp();
    if (forSave)
        static_cast<void>(descriptor->RetrieveNextSynchroStamp(synchroStamp));  // one that follows none keeps 0
    // The hook runs before the block is built, so changed stamps end up in the properties.
    if (const QORTyxTestHooksStruct* const hooks = QORTyxTestHooksStruct::Find(); hooks && hooks->ChangeSavedStamps)
        hooks->ChangeSavedStamps(watermarkStamp, synchroStamp);

    // The persistency type is published for foreign late types only; the rest pass an empty
    // string.
    const bool isForeign = QORTyxNonZYREXStreamDescriptorServices::IsANonZYREXSDType(descriptor->GetLateType());
    QORQuvKeyValueBlock block;
    const HRESULT result = QORPLMSDProperties::BuildSDBlock(
        descriptor->GetFormat(), descriptor->GetRole(), descriptor->GetPersistencyName(),
        PublishedLateType(*descriptor), isForeign ? descriptor->GetPersistencyType() : QORUnicodeString(),
        watermarkStamp, synchroStamp, QORPLMSDProperties::kUnknownSize, block);
    // The block is handed over even if building it failed, so the result must be checked before
    // the properties are used.
    properties.SetBlock(std::move(block));
    return result;
}

HRESULT Service::GetStreamDescriptorFormatFromDocument(QORDocument* document, QORTyxStreamDescriptorFormat& format)
{
    const QORTyxDocumentSD* const descriptor = QORTyxWDoc::GetDocumentSD(document);
    // The format is left unchanged in this case, and the special code tells it apart from other
    // failures.
    if (!descriptor)
        return kDocumentHasNoSD;
    format = descriptor->GetFormatKey();
    return S_OK;
}
