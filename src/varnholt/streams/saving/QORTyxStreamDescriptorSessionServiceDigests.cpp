/*
 * Saves modified streams to the local vault and replaces numeric stamps by digest texts that begin
 * with {MD5}. The save path writes the listed streams in one vault transaction, ends the local
 * save of each descriptor, and only then asks the cache for digests, because that ending settles
 * the address and stamp by which a cache entry is found. The two other public methods write no
 * stream: they look up digests of content that is already cached and put them into the property
 * sets passed in. In these texts a stream's synchro stamp repeats the watermark of the stream that
 * it follows.
 */
#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/platform/cache/QORRuzExposedCacheServices.h"
#include "varnholt/platform/cache/QORRuzTarvIOTransactionsManager.h"
#include "varnholt/platform/components/QORPLMSDProperties.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/text/QORMD5.h"
#include "varnholt/platform/vault/QORHovEnv.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/saving/QORTyxStreamDescriptorSessionService.h"

#include <algorithm>

using Access = QORTyxComponentStreamsAccess;
using Key = QORTyxLoadableDataUniqueKey;
using SD = QORTyxStreamDescriptorObjectImpl;
using Service = QORTyxStreamDescriptorSessionService;

namespace {

QORUnicodeString StampText(const QORMD5& digest)
{
    return "{MD5}" + digest.ConvertToHexaString();
}

/// The digest that the repository gave with the stream; empty once the stream has been written again.
QORUnicodeString StoredStampText(const SD& descriptor)
{
    // Missing private data gives the empty text too, so an empty result means that no digest from
    // the repository is known.
    return descriptor.FindPrivateData() ? descriptor.FindPrivateData()->watermarkStampMD5 : QORUnicodeString();
}

QORRuzResourceReference LastStreamOf(const SD& descriptor)
{
    // This names the content last written, not the current session state. After a save it is right
    // only once LocalSave has moved the index address and lastStream.
    return {descriptor.GetIndexUrl(), descriptor.GetModificationStatus().lastStream, descriptor.GetLateType()};
}

QORHovUrl LocalVaultUrl(const SD& descriptor)
{
    const QORPLMID identifier = descriptor.GetComponentId().GetPLMID();
    // A component without a simple identifier gets the hex text of a QORUuid in place of its
    // physical id.
    const QORUnicodeString owner =
        identifier.IsSimple() ? identifier.GetPhysicalIdAsString() : QORUnicodeString(QORUuid().ToHex());
    // Empty parts keep their separators: format AuthoringVisu with no role and no persistency name
    // gives owner_AuthoringVisu__.type.
    return {QORHovUrl::FileProtocol(), "LocalVaultPXn",
            owner + "_" + descriptor.GetFormat().View() + "_" + descriptor.GetRole() + "_"
                + descriptor.GetPersistencyName() + "." + descriptor.GetLateType()};
}

/// Each descriptor for which the transaction has to be ended is appended to `streamed`.
[[nodiscard]] HRESULT WriteToLocalVault(const Access& access, const Service::SDDefInfosList& streams,
                                        QORTyxStreamDescriptors& streamed)
{
    auto& manager = QORRuzTarvIOTransactionsManager::GetTarvIoTransactionManager();
    const QORUuid transaction(nullptr);
    QOR_RETURN_IF_FAILED(manager.NewStreamMgtContext(QORRuzStreamMgtKind::Vault, transaction));
    // Declared before the first writing, so that the early returns below also end the context.
    const varnholt::ScopeExit end([&] {
        static_cast<void>(manager.EndStreamMgtContext(transaction));  // what was read is the answer
    });

    for (const QORRef<SDDefInfos>& infos : streams) {
        SD* const descriptor = access.GetSDByKey({infos->format, infos->role, infos->persistencyName});
        if (!descriptor || descriptor->IsUnmodified())
            continue;
        // Noted before the writing, which is given this same value, so the infos and the written
        // stream carry one stamp.
        infos->sessionStamp = descriptor->GetSessionStamp();
        // Appended before the writing is tried, so that the caller also ends the save of the very
        // descriptor whose writing fails.
        streamed.emplace_back(descriptor);

        const varnholt::ScopedValue local(QORHovEnv::env.streamingToLocalVault, true);
        QOR_RETURN_IF_FAILED(descriptor->StreamToUrlConnection(LocalVaultUrl(*descriptor), infos->sessionStamp,
                                                               descriptor->GetPersistencyType(), transaction));
    }
    // Reached only if no writing failed; otherwise nothing is sent to the vault or flushed from
    // here.
    QOR_RETURN_IF_FAILED(manager.CommunicateWithVault(transaction));
    return manager.FlushToPersistentCache(transaction);
}

/// Each stream takes, as its synchro stamp, the watermark of the stream that it follows.
[[nodiscard]] HRESULT PublishSynchroStamps(const QORTyxStreamDescriptors& streamed,
                                           const Service::SDDefInfosList& streams)
{
    HRESULT result = S_OK;
    for (std::size_t i = 0; i < streamed.size(); ++i) {
        const SDDefInfos* followed = nullptr;
        // The numeric stamps find the leader: if the older stream was written under 120 and the
        // visualisation has synchro stamp 120, the visualisation gets the older stream's digest
        // text. A stream whose synchro stamp equals its own lastStream follows itself. This relies
        // on lastStream as LocalSave leaves it.
        for (std::size_t j = 0; j < streamed.size(); ++j) {
            if (streamed[j]->GetModificationStatus().lastStream == streamed[i]->GetSynchroStamp())
                followed = streams[j].Get();
        }
        // A stream whose leader is not among those just written turns the result into E_FAIL, but
        // the loop goes on and the others still get their stamps.
        if (followed)
            streams[i]->synchroStamp = followed->watermarkStamp;
        else
            result = E_FAIL;
    }
    return result;
}

void SetStamps(QORPLMSDProperties& properties, const QORUnicodeString& watermark, const QORUnicodeString& synchro)
{
    properties.SetValue(sd_keys().WS, watermark);
    properties.SetValue(sd_keys().SynchroStamp, synchro);
}

// Null properties describe no stream. The persistency name is not compared.
bool Describes(const QORPLMSDProperties* properties, const Key& key)
{
    return properties && properties->GetValue(sd_keys().Format).GetString() == key.GetFormat().View()
           && properties->GetValue(sd_keys().Role).GetString() == key.GetRole();
}

[[nodiscard]] HRESULT Fail(const QORComponentId& component, const char* messageKey)
{
    QORTyxErrorContext(component).LogTyxError(messageKey, "QORDVSaveLoadError", QORErrorType::Error);
    return E_FAIL;
}

}  // namespace

// Infos, descriptors and digests are matched by position. This is why each listed stream must be
// modified: an entry skipped in the writing would shift those after it.
HRESULT Service::StreamInCacheAndComputeMD5(const QORComponentId& component, const SDDefInfosList& streams)
{
    // No stream counts as saved until all are kept: a failure drops the cache entries of those written before it.
    QORTyxStreamDescriptors streamed;
    const HRESULT writing = WriteToLocalVault(Access(component), streams, streamed);
    std::vector<QORRuzResourceReference> resources;
    for (const QORRef<SD>& descriptor : streamed) {
        // Each descriptor ends its save either way; the writing's result is the answer.
        static_cast<void>(descriptor->LocalSave(SUCCEEDED(writing)));
        resources.push_back(LastStreamOf(*descriptor));
    }
    QOR_RETURN_IF_FAILED(writing);

    std::vector<QORMD5> digests;
    // The local save is complete by now and is not taken back, so a failure from here on concerns
    // only the published texts.
    QOR_RETURN_IF_FAILED(QORRuzExposedCacheServices::GetMD5sInCache(resources, digests));
    for (std::size_t i = 0; i < digests.size(); ++i)
        streams[i]->watermarkStamp = StampText(digests[i]).Uppered();
    return PublishSynchroStamps(streamed, streams);
}

HRESULT Service::SetStreamDescriptorsWSAndSynchroStamp(const QORComponentId& component, int given,
                                                       std::span<QORPLMSDProperties* const> properties)
{
    const bool olderGiven = given & GubINZilProperties;
    const bool visuGiven = given & VisuProperties;
    // One entry is needed for each flag: both flags ask for 2 entries, a single flag for 1.
    if (std::ssize(properties) != olderGiven + visuGiven)
        return E_UNEXPECTED;

    const Access access(component);
    const SD* const master = access.GetGlobalMasterSD();
    const SD* const older = access.GetSDByKey(Key::AuthoringZYREXGubINZil());
    const SD* const visu = access.GetSDByKey(Key::AuthoringVisu());
    // Both streams must exist and have an address even if only one is given, since the
    // visualisation's synchro stamp is made from the older stream's digest.
    if (!master || !older || !visu || !older->GetIndexUrl().IsSet() || !visu->GetIndexUrl().IsSet())
        return E_FAIL;

    const QORRuzResourceReference resources[] = {LastStreamOf(*older), LastStreamOf(*visu)};
    std::vector<QORMD5> digests;
    QOR_RETURN_IF_FAILED(QORRuzExposedCacheServices::GetMD5sInCache(resources, digests));
    if (digests.size() != std::size(resources) || StoredStampText(*master).IsEmpty())
        return E_FAIL;
    // The last check before the first write, so a failure leaves the properties unchanged. With a
    // single entry, front and back are the same one, and only the flag that is set has it checked.
    if ((olderGiven && !Describes(properties.front(), Key::AuthoringZYREXGubINZil()))
        || (visuGiven && !Describes(properties.back(), Key::AuthoringVisu())))
        return E_FAIL;

    const auto textOf = [](const SD& descriptor, const QORMD5& digest) {
        // The default digest is not published; the stamp stored in the descriptor takes its place.
        return (digest == QORMD5::DEFAULT_QORMD5 ? StoredStampText(descriptor) : StampText(digest)).Uppered();
    };
    // Made once for two uses, the older stream's watermark and the visualisation's synchro stamp,
    // so both have the same spelling. The older stream in turn follows the master.
    const QORUnicodeString olderText = textOf(*older, digests.front());
    if (olderGiven)
        SetStamps(*properties.front(), olderText, StoredStampText(*master));
    if (visuGiven)
        SetStamps(*properties.back(), textOf(*visu, digests.back()), olderText);
    return S_OK;
}

HRESULT Service::SetStreamDescriptorsWSAndSynchroStampForDO(const QORComponentId& component,
                                                            std::span<QORPLMSDProperties* const> properties)
{
    if (properties.empty())
        return S_FALSE;
    const SD* const master = Access(component).GetGlobalMasterSD();
    if (!master)
        return E_FAIL;

    HRESULT result = S_OK;
    std::vector<QORPLMSDProperties*> outputs;
    std::vector<QORRuzResourceReference> resources;
    for (QORPLMSDProperties* const output : properties) {
        if (!output)
            continue;
        QORRuzResourceReference resource{.url = {}, .lateType = output->GetValue(sd_keys().LateType).GetString()};
        if (FAILED(output->GetUrl(resource.url)) || resource.lateType.IsEmpty()) {
            // An entry without address or type is reported and left out. The others still get
            // their stamps, and E_FAIL is returned at the end.
            result = Fail(component, "ERR_TYX_1145");
            continue;
        }
        // Both lists grow together, so a digest's index leads to its output even where entries
        // were skipped.
        outputs.push_back(output);
        resources.push_back(std::move(resource));
    }

    std::vector<QORMD5> digests;
    if (FAILED(QORRuzExposedCacheServices::GetMD5sInCache(resources, digests)))
        return Fail(component, "ERR_TYX_1144");
    for (std::size_t i = 0; i < outputs.size(); ++i)
        SetStamps(*outputs[i], StampText(digests[i]), StoredStampText(*master));
    return result;
}
