#include "varnholt/host/repository/Operations.h"

#include "varnholt/platform/cache/QORRuzExposedCacheServices.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/components/QORIxoStreamDescriptorsMediator.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/StorageTypes.h"

#include <algorithm>
#include <ranges>
#include <unordered_set>

namespace varnholt::host {
namespace {

[[nodiscard]] HRESULT ReadRecord(const RecordFolder& records, const QORPLMID& identifier, Record& record,
                                 QORIPLMEngineListener* listener)
{
    const HRESULT result = records.Read(identifier.GetPhysicalId(), record);
    if (SUCCEEDED(result))
        return result;

    const QORProxySpace space = QORProxySpace::GetAuthoringProxySpace();
    QORComponentId component;
    if (space)
        // Null for none.
        static_cast<void>(space.Search_ByPhysicalIdentity(identifier, component, QORPLMQueryFilter::All, false));
    if (component && result == STG_E_FILENOTFOUND)
        static_cast<void>(ProductStructure(space).MarkMissing(component));  // one in session is not marked missing
    return ReportFailure(result, "CannotReadRecord", records.PathOf(identifier.GetPhysicalId()), listener, component);
}

/// Null for the empty identifier.
QORComponentId Reserve(const ProductStructure& product, const QORPLMID& identifier)
{
    QORComponentId component;
    if (identifier.IsSimple())
        // Null for none.
        static_cast<void>(product.GetSpace().Search_ByPhysicalIdentity(identifier, component, QORPLMQueryFilter::All));
    return component;
}

ComponentDescription DescriptionOf(const ProductStructure& product, const Record& record)
{
    return {.owner = Reserve(product, record.owner),
            .reference = Reserve(product, record.reference),
            .properties = record.properties};
}

/// The relations come before any document, whose links look them up.
[[nodiscard]] HRESULT LoadContent(QORIZogLinkServicesProvider& library, const QORComponentId& component, Record& record)
{
    QORListPtrQORPLMSemanticRelation relations;
    for (QORPLMSemanticRelation& relation : record.relations)
        relations.Append(&relation);
    if (!relations.IsEmpty())
        QOR_RETURN_IF_FAILED(library.ImportRelationsFromSRList(component, relations));
    if (record.streams.empty() && component.IsMatchingCoreBehavior(QORPLMCoreBehavior::RepReference) != S_OK)
        return S_OK;

    QOR_RETURN_IF_FAILED(library.CreateStreamDescriptorsMediator(component));
    return QORIxoStreamDescriptorsMediator::Search(component)->RefreshFromStreamDefinitions(record.streams);
}

/// S_FALSE when some could not be loaded. The listener has heard of those, which stay without documents.
[[nodiscard]] HRESULT LoadStreams(QORIZogLinkServicesProvider& library, const std::vector<QORComponentId>& components,
                                  QORIPLMSelectiveLoadingRuleSet* rules, QORIPLMEngineListener* listener)
{
    std::vector<QORZogStreamLoadRequest> batch;
    for (const QORComponentId& component : components) {
        if (QORIxoStreamDescriptorsMediator::Search(component))
            batch.push_back({component});
    }
    if (batch.empty() || !rules)
        return S_OK;

    std::unordered_map<QORComponentId, QORUnicodeString> minimumModes;
    std::vector<QORComponentId> failed;
    const HRESULT result = library.LoadStreamsForSession(minimumModes, batch, rules, false, nullptr, listener, failed);
    return SUCCEEDED(result) && failed.empty() ? S_OK : S_FALSE;
}

[[nodiscard]] HRESULT LoadRecords(const ProductStructure& product, std::vector<Record>& records,
                                  QORIPLMSelectiveLoadingRuleSet* rules, QORIPLMEngineListener* listener)
{
    const QORIZogLinkServicesProvider_var library = GetLinkServicesProvider();
    std::vector<QORComponentId> components;
    components.reserve(records.size());
    for (const Record& record : records)
        components.push_back(Reserve(product, record.identifier));

    ScopedProxyTransaction transaction(product.GetSpace(), QorPLMTransactionOpen);
    transaction->EnableDeferredExecution();
    std::optional<ScopedPersistContext> context(std::in_place, ScopedPersistContext::Operation::Open, components);
    ScopeExit takeBack([&] { std::ranges::for_each(components | std::views::reverse, UnloadComponent); });

    const auto forEach = [&](auto step) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (const HRESULT result = step(components[i], records[i]); FAILED(result))
                return ReportFailure(result, "CannotLoad", records[i].properties.alias, listener, components[i]);
        }
        return S_OK;
    };
    QOR_RETURN_IF_FAILED(forEach([&](const QORComponentId& component, const Record& record) {
        return product.Load(component, DescriptionOf(product, record), record.masterStamp);
    }));
    QOR_RETURN_IF_FAILED(forEach([&](const QORComponentId& component, Record& record) {
        QOR_RETURN_IF_FAILED(LoadContent(*library, component, record));
        return product.MarkSaved(component);
    }));
    takeBack.Dismiss();

    const HRESULT result = LoadStreams(*library, components, rules, listener);
    context.reset();
    for (const QORComponentId& component : components)
        static_cast<void>(library->RetrieveInternalLinks(component));  // rebinding cannot fail
    QOR_RETURN_IF_FAILED(transaction.Commit());
    return result;
}

/// Each gets an address of its own, and keeps its stamps. No record names it, so it can only be loaded from the cache.
[[nodiscard]] HRESULT DuplicateStreams(const QORComponentId& original, std::vector<QORPLMStreamDefinition>& streams)
{
    QORIxoStreamDescriptorsMediator* const mediator = QORIxoStreamDescriptorsMediator::Search(original);
    if (!mediator)
        return S_OK;

    QORPLMStreamingResult streamed;
    QOR_RETURN_IF_FAILED(mediator->StreamSDs({QORPLMStreamingType::Duplicate, QORUuid()}, streamed));
    streams = streamed.GetStreamed();
    for (QORPLMStreamDefinition& stream : streams) {
        QORHovUrl address;
        QOR_RETURN_IF_FAILED(QORRuzExposedCacheServices::RetrieveAnUniqueUrlKey(address));
        QOR_RETURN_IF_FAILED(CopyStream(stream, address));
        QOR_RETURN_IF_FAILED(FetchStream(stream, address));
    }
    return S_OK;
}

}  // namespace

[[nodiscard]] HRESULT CompleteGraph(const RecordFolder& records, QORListVal<QORPLMID>& identifiers)
{
    std::unordered_set<QORPLMID> met;
    std::vector<QORPLMID> graph;
    const auto add = [&](const QORPLMID& identifier) {
        if (identifier.IsSimple() && met.insert(identifier).second)
            graph.push_back(identifier);
    };
    std::ranges::for_each(identifiers, add);

    for (std::size_t next = 0; next < graph.size(); ++next) {
        Record record;
        QOR_RETURN_IF_FAILED(ReadRecord(records, graph[next], record, nullptr));
        add(record.owner);
        add(record.reference);
        std::ranges::for_each(record.aggregated, add);
    }

    identifiers.RemoveAll();
    for (const QORPLMID& identifier : graph)
        identifiers.Append(identifier);
    return S_OK;
}

[[nodiscard]] HRESULT OpenComponents(const RecordFolder& records, const QORListVal<QORPLMID>& identifiers,
                                     QORIPLMSelectiveLoadingRuleSet* rules, QORIPLMEngineListener* listener)
{
    if (identifiers.IsEmpty())
        return S_OK;
    if (!std::ranges::all_of(identifiers, &QORPLMID::IsSimple))
        return E_INVALIDARG;

    const auto product = ProductStructure::Authoring(identifiers[1].GetLastElement().GetRepositoryName());
    std::unordered_set<QORComponentId> met;
    std::vector<Record> toLoad;
    for (const QORPLMID& identifier : identifiers) {
        const QORComponentId component = Reserve(product, identifier);
        if (!component.GetObjectInSession(QORPLMQueryFilter::All) && met.insert(component).second)
            QOR_RETURN_IF_FAILED(ReadRecord(records, identifier, toLoad.emplace_back(), listener));
    }
    return LoadRecords(product, toLoad, rules, listener);
}

[[nodiscard]] HRESULT DuplicateComponent(const QORComponentId& original, QORComponentId& duplicate,
                                         QORIPLMSelectiveLoadingRuleSet* rules, QORIPLMEngineListener* listener)
{
    if (!original.IsLoaded() || original.IsComplex())
        return E_INVALIDARG;

    const QORIZogLinkServicesProvider_var library = GetLinkServicesProvider();
    const ProductStructure product(original.GetProxySpace());
    ScopedProxyTransaction transaction(product.GetSpace(), QorPLMTransactionDuplicate);
    transaction->EnableDeferredExecution();
    Record record;
    QOR_RETURN_IF_FAILED(DuplicateStreams(original, record.streams));
    QOR_RETURN_IF_FAILED(Describe(original, record));

    ComponentDescription description = DescriptionOf(product, record);
    description.type = original.GetPLMType();
    QORComponentId copy;
    QOR_RETURN_IF_FAILED(product.Create(description, copy));
    ScopeExit takeBack([&] { static_cast<void>(UnloadComponent(copy)); });  // on the way out: the failure is the answer
    {
        const ScopedPersistContext context(ScopedPersistContext::Operation::Open, {copy});
        QOR_RETURN_IF_FAILED(LoadContent(*library, copy, record));
        if (LoadStreams(*library, {copy}, rules, listener) != S_OK)
            return E_FAIL;
    }
    if (QORIxoStreamDescriptorsMediator* const mediator = QORIxoStreamDescriptorsMediator::Search(copy))
        QOR_RETURN_IF_FAILED(mediator->ResetSDStampsForDuplicate());
    takeBack.Dismiss();
    duplicate = copy;
    return transaction.Commit();
}

}  // namespace varnholt::host
