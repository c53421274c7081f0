/*
 * Checks that authoring streams are read ahead on a background thread while a batch is being
 * loaded, and that the loader copes when this reading is off, fails or is stopped. One group of
 * tests switches whole batches and uses ReadWatch to see which thread read which file. The other
 * drives the background reader by hand: Connected opens the connections, Start takes the batch as
 * its plan, and Take or SkipStream then goes through the streams in the order of the batch.
 */
#include "support/SwitchTest.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/Reports.h"
#include "varnholt/loading/stream_reading/QORTyxBackgroundIOs.h"
#include "varnholt/loading/stream_reading/QORTyxPreReadLockBytes.h"
#include "varnholt/platform/cache/QORRuzBepAccess.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/platform/storage/LockBytes.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace varnholt::test {
namespace {

constexpr const char* kEdit = "AuthoringFullEdit_Mode";

/// Counts the reads of each file by thread, and notices two that overlap.
class ReadWatch {
public:
    struct Reads {
        int byLoader = 0;
        int inBackground = 0;
    };

    // Filled under the mutex by both threads; the tests look at it without the lock, after the
    // switch has returned.
    std::map<std::string, Reads> reads;
    std::atomic<bool> overlapped = false;
    /// The background thread cannot open the stream of this rank, counted from 1.
    int unreadable = 0;

private:
    // Called from both threads for the file operations, and a failure returned here becomes the
    // result of that operation. Openings are counted on the background side, reads on both.
    HRESULT Note(FileOperation operation, const std::string& path)
    {
        const bool byLoader = std::this_thread::get_id() == m_loader;
        // The order of the conditions matters: the count rises for background openings alone. With
        // unreadable at 4 the fourth of them is refused; with 0 none is, because the first
        // comparison is already made with 1.
        if (operation == FileOperation::OpenForReading && !byLoader && ++m_openings == unreadable)
            return STG_E_ACCESSDENIED;
        if (operation != FileOperation::Read)
            return S_OK;

        // The exchange returns the former value, so true means that another read is between this
        // line and the reset below.
        if (m_reading.exchange(true))
            overlapped = true;
        // Stretches the background read, so that a loader which does not wait for it would be
        // caught inside.
        if (!byLoader)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_reading = false;

        // Locked after the watched stretch. Holding the mutex during it would make the reads take
        // turns and hide an overlap.
        const std::lock_guard lock(m_mutex);
        ++(byLoader ? reads[path].byLoader : reads[path].inBackground);
        return S_OK;
    }

    // The thread that builds the watch is taken for the loader, so the watch has to be built on
    // the thread that starts the switch.
    const std::thread::id m_loader = std::this_thread::get_id();
    std::mutex m_mutex;
    std::atomic<bool> m_reading = false;
    int m_openings = 0;
    // Declared last on purpose: the callback uses the members above, so it must be set up after
    // them and removed before they are destroyed.
    FileFaults m_faults{[this](FileOperation operation, const std::string& path) { return Note(operation, path); }};
};

class PreReading : public SwitchTest {
protected:
    // Counts files that had at least one background read, not the reads themselves.
    static int StreamsReadAhead(const ReadWatch& watch)
    {
        int streams = 0;
        for (const auto& [path, reads] : watch.reads)
            streams += reads.inBackground > 0;
        return streams;
    }

    // The expected value is the position at which the representation was stored. The last check
    // makes sure that the loaded document does not keep the stream that was read ahead.
    static void ExpectLoaded(const QORComponentId& representation, std::size_t value)
    {
        ASSERT_EQ(ModeOf(representation), kEdit);
        EXPECT_EQ(FeatureOf(representation).GetValue(), static_cast<double>(value));
        QORRef<QORILockBytes> stream;
        EXPECT_EQ(DocumentOf(representation).GetILockBytes(&stream.Out()), S_OK);
        EXPECT_FALSE(QORTyxPreReadLockBytes::Unwrap(stream));
    }

    static void LoadAll(const Components& representations)
    {
        ASSERT_EQ(SwitchAll(representations, kEdit), S_OK);
        for (std::size_t i = 0; i < representations.size(); ++i)
            ExpectLoaded(representations[i], i);
    }

    /// Authoring streams with the connections that a pre-fetch would give them.
    QORTyxStreamDescriptors Connected(std::size_t count)
    {
        QORTyxStreamDescriptors batch;
        for (const QORComponentId& representation : Store(std::vector<const char*>(count, "fea"))) {
            auto& sd = *batch.emplace_back(&AuthoringOf(representation));
            // Passing true makes the connection holder if there is none. ConnectionOf asks with
            // false and uses the answer unchecked, so it works for streams that have been through
            // here.
            const QORRuzBepUrlUsageLoadingCtx context(sd.GetIndexUrl(), sd.GetSessionStamp(), sd.GetLateType(),
                                                      sd.GetURLConnectionHolder(true));
            Require(QORRuzBepAccess::OpenConnection(context), "OpenConnection");
        }
        return batch;
    }

    static QORHovURLConnection& ConnectionOf(QORTyxStreamDescriptorObjectImpl& sd)
    {
        return *sd.GetURLConnectionHolder(false)->GetConnection();
    }

    static QORRef<QORILockBytes2> Take(QORTyxStreamDescriptorObjectImpl& sd)
    {
        QORRef<QORILockBytes2> stream;
        Require(QORTyxBackgroundIOs::GetLockBytes(sd.GetComponentId(), ConnectionOf(sd), stream), "GetLockBytes");
        return stream;
    }

    // Builds the string from a range and not from a terminated text, so zero bytes within the
    // stream are kept.
    static std::string ContentOf(QORILockBytes2& stream)
    {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
        Require(QORILockBytes2Services::ToMemory(stream, bytes, size), "ToMemory");
        return {bytes.get(), bytes.get() + size};
    }
};

TEST_F(PreReading, ReadsEachStreamOnceOnAnotherThread)
{
    const Components reps = Store(std::vector<const char*>(12, "fea"));
    const LogCapture log;
    // Built after Store, so the file operations of the preparation are not counted.
    const ReadWatch watch;
    LoadAll(reps);

    EXPECT_EQ(StreamsReadAhead(watch), 12);
    // A file belongs to one side: either the loader has it to itself, or the background reads it
    // once and the loader not at all.
    for (const auto& [path, reads] : watch.reads)
        EXPECT_TRUE(reads.inBackground == 0 || (reads.inBackground == 1 && reads.byLoader == 0))
            << path << ": " << reads.inBackground << " and " << reads.byLoader;
    EXPECT_FALSE(watch.overlapped);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(PreReading, CanBeSwitchedOff)
{
    // The variable is set in a process of its own, so it cannot reach the other tests.
    EXPECT_IN_A_FRESH_PROCESS({
        setenv("TYX_BACKGROUND_IOS", "0", 1);
        const Components reps = Store(std::vector<const char*>(12, "fea"));
        const ReadWatch watch;
        LoadAll(reps);
        EXPECT_EQ(StreamsReadAhead(watch), 0);
    });
}

TEST_F(PreReading, AStreamThatTheTaskCannotOpenOnlyEndsThePlan)
{
    const Components reps = Store(std::vector<const char*>(8, "fea"));
    const LogCapture log;
    ReadWatch watch;
    // Three streams are read ahead before the fourth opening fails. The plan ends there, and
    // LoadAll still expects all eight to be loaded, the rest by the loader itself.
    watch.unreadable = 4;
    LoadAll(reps);
    EXPECT_EQ(StreamsReadAhead(watch), 3);
    EXPECT_TRUE(log.Contains("Background IOs soft assert failed at"));
}

TEST_F(PreReading, ADamagedStreamFailsNoOther)
{
    const Components reps = Store(std::vector<const char*>(8, "fea"));
    Damage(AuthoringOf(reps[3]));
    const ReadWatch watch;
    // S_FALSE stands for a partial success: the damaged stream stays in PLM_Mode and its seven
    // neighbours must be complete.
    EXPECT_EQ(SwitchAll(reps, kEdit), S_FALSE);

    EXPECT_EQ(ModeOf(reps[3]), "PLM_Mode");
    for (const std::size_t i : {0, 1, 2, 4, 5, 6, 7})
        ExpectLoaded(reps[i], i);
    EXPECT_FALSE(watch.overlapped);
}

TEST_F(PreReading, GoesOnAfterASkippedStreamAndEndsWithTheBatch)
{
    static_assert(std::is_same_v<decltype(QORTyxBackgroundIOs::Start({})), std::uint8_t>, "answered as 1 or 0");
    static_assert(
        std::is_same_v<decltype(QORTyxPreReadLockBytes::Unwrap(std::declval<QORRef<QORILockBytes>&>())), std::uint8_t>,
        "answered as 1 or 0");
    static_assert(std::is_same_v<decltype(QORTyxBackgroundIOs::SoftAssert()), int>, "answered as the number 0");
    const QORTyxStreamDescriptors batch = Connected(4);
    // Three streams are too few for a plan and four are enough, so the batch below is the smallest
    // that starts one.
    EXPECT_EQ(QORTyxBackgroundIOs::Start({batch.begin(), batch.end() - 1}), 0);
    ASSERT_EQ(QORTyxBackgroundIOs::Start(batch), 1);

    for (std::size_t i = 0; i < batch.size(); ++i) {
        // A stream that nobody will take has to be announced, or the plan would wait at it. The
        // third stream still having a buffer shows that the plan went on.
        if (i == 1) {
            QORTyxBackgroundIOs::SkipStream(batch[i]->GetComponentId(), ConnectionOf(*batch[i]));
            continue;
        }
        const QORRef<QORILockBytes2> stream = Take(*batch[i]);
        EXPECT_TRUE(dynamic_cast<QORTyxPreReadLockBytes&>(*stream).HasBuffer());
        EXPECT_EQ(ContentOf(*stream), ReadFile(VaultFileOf(*batch[i])));
    }

    const LogCapture log;
    // The plan is over after the last stream. Asking for the first again still gives the right
    // bytes, read directly, but leaves a message in the log.
    EXPECT_EQ(ContentOf(*Take(*batch[0])), ReadFile(VaultFileOf(*batch[0])));
    EXPECT_TRUE(log.Contains("TYX-BIO"));
    EXPECT_EQ(QORTyxBackgroundIOs::SoftAssert(), 0);
}

TEST_F(PreReading, AnOpenStreamIsReadOnFromItsFileOnceThePlanEnds)
{
    const QORTyxStreamDescriptors batch = Connected(4);
    const std::string content = ReadFile(VaultFileOf(*batch[0]));
    const LogCapture log;
    ASSERT_TRUE(QORTyxBackgroundIOs::Start(batch));
    const QORRef<QORILockBytes2> stream = Take(*batch[0]);
    ASSERT_EQ(stream->Open(STGM_READ), S_OK);

    char tail[8];
    // Starts at 1 so that the 0 expected below must have been written by ReadAt.
    std::size_t read = 1;
    EXPECT_EQ(stream->ReadAt(content.size() + 1, tail, sizeof tail, &read), S_OK);
    EXPECT_EQ(read, 0u);

    QORTyxBackgroundIOs::Stop();  // with the next task under way
    // Three bytes are left and eight are asked for, so the call succeeds with read at 3. The
    // buffer belonged to the plan, hence the bytes must come from the file now.
    EXPECT_EQ(stream->ReadAt(content.size() - 3, tail, sizeof tail, &read), S_OK);
    EXPECT_EQ(std::string(tail, read), content.substr(content.size() - 3));
    EXPECT_EQ(stream->Close(), S_OK);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(stream->Close(), STG_E_INVALIDHANDLE);
}

}  // namespace
}  // namespace varnholt::test
