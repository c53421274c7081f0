/*
 * Turns a switch request into one batch opening of connections. `PrepareSDsPrefetch` gathers the
 * descriptors with their contexts, `AdoptDownloads` can supply connections that exist already,
 * `OpenPrefetchConnections` opens the rest, and `Reset` takes back what was left on the
 * descriptors. Downloads must be adopted before the opening, which forgets them on every way out.
 * The marks on additional streams decide which ones the opening may do without.
 */
#include "varnholt/loading/stream_reading/StreamPrefetch.h"

#include "varnholt/base/diagnostics/QORTyxTestHooks.h"
#include "varnholt/loading/switch_engine/SwitchTraces.h"
#include "varnholt/platform/cache/QORRuzBepAccess.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingModeTransitionRequest.h"

#include <algorithm>

namespace varnholt {
namespace {

using SD = QORTyxStreamDescriptorObjectImpl;
using State = SD::AdditionalStreamState;

/// The streams to load, then those only read alongside. With `marked`, the additional ones are marked and appended.
QORTyxSDList ListStreams(QORTyxLoadingModeTransitionRequest& request, QORTyxSDList* marked)
{
    QORTyxSDList streams;
    QORTyxSDList additional;
    const bool listed =
        SUCCEEDED(request.GetSDsToLoad(streams)) && SUCCEEDED(request.GetAdditionalSDsForLoad(additional));
    QOR_ASSERT_TEXT(listed, "SUCCEEDED(hr)");

    for (const QORRef<SD>& sd : additional) {
        QOR_ASSERT_TEXT(sd, "SD");
        QOR_CHECK_TEXT(sd->GetAdditionalStreamForLoadState() == State::None, "!SD->GetAdditionalStreamForLoadState()");
        QOR_CHECK_TEXT(!sd->GetURLConnectionHolder(false), "!SD->GetTarvIOConnexionHolder(FALSE)");

        // A stream in both lists is entered once. Its mark `AlsoLoaded` keeps `IsDispensable` from
        // giving it up, since a document of its own depends on it.
        const bool alsoLoaded = std::ranges::find(streams, sd) != streams.end();
        if (!alsoLoaded)
            streams.push_back(sd);
        if (marked) {
            sd->SetAdditionalStreamForLoadState(alsoLoaded ? State::AlsoLoaded : State::ReadAlongside);
            marked->push_back(sd);
        }
    }
    // A large file is copied when its document is opened.
    std::erase_if(streams, [](const QORRef<SD>& sd) { return sd->NeedsLargeFileCopy(SD::LargeFilePurpose::Load); });
    // Marking came before the erasure, so an additional large file is marked but gets no context.
    // `Reset` reaches it through `m_marked`, not through `m_streams`.
    return streams;
}

StreamPrefetch::Context MakeContext(SD& sd)
{
    auto context = QORMakeRef<QORRuzBepUrlUsageLoadingCtx>(sd.GetIndexUrl(), sd.GetSessionStamp(), sd.GetLateType(),
                                                           sd.GetURLConnectionHolder(true));
    // A negative size, such as -1, is passed on as 0.
    context->SetStreamSize(std::max<std::int64_t>(sd.GetStreamSize(), 0));
    context->EnableLocalVaultCaching();
    return context;
}

/// A visualisation that a document only reads alongside its own stream.
bool IsDispensable(const SD& sd)
{
    return sd.GetAdditionalStreamForLoadState() == State::ReadAlongside
           && (sd.MatchKey(QORTyxLoadableDataUniqueKey::AuthoringVisu())
               || sd.MatchKey(QORTyxLoadableDataUniqueKey::AuthoringVisu2()));
}

}  // namespace

StreamPrefetch::StreamPrefetch() = default;
// Does not call `Reset`: marks and connection holders sit on the descriptors and stay there until
// it is called.
StreamPrefetch::~StreamPrefetch() = default;

void StreamPrefetch::PrepareSDsPrefetch(QORTyxLoadingModeTransitionRequest& request)
{
    for (const QORRef<SD>& sd : ListStreams(request, &m_marked))
        m_streams.push_back({sd, MakeContext(*sd)});
}

void StreamPrefetch::PrepareSDsPrefetch(QORTyxLoadingModeTransitionRequest& request, std::vector<Context>& contexts)
{
    for (const QORRef<SD>& sd : ListStreams(request, nullptr))
        contexts.push_back(MakeContext(*sd));
}

HRESULT StreamPrefetch::AdoptDownloads(std::span<const Context> contexts)
{
    m_alreadyDownloadedUrls.reserve(contexts.size());
    for (const Context& context : contexts) {
        // A context without a connection never enters the set, so it cannot count as a duplicate.
        // A real duplicate also discards what earlier calls adopted, and those streams are then
        // opened like the others.
        if (context->GetConnection() && !QOR_CHECK_TEXT(m_alreadyDownloadedUrls.insert(context).second, "!old")) {
            m_alreadyDownloadedUrls.clear();
            return E_UNEXPECTED;
        }
    }
    return YesOrNo(HasDownloads());
}

bool StreamPrefetch::ReuseDownload(const Stream& stream) const
{
    // The lookup goes by `Hash` and `Cmp`, not by address, so a download made with another context
    // object for the same stream is found.
    const auto download = m_alreadyDownloadedUrls.find(stream.context);
    if (download == m_alreadyDownloadedUrls.end() || !(*download)->GetConnection())
        return false;

    // Replaces the holder with which the stream's own context was made; that context is then left
    // out of the batch.
    stream.descriptor->SetURLConnectionHolder(&(*download)->GetURLConnectionHolder());
    if (const auto* hooks = QORTyxTestHooksStruct::Find(); hooks && hooks->OnDownloadReused)
        hooks->OnDownloadReused();
    return true;
}

HRESULT StreamPrefetch::OpenPrefetchConnections()
{
    // Stands before the early return, so that downloads are dropped even when no stream was
    // entered.
    const ScopeExit forget([this] { m_alreadyDownloadedUrls.clear(); });
    if (m_streams.empty())
        return S_OK;

    return TracedStep("Retrieve Stream For TarvIo", [this] {
        std::vector<Context> wanted;
        std::vector<Context> needed;
        for (const Stream& stream : m_streams) {
            if (ReuseDownload(stream))
                continue;
            wanted.push_back(stream.context);
            if (!IsDispensable(*stream.descriptor))
                needed.push_back(stream.context);
        }

        const HRESULT result = wanted.empty() ? S_OK : QORRuzBepAccess::OpenConnections(wanted);
        // A second try makes sense only with a shorter list that is not empty. If two of five
        // wanted streams are dispensable, the other three are tried again and their result counts;
        // if none is, the first failure stands.
        const bool retry = FAILED(result) && !needed.empty() && needed.size() < wanted.size();
        return retry ? QORRuzBepAccess::OpenConnections(needed) : result;
    });
}

void StreamPrefetch::Reset()
{
    // The member is emptied before the loop runs, so a repeated `Reset` finds nothing to do.
    for (const Stream& stream : std::exchange(m_streams, {}))
        stream.descriptor->SetURLConnectionHolder(nullptr);
    for (const QORRef<SD>& sd : std::exchange(m_marked, {}))
        sd->SetAdditionalStreamForLoadState(State::None);
}

}  // namespace varnholt
