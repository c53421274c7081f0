#include "varnholt/host/repository/Operations.h"

#include "varnholt/platform/cache/QORRuzExposedCacheServices.h"
#include "varnholt/platform/cache/QORRuzTarvIOTransactionsManager.h"
#include "varnholt/platform/components/QORPLMAttributeAccess.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/storage/PosixFile.h"
#include "varnholt/platform/storage/StorageTypes.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

#include <algorithm>
#include <ranges>
#include <unordered_set>

namespace varnholt::host {
namespace {

constexpr auto kDeletedToo = QORPLMAggregationFilter::SearchDestroyedComponents;

QORHovUrl AddressOf(const QORPLMStreamDefinition& stream)
{
    QORHovUrl url;
    int stamp = 0;
    static_cast<void>(stream.GetStreamAccess(url, stamp));  // always S_OK
    return url;
}

/// Equal for two definitions of the same state of one stream.
auto StateOf(const QORPLMStreamDefinition& stream)
{
    std::tuple<QORQuvKeyString, QORUnicodeString, QORUnicodeString, int> state;
    auto& [format, role, name, stamp] = state;
    QORHovUrl url;
    static_cast<void>(stream.GetPrimaryDefinition(format, role, name));  // always S_OK
    static_cast<void>(stream.GetStreamAccess(url, stamp));               // always S_OK
    return state;
}

int StampOf(const QORPLMStreamDefinition& stream)
{
    return std::get<int>(StateOf(stream));
}

/// Deletes the contents that only the first record names.
void DropStreams(const std::optional<Record>& dropped, const std::optional<Record>& kept)
{
    if (!dropped)
        return;
    for (const QORHovUrl& address : dropped->streams | std::views::transform(AddressOf)) {
        QORHovUrl file;
        // A stream file left behind is only space.
        if ((!kept || std::ranges::count(kept->streams, address, AddressOf) == 0)
            && SUCCEEDED(QORHovUrlExposedServices::GetPhysicalUrlPath(address, file)))
            static_cast<void>(QORHovUrlAndStreamManager::ReleaseWorkingFile(file));
    }
}

/// Puts the content into the vault, where the descriptor will look for it once the save has succeeded.
[[nodiscard]] HRESULT StoreStream(const QORComponentId& component, QORPLMStreamDefinition& stream)
{
    QOR_RETURN_IF_FAILED(CopyStream(stream, StreamAddress(RandomFileName())));
    const auto [format, role, name, stamp] = StateOf(stream);
    const QORIVrimIterator_var descriptors = QORPLMStreamAccess::GetIterator(component);
    for (QORIVrimStreamDescriptorStreamAccess_var descriptor; SUCCEEDED(descriptors->Next(descriptor));) {
        if (descriptor->GetFormat() == format && descriptor->GetRole() == role
            && descriptor->GetPersistencyName() == name)
            static_cast<void>(descriptor->SetLocalStorage(AddressOf(stream), stamp));  // always S_OK
    }
    return S_OK;
}

bool NeedsSave(const QORComponentId& component)
{
    if (component.GetCIDStatus() != QORCIDStatus::AsStored)
        return true;
    unsigned char modified = 0;
    if (QORIxoStreamDescriptorsMediator* const streams = QORIxoStreamDescriptorsMediator::Search(component))
        static_cast<void>(streams->IsModified(modified));  // S_FALSE where no stream answers, with nothing modified
    return modified != 0;
}

/// What must be saved with the scope, so that no record names a component that the repository lacks.
std::vector<QORComponentId> CompleteScope(const QORPLMSaveScope& scope)
{
    std::unordered_set<QORComponentId> met;
    std::vector<QORComponentId> graph;
    const auto add = [&](const QORComponentId& component) {
        if (component.GetObjectInSession(QORPLMQueryFilter::All) && met.insert(component).second)
            graph.push_back(component);
    };
    for (const QORComponentId& component : scope.GetComponents())
        std::ranges::for_each(component.GetElementaryPath(), add);

    for (std::size_t next = 0; next < graph.size(); ++next) {
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): adding neighbours may move the graph
        const QORComponentId component = graph[next];
        const QORCIDStatus status = component.GetCIDStatus();
        QORListValQORComponentId neighbours;
        QORComponentId other;
        // None added for none.
        static_cast<void>(component.HasAggregatedComponents(neighbours, QORPLMAggregationKind::All, kDeletedToo));
        if (component.IsInstanceOf(other) == S_OK)
            neighbours.Append(other);
        if ((status == QORCIDStatus::New || status == QORCIDStatus::Deleted) && component.HasPLMOwner(other) == S_OK)
            neighbours.Append(other);
        if (status == QORCIDStatus::Deleted)
            static_cast<void>(component.ListInstances(neighbours));  // none added for none
        std::ranges::for_each(neighbours, add);
    }
    std::erase_if(graph, std::not_fn(NeedsSave));
    return graph;
}

/// Those in session, and those of the former record that are not known to be deleted.
std::vector<QORPLMID> ListAggregated(const QORComponentId& owner, const std::optional<Record>& former)
{
    std::vector<QORPLMID> aggregated;
    std::unordered_set<QORComponentId> listed;
    for (const QORPLMID& identifier : former ? former->aggregated : std::vector<QORPLMID>()) {
        QORComponentId child;
        // Null for none.
        static_cast<void>(
            owner.GetProxySpace().Search_ByPhysicalIdentity(identifier, child, QORPLMQueryFilter::All, false));
        listed.insert(child);
        if (child.GetCIDPartialStatus() != QORCIDPartialStatus::Deleted)
            aggregated.push_back(identifier);
    }

    QORListValQORComponentId children;
    static_cast<void>(owner.HasAggregatedComponents(children));  // empty for none
    for (const QORComponentId& child : children) {
        if (!listed.contains(child))
            aggregated.push_back(child.GetPLMID());
    }
    return aggregated;
}

/// One save. Content goes to fresh addresses, so that the record's replacement is all that changes a component.
class Save {
public:
    Save(const RecordFolder& records, const std::vector<QORComponentId>& components, QORIPLMEngineListener* listener)
        : m_records(records)
        , m_listener(listener)
    {
        for (const QORComponentId& component : components)
            m_changes.push_back({component});
    }

    [[nodiscard]] HRESULT Run()
    {
        auto& cache = QORRuzTarvIOTransactionsManager::GetTarvIoTransactionManager();
        QOR_RETURN_IF_FAILED(cache.NewStreamMgtContext(QORRuzStreamMgtKind::Vault, m_transaction));
        HRESULT result = ForEach(&Save::Prepare);
        if (SUCCEEDED(result)) {
            std::ranges::stable_sort(m_changes, {}, &Change::Rank);
            result = ForEach(&Save::Publish);
        }
        if (SUCCEEDED(result))
            result = cache.FlushToPersistentCache(m_transaction);
        // Closing the context: what was flushed stays, and the save's result stands.
        static_cast<void>(cache.EndStreamMgtContext(m_transaction));

        if (SUCCEEDED(result))
            std::ranges::for_each(m_changes, &Change::Confirm);
        else
            TakeBack();
        return result;
    }

private:
    struct Change {
        QORComponentId component;
        /// A new component has no former record, and a deleted one no next.
        std::optional<Record> former;
        std::optional<Record> next;
        QORIxoStreamDescriptorsMediator* streamed = nullptr;
        bool published = false;

        /// New records come before those that may name them, and deleted ones go last.
        int Rank() const { return !former ? 0 : next ? 1 : 2; }

        void Confirm() const
        {
            if (streamed)
                // The save has taken effect, and what the descriptors make of it cannot take it back.
                static_cast<void>(streamed->OnStreamCompleted(true));
            // Cannot fail: the saved component is in session, and forgetting its relations' log always succeeds.
            static_cast<void>(ProductStructure(component.GetProxySpace()).MarkSaved(component));
            DropStreams(former, next);
        }
    };

    [[nodiscard]] HRESULT ForEach(HRESULT (Save::*step)(Change&))
    {
        for (Change& change : m_changes) {
            if (const HRESULT result = (this->*step)(change); FAILED(result))
                return ReportFailure(result, "CannotSave", ProductStructure::GetProperties(change.component).alias,
                                     m_listener, change.component);
        }
        return S_OK;
    }

    [[nodiscard]] HRESULT Prepare(Change& change)
    {
        const HRESULT read = m_records.Read(change.component.GetPLMID().GetPhysicalId(), change.former.emplace());
        if (FAILED(read))
            change.former.reset();
        if (FAILED(read) && read != STG_E_FILENOTFOUND)
            return read;
        if (!change.component.IsLoaded())
            return S_OK;

        Record& next = change.next.emplace();
        next.aggregated = ListAggregated(change.component, change.former);
        QOR_RETURN_IF_FAILED(StoreStreams(change, next));
        return Describe(change.component, next);
    }

    /// Adds the component's streams to its next record.
    [[nodiscard]] HRESULT StoreStreams(Change& change, Record& next)
    {
        change.streamed = QORIxoStreamDescriptorsMediator::Search(change.component);
        if (!change.streamed)
            return S_OK;

        QORPLMStreamingResult result;
        QOR_RETURN_IF_FAILED(change.streamed->StreamSDs({QORPLMStreamingType::Save, m_transaction}, result));
        for (const QORRef<QORTyxStreamDescriptorObjectImpl>& deleted : QORTyxGetSDsUnderDeletion(change.component))
            QORTyxPrepareStreamDeletion(deleted.Get());

        const std::vector<QORPLMStreamDefinition> none;
        const std::vector<QORPLMStreamDefinition>& stored = change.former ? change.former->streams : none;
        for (QORPLMStreamDefinition stream : result.GetStreamed()) {
            const auto same = std::ranges::find(stored, StateOf(stream), StateOf);
            if (same != stored.end())
                stream.SetStreamAccess(AddressOf(*same), StampOf(stream));
            else
                QOR_RETURN_IF_FAILED(StoreStream(change.component, stream));
            next.streams.push_back(std::move(stream));
        }
        return S_OK;
    }

    [[nodiscard]] HRESULT Publish(Change& change)
    {
        change.published = true;  // a replacement may fail after it has taken effect
        return Put(change.component, change.next);
    }

    [[nodiscard]] HRESULT Put(const QORComponentId& component, const std::optional<Record>& record) const
    {
        return record ? m_records.Write(*record) : m_records.Remove(component.GetPLMID().GetPhysicalId());
    }

    bool IsAsBefore(const Change& change) const
    {
        Record present;
        std::vector<std::uint8_t> presentBytes, formerBytes;
        return change.former && SUCCEEDED(m_records.Read(change.former->identifier.GetPhysicalId(), present))
               && SUCCEEDED(present.Encode(presentBytes)) && SUCCEEDED(change.former->Encode(formerBytes))
               && presentBytes == formerBytes;
    }

    /// Once a record cannot be put back, those published before it stay, since it may name them.
    void TakeBack() const
    {
        bool stuck = false;
        for (const Change& change : m_changes | std::views::reverse) {
            if (change.streamed)
                static_cast<void>(change.streamed->OnStreamCompleted(false));  // on the way out of a failure
            if (change.published && !stuck)
                stuck = FAILED(Put(change.component, change.former)) && !IsAsBefore(change);
            if (!stuck)
                DropStreams(change.next, change.former);
        }
    }

    const RecordFolder& m_records;
    QORIPLMEngineListener* m_listener;
    const QORUuid m_transaction;
    std::vector<Change> m_changes;
};

}  // namespace

[[nodiscard]] HRESULT Describe(const QORComponentId& component, Record& record)
{
    QORComponentId owner, reference;
    QORQuvAny stamp;
    static_cast<void>(component.HasPLMOwner(owner));       // null for none
    static_cast<void>(component.IsInstanceOf(reference));  // null for none
    QOR_RETURN_IF_FAILED(QORIxoRestrictedServices::GetMasterStamp(component, stamp));
    record.identifier = component.GetPLMID();
    record.owner = owner.GetPLMID();
    record.reference = reference.GetPLMID();
    record.masterStamp = static_cast<std::uint32_t>(stamp.GetInteger().value_or(0));
    record.properties = ProductStructure::GetProperties(component);

    OwnedSemanticRelations relations;
    QOR_RETURN_IF_FAILED(GetLinkServicesProvider()->ExportRelationsToSRList(component, relations));
    for (const QORPLMSemanticRelation* relation : relations)
        record.relations.push_back(*relation);
    return S_OK;
}

[[nodiscard]] HRESULT FetchStream(const QORPLMStreamDefinition& stream, QORHovUrl& cached)
{
    return QORRuzExposedCacheServices::FromIndexedUrlToPWCachedUrl(AddressOf(stream), {}, StampOf(stream), cached);
}

[[nodiscard]] HRESULT CopyStream(QORPLMStreamDefinition& stream, const QORHovUrl& destination)
{
    QORHovUrl content;
    QOR_RETURN_IF_FAILED(FetchStream(stream, content));
    QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::CopyUrlToUrl(content, destination));
    stream.SetStreamAccess(destination, StampOf(stream));
    return S_OK;
}

[[nodiscard]] HRESULT SaveComponents(const RecordFolder& records, const QORPLMSaveScope& scope,
                                     QORIPLMEngineListener* listener)
{
    const std::vector<QORComponentId> components = CompleteScope(scope);
    if (components.empty())
        return S_FALSE;

    ScopedProxyTransaction transaction(components.front().GetProxySpace(), QorPLMTransactionSave);
    {
        const ScopedPersistContext context(ScopedPersistContext::Operation::Save, components);
        QOR_RETURN_IF_FAILED(Save(records, components, listener).Run());
    }
    return transaction.Commit();
}

}  // namespace varnholt::host
