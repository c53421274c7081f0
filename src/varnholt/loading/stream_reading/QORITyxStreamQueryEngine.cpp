/*
 * Gives callers read-only access to the bytes of streams, for a batch of descriptors at a time.
 * AddQuery collects the queries and Run settles them in stages: from a connection the session
 * already has, then by refusing what is unavailable, and last by opening new connections together.
 * A query is pending while its result code is S_FALSE, and each stage hands on just the pending
 * ones. Results are read from the queries after Run. The running transaction matters throughout: a
 * save refuses every stream, and a switch allows additional streams alone, if the flags permit it.
 */
#include "varnholt/loading/stream_reading/QORITyxStreamQueryEngine.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/base/support/QORPLMSessionToolBox.h"
#include "varnholt/loading/stream_reading/DatabaseCheck.h"
#include "varnholt/platform/cache/QORRuzBepAccess.h"
#include "varnholt/platform/cache/QORRuzExposedCacheServices.h"
#include "varnholt/platform/components/QORProxyTransaction.h"
#include "varnholt/platform/object/QORObject.h"
#include "varnholt/platform/storage/QORILockBytes2Adapter.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

#include <unordered_set>

namespace {

using SD = QORTyxStreamDescriptorObjectImpl;

bool IsUnderSwitch()
{
    return QORProxyTransactionSearch::IsUnderTransaction(QorPLMTransactionSwitch);
}

bool IsUnderSave()
{
    return QORProxyTransactionSearch::IsUnderTransaction(QorPLMTransactionSave);
}

bool IsAdditionalStream(const SD& sd)
{
    return sd.GetAdditionalStreamForLoadState() != SD::AdditionalStreamState::None;
}

/// The plugged connection, or the one that the running switch has opened; else null.
std::unique_ptr<QORHovURLConnection> FindConnection(SD& sd)
{
    std::unique_ptr<QORHovURLConnection> plugged;
    int stamp = 0;
    static_cast<void>(sd.GetURLConnectionAndStamp(plugged, stamp));  // always S_OK
    // Without a plugged connection, an ordinary stream is left to the later stages; the holder is
    // consulted for additional streams alone.
    if (plugged || !IsAdditionalStream(sd))
        return plugged;

    const QORRuzHovURLConnectionHolder* const holder = sd.GetURLConnectionHolder(false);
    const QORHovURLConnection* const connection = holder ? holder->GetConnection() : nullptr;
    // The holder keeps its own connection, and the caller owns the clone.
    return QOR_CHECK(connection) ? connection->Clone() : nullptr;
}

/// A large file whose connection is on no plain file is opened anew, from its address in the vault.
bool IsLargeFile(const SD& sd, const QORHovURLConnection& connection)
{
    QORHovUrl url;
    // S_FALSE is the one answer that means no file access. An error from the check leaves the
    // stream to be served from the connection at hand.
    return sd.HoldsLargeFile() && SUCCEEDED(connection.GetUrl(url))
           && QORHovUrlAndStreamManager::SupportFileAccess(url) == S_FALSE;
}

// Wraps a stream so that opening it in a write mode is denied, while other modes go through to the
// wrapped object.
class QORTyxReadOnlyLockBytes : public QORILockBytes2Adapter {
public:
    using QORILockBytes2Adapter::QORILockBytes2Adapter;

    [[nodiscard]] HRESULT Open(QORStorageMode mode) override
    {
        return QORIsWriteMode(mode) ? E_ACCESSDENIED : Underlying().Open(mode);
    }
};

// One descriptor with its outcome. S_FALSE in RC marks a pending query, so it must not be used as
// a final result, and GetResult may be called only after Run.
struct StreamQuery : QORITyxStreamQueryEngine::Query {
    explicit StreamQuery(SD& descriptor)
        : sd(&descriptor)
    {
    }

    [[nodiscard]] HRESULT GetResult(QORRef<QORILockBytes2>& result) const override
    {
        QOR_ASSERT(S_FALSE != RC);
        result = stream;
        return RC;
    }

    bool IsPending() const { return RC == S_FALSE; }

    void Serve(const QORHovURLConnection& connection)
    {
        RC = connection.GetILockBytes2(stream);
        // An S_FALSE from the connection would look pending and send a served query on to the next
        // stage.
        QOR_ASSERT_TEXT(!IsPending(), "S_FALSE != query->RC");
        if (stream)
            stream = QORMakeRef<QORTyxReadOnlyLockBytes>(stream.Get());
    }

    // A counted reference keeps the descriptor alive from AddQuery to the end of Run, and longer
    // if the caller keeps the query.
    const QORRef<SD> sd;
    QORRef<QORILockBytes2> stream;
    HRESULT RC = S_FALSE;
    bool isLargeFile = false;
};

using Queries = std::vector<QORRef<StreamQuery>>;

/// Fails the queries for streams that were never stored, or that are neither cached nor current in the repository.
void RefuseUnavailable(const Queries& queries)
{
    QORQuvSet<SD*> outdated;
    for (const QORRef<StreamQuery>& query : queries) {
        SD& sd = *query->sd;
        // In a switch no new connection is opened: whatever the session could not serve is refused
        // here.
        if (IsUnderSwitch())
            query->RC = E_ACCESSDENIED;
        else if (!sd.GetIndexUrl().IsSet() || QORPLMSessionToolBox::CheckComponentUsage(sd.GetComponentId()) != S_OK)
            query->RC = E_FAIL;
        else if (!QORRuzExposedCacheServices::HasThisURLBeenStreamed(
                     sd.GetIndexUrl(), sd.GetModificationStatus().lastStream, sd.GetLateType()))
            outdated.Insert(&sd);
    }
    if (outdated.IsEmpty())
        return;

    // The call removes the current descriptors, so those still in the set afterwards are the ones
    // to fail. Without a repository that is all of them.
    QORTyxCheckSDsAgainstDatabase(outdated);
    for (const QORRef<StreamQuery>& query : queries) {
        if (outdated.Contains(query->sd.Get()))
            query->RC = E_FAIL;
    }
}

void ServeFromNewConnections(const Queries& queries)
{
    // Contexts are in the order of the queries, and the loop below pairs them by index.
    std::vector<QORRef<QORRuzBepUrlUsageLoadingCtx>> contexts;
    for (const QORRef<StreamQuery>& query : queries) {
        SD& sd = *query->sd;
        // A holder may exist beforehand for a large file, whose session connection was passed
        // over; for other streams it would mean a connection that was missed.
        QOR_ASSERT_TEXT(query->isLargeFile || !sd.GetURLConnectionHolder(false), "!holder");
        contexts.push_back(QORMakeRef<QORRuzBepUrlUsageLoadingCtx>(sd.GetIndexUrl(),
                                                                   sd.GetModificationStatus().lastStream,
                                                                   sd.GetLateType(), sd.GetURLConnectionHolder(true)));
        contexts.back()->EnableLocalVaultCaching();
    }

    const HRESULT opened = QORRuzBepAccess::OpenConnections(contexts);
    for (std::size_t i = 0; i < queries.size(); ++i) {
        // Each context is judged by its own connection, so one that cannot be opened does not
        // spoil the others. If the call succeeded as a whole but this connection is absent, the
        // query gets E_UNEXPECTED.
        if (const QORHovURLConnection* connection = contexts[i]->GetConnection())
            queries[i]->Serve(*connection);
        else
            queries[i]->RC = FAILED(opened) ? opened : E_UNEXPECTED;
        // The holder served this opening only. Left in place, it would trip the assertion above in
        // a later run.
        queries[i]->sd->SetURLConnectionHolder(nullptr);
    }
}

class StreamQueryEngine : public QORITyxStreamQueryEngine {
public:
    explicit StreamQueryEngine(std::uint32_t flags)
        : m_flags(flags)
    {
    }

    QORRef<Query> AddQuery(QORBaseUnknown* descriptor) override
    {
        SD* const sd = QORSysDynamicCast<SD>(descriptor);
        // Null answers an object of another type and a descriptor already added since the last
        // Run.
        if (!sd || !m_queried.insert(sd).second)
            return nullptr;
        return m_queries.emplace_back(QORMakeRef<StreamQuery>(*sd));
    }

    [[nodiscard]] HRESULT Run() override
    {
        // Both collections are emptied first, so the engine can take a new batch, including
        // descriptors it has served before. The local list keeps the queries alive meanwhile.
        m_queried.clear();
        const Queries queries = std::exchange(m_queries, {});
        for (const QORRef<StreamQuery>& query : queries)
            ServeFromSession(*query);

        Queries pending = queries;
        for (const auto pass : {RefuseUnavailable, ServeFromNewConnections}) {
            // Filtering before each pass keeps settled queries away from it. Of five queries with
            // three served from the session, the first pass gets two; if it fails one, the second
            // pass opens one.
            std::erase_if(pending, [](const QORRef<StreamQuery>& query) { return !query->IsPending(); });
            if (!pending.empty())
                pass(pending);
        }

        // Every query has been settled by now. The answer is the first failure in the order of
        // adding, and the results of the other queries remain readable. Without a failure, the
        // last query's code is returned.
        for (const QORRef<StreamQuery>& query : queries)
            QOR_RETURN_IF_FAILED(query->RC);
        return queries.empty() ? S_OK : queries.back()->RC;
    }

private:
    bool Has(Flag flag) const { return m_flags & flag; }

    void ServeFromSession(StreamQuery& query) const
    {
        SD& sd = *query.sd;
        // Tested before IsRefused, which reads the component and the stamps of the descriptor.
        if (sd.IsNull() || !sd.GetComponentId()) {
            query.RC = E_INVALIDARG;
        } else if (IsRefused(sd)) {
            query.RC = E_ACCESSDENIED;
        } else if (const std::unique_ptr<QORHovURLConnection> connection = FindConnection(sd)) {
            query.isLargeFile = IsLargeFile(sd, *connection);
            // Left pending although a connection was found, so that a later stage opens the file
            // from its vault address. An additional stream must not come this way, since a switch
            // would refuse it there.
            if (query.isLargeFile)
                QOR_ASSERT_TEXT(!IsAdditionalStream(sd), "!SD->GetAdditionalStreamForLoadState()");
            else
                query.Serve(*connection);
        }
    }

    // One condition is enough to refuse. The transaction is asked about again here, which covers
    // an engine created before a switch or save began.
    bool IsRefused(const SD& sd) const
    {
        return (!Has(AnyLateType) && !QORObjectMetaType::IsAKindOf(sd.GetLateType(), tyx_cst().QORNonZYREXDocument))
               || (!Has(AcceptAuthoring) && sd.HasAuthoringFormat())
               || (IsUnderSwitch() && !(Has(AllowedInSwitch) && IsAdditionalStream(sd))) || IsUnderSave()
               || (!Has(AcceptModified) && !sd.IsStampInSynchro(QORVrimStampPurpose::LastSave))
               || (!Has(NoSynchroCheck) && IsOutOfSynchro(sd))
               || (!QORTyxVariables::CollaborativeAccess() && sd.GetKey().HasCollaborativeRole());
    }

    bool IsOutOfSynchro(const SD& sd) const
    {
        const QORTyxComponentStreamsAccess access(sd.GetComponentId());
        QORTyxSynchroData data{access};
        // With modified streams accepted, the comparison is with the last stream instead of the
        // session, in line with the last-save check that the same flag turns off in IsRefused.
        const auto source = Has(AcceptModified) ? QORTyxSynchroSource::LastStream : QORTyxSynchroSource::Session;
        // S_FALSE alone means out of step; an error code does not refuse the stream.
        return sd.IsSynchronized(data, source) == S_FALSE;
    }

    std::uint32_t m_flags;
    Queries m_queries;
    std::unordered_set<const SD*> m_queried;
};

}  // namespace

QORRef<QORITyxStreamQueryEngine> QORITyxStreamQueryEngine::Create(std::uint32_t flags)
{
    // No engine is given during a save, whatever the flags are.
    if (IsUnderSave() || (IsUnderSwitch() && !(flags & AllowedInSwitch)))
        return nullptr;
    return QORMakeRef<StreamQueryEngine>(flags);
}

HRESULT QORITyxStreamQueryEngine::QueryOneStream(QORBaseUnknown* descriptor, std::uint32_t flags,
                                                 QORRef<QORILockBytes2>& stream)
{
    // Cleared first, so that the early returns below leave the caller with no stale stream.
    stream.Reset();
    const QORRef<QORITyxStreamQueryEngine> engine = Create(flags);
    if (!engine)
        return E_ACCESSDENIED;
    const QORRef<Query> query = engine->AddQuery(descriptor);
    // A new engine has no duplicates, so null means that the descriptor is null or of another
    // type.
    if (!query)
        return E_INVALIDARG;
    static_cast<void>(engine->Run());  // the query holds its own result, answered below
    return query->GetResult(stream);
}
