/*
 * Keeps a loader's stream reads one step ahead: while one document is loaded, a background task
 * copies the next stream into memory. `Start` puts a plan in `s_data`; each request for a stream
 * then moves it on by one position in `TakeNext`, which waits for that position's task, hands over
 * its wrapper and submits the following one. Requests must come in batch order, since a task is
 * matched to its position by counting and then checked by URL. On a mismatch or failure
 * `GetLockBytes` drops the plan and falls back on the connection's own stream.
 */
#include "varnholt/loading/stream_reading/QORTyxBackgroundIOs.h"

#include "varnholt/base/diagnostics/QORTyxTestHooks.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/loading/stream_reading/QORTyxPreReadLockBytes.h"
#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/QORObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/QORIQuvBackgroundTasks.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/storage/open_save/QORITyxStreamReadAhead.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

#include <algorithm>

namespace {

using SD = QORTyxStreamDescriptorObjectImpl;
using Wrapper = QORTyxPreReadLockBytes;

/// Below this many streams a thread costs more than it saves.
constexpr int kSmallestPlan = 4;

// The default argument is evaluated where this is called, so the log names the check that failed
// and not this helper.
[[nodiscard]] HRESULT SoftFailure(std::source_location place = std::source_location::current())
{
    QORTyxBackgroundIOs::SoftAssert(place);
    return E_FAIL;
}

// The class must be exactly `vmz` or derive from `QORFeatureDocument`. A descriptor that already
// has its document is not read ahead.
bool IsEligible(const SD& descriptor)
{
    const QORMetaClass* const meta = QORObjectMetaType::find(descriptor.GetLateType());
    return QOR_CHECK(meta) && !descriptor.GetDocument()
           && (tyx_cst().vmz == meta->IsA() || meta->IsAKindOf(tyx_cst().QORFeatureDocument));
}

/// The connection that the pre-fetch has opened; null when there is none.
QORHovURLConnection* ConnectionOf(SD& descriptor)
{
    const QORRuzHovURLConnectionHolder* const holder = descriptor.GetURLConnectionHolder(false);
    return holder ? holder->GetConnection() : nullptr;
}

// A null connection or a failed `GetUrl` counts as a mismatch, so the result of `ConnectionOf` can
// be passed unchecked.
bool HasUrl(const QORHovURLConnection* connection, const QORHovUrl& expected)
{
    QORHovUrl url;
    return connection && SUCCEEDED(connection->GetUrl(url)) && url == expected;
}

/// Reads one stream. On its thread it touches nothing but its own members.
class QORTyxBackgroundIOTask : public QORQuvBackgroundTask {
public:
    QORTyxBackgroundIOTask(QORHovUrl url, QORIRuzPowerIOLockBytes& stream)
        : m_url(std::move(url))
        , m_stream(&stream)
    {
        // Copied on the loading thread, so that `Run` need not look up the hooks from its own.
        if (const QORTyxTestHooksStruct* hooks = QORTyxTestHooksStruct::Find())
            m_hook = hooks->OnBackgroundTask;
    }

    // A result that was never taken, as when the plan ends early, still holds its opening of the
    // stream, which is given up here. After `TakeResult` the member is null and nothing happens.
    ~QORTyxBackgroundIOTask() override
    {
        if (m_result)
            m_result->ReleaseBuffer();
    }

    void Run() override
    {
        if (m_hook)
            m_hook();
        const QORRuzIncidentInhibitor silence;
        m_result = Wrapper::Read(*m_stream);
    }

    const QORHovUrl& GetUrl() const { return m_url; }
    /// Null when the stream could not be opened.
    QORRef<Wrapper> TakeResult() { return std::move(m_result); }

private:
    QORHovUrl m_url;
    QORRef<QORIRuzPowerIOLockBytes> m_stream;
    std::function<void()> m_hook;
    QORRef<Wrapper> m_result;
};

/// The reading of one batch. At most one task runs ahead of the loader.
class Plan {
public:
    Plan(QORTyxStreamDescriptors batch, std::vector<bool> eligible)
        : m_batch(std::move(batch))
        , m_eligible(std::move(eligible))
    {
    }

    ~Plan()
    {
        // Reads take no lock from here on, so the thread ends first.
        m_tasks.Reset();
        // While a wrapper has a copy, the stream beneath is closed. Dropping the copy first opens
        // it for readers that are still open, before the documents get their streams back.
        ReleaseCurrent();
        for (const QORRef<SD>& descriptor : m_batch) {
            QORRef<QORILockBytes> stream;
            QORDocument* const document = descriptor->GetDocument();
            if (document && SUCCEEDED(document->GetILockBytes(&stream.Out())) && Wrapper::Unwrap(stream))
                // Fails only for a document with no data, which reads nothing.
                static_cast<void>(document->SetILockBytes(stream.Get()));
        }
    }

    /// The wrapper of the next descriptor; S_FALSE and none when its stream is not read ahead.
    [[nodiscard]] HRESULT TakeNext(const QORHovURLConnection& connection, QORRef<Wrapper>& wrapper)
    {
        if (m_taken == m_batch.size())
            return E_FAIL;
        const std::size_t position = m_taken++;
        // With five eligible streams, the first call submits 0, waits for it and submits 1 on its
        // way out; the second finds `m_submitted` at 2 and submits nothing here. The loop works
        // again after an ineligible stream or one without a copy, as nothing was submitted ahead
        // then.
        while (m_submitted <= position) {
            if (FAILED(SubmitNext()))
                return SoftFailure();
        }
        if (!m_eligible[position])
            return S_FALSE;

        QORRef<QORQuvBackgroundTask> finished;
        // `Skip` may have put the next task on hold after it was submitted, in which case the loop
        // above has not resumed it.
        m_tasks->Resume();
        if (FAILED(m_tasks->WaitForNext(finished)))
            return E_FAIL;
        // Ineligible positions have no task and earlier ones were waited for, so the finished task
        // is the one for `position`.
        auto& task = static_cast<QORTyxBackgroundIOTask&>(*finished);
        if (!HasUrl(&connection, task.GetUrl()))
            return SoftFailure();
        if (QORTyxAreDevelopmentChecksActive())
            QOR_ASSERT_TEXT(HasUrl(ConnectionOf(*m_batch[position]), task.GetUrl()),
                            "SDURlConnection && SUCCEEDED(SDURlConnection->GetUrl(SDUrl)) && SDUrl == connectionUrl");

        // The previous copy goes before another read is submitted, so at most two are in memory:
        // the one being loaded from and the one read ahead.
        ReleaseCurrent();
        wrapper = m_current = task.TakeResult();
        if (!wrapper)
            return E_FAIL;
        // Without a copy the loader reads this stream under the shared lock, and a read ahead
        // would hold that lock for its whole length. `SubmitNext` may answer S_FALSE here although
        // a wrapper is set, so callers must look at the wrapper.
        return wrapper->HasBuffer() ? SubmitNext() : S_OK;
    }

    /// For a loader that reads without the lock.
    void Skip()
    {
        // The call to `GetLockBytes` before this may have submitted the next read, which must not
        // run beside a loader that takes no lock.
        m_tasks->Hold();
        ReleaseCurrent();
    }

private:
    // Moves past one position even when it submits nothing. S_FALSE means the end of the batch or
    // an ineligible stream, and is no reason to end the plan.
    [[nodiscard]] HRESULT SubmitNext()
    {
        const std::size_t position = m_submitted++;
        if (position >= m_batch.size() || !m_eligible[position])
            return S_FALSE;

        const QORHovURLConnection* const connection = ConnectionOf(*m_batch[position]);
        QORRef<QORILockBytes2> stream;
        QORHovUrl url;
        if (!connection || FAILED(connection->GetILockBytes2(stream)) || FAILED(connection->GetUrl(url)))
            return SoftFailure();
        const QORIRuzPowerIOLockBytes_var powerStream = stream;
        if (!powerStream)
            return SoftFailure();

        m_tasks->Resume();
        return m_tasks->Submit(QORMakeRef<QORTyxBackgroundIOTask>(url, *powerStream).Get());
    }

    void ReleaseCurrent()
    {
        if (const QORRef<Wrapper> current = std::move(m_current))
            current->ReleaseBuffer();
    }

    QORRef<QORIQuvBackgroundTasks> m_tasks = QORIQuvBackgroundTasks::Create();
    QORTyxStreamDescriptors m_batch;
    // Same length and order as `m_batch`.
    std::vector<bool> m_eligible;
    std::size_t m_taken = 0;
    std::size_t m_submitted = 0;
    QORRef<Wrapper> m_current;
};

// Has no lock, because tasks work on their own members and leave the plan to the loading thread.
std::unique_ptr<Plan> s_data;

/// Lets the loaders of the storage take their streams from the plan.
class QORTyxStreamReadAhead : public QORITyxStreamReadAhead {
    QOR_CLASS(QORTyxStreamReadAhead, QORITyxStreamReadAhead);

public:
    [[nodiscard]] HRESULT GetLockBytes(const QORComponentId& component, const QORHovURLConnection& connection,
                                       QORRef<QORILockBytes2>& stream) override
    {
        return QORTyxBackgroundIOs::GetLockBytes(component, connection, stream);
    }

    void SkipStream(const QORComponentId& component, const QORHovURLConnection& connection) override
    {
        QORTyxBackgroundIOs::SkipStream(component, connection);
    }

    // True also for a wrapper without a copy; false for null.
    bool IsPlanned(const QORILockBytes* stream) override { return dynamic_cast<const Wrapper*>(stream) != nullptr; }
};

}  // namespace

QOR_DEFINE_CLASS(QORTyxStreamReadAhead);
QOR_ANSWERS(QORTyxStreamReadAhead, QORITyxStreamReadAhead);
QOR_CREATABLE_AS(QORTyxStreamReadAhead, "QORTyxStreamReadAhead");

std::uint8_t QORTyxBackgroundIOs::Start(QORTyxStreamDescriptors batch)
{
    if (varnholt::IntVariable<"TYX_BACKGROUND_IOS", 1>() == 0)
        return 0;
    QOR_ASSERT(!s_data);
    if (std::ssize(batch) < kSmallestPlan)
        return 0;

    std::vector<bool> eligible;
    for (const QORRef<SD>& descriptor : batch)
        eligible.push_back(IsEligible(*descriptor));
    // Ineligible streams stay in the batch, because the loader asks for them too and positions
    // must match. Six streams with three eligible get no plan.
    if (std::count(eligible.begin(), eligible.end(), true) < kSmallestPlan)
        return 0;
    s_data = std::make_unique<Plan>(std::move(batch), std::move(eligible));
    return 1;
}

void QORTyxBackgroundIOs::Stop()
{
    s_data.reset();
}

HRESULT QORTyxBackgroundIOs::GetLockBytes(const QORComponentId& component, const QORHovURLConnection& connection,
                                          QORRef<QORILockBytes2>& stream)
{
    QORRef<Wrapper> wrapper;
    // The failure may come from submitting the next stream, with `wrapper` already set. `Stop`
    // then releases its copy and its opening, and the wrapper is not handed out.
    if (s_data && component && FAILED(s_data->TakeNext(connection, wrapper))) {
        Stop();
        SoftAssert();
    }
    if (!s_data || !component)
        return connection.GetILockBytes2(stream);

    // A stream that is not read ahead is wrapped too, so that its reads take the same lock as the
    // background ones.
    if (!wrapper) {
        QOR_RETURN_IF_FAILED(connection.GetILockBytes2(stream));
        wrapper = QORMakeRef<Wrapper>(stream.Get());
    }
    stream = wrapper;
    return S_OK;
}

void QORTyxBackgroundIOs::SkipStream(const QORComponentId& component, const QORHovURLConnection& connection)
{
    if (!s_data || !component)
        return;
    QORRef<QORILockBytes2> unused;
    // Taking the stream only moves the plan past it.
    static_cast<void>(GetLockBytes(component, connection, unused));
    // The call above may have ended the plan.
    if (s_data)
        s_data->Skip();
}

int QORTyxBackgroundIOs::SoftAssert(std::source_location place)
{
    logerr('W', "TYX-BIO") << "Background IOs soft assert failed at " << varnholt::SourcePlace(place.file_name()) << '('
                           << place.line() << ')';
    return 0;
}
