/*
 * Checks a stream cache and the vault behind it, through files in a temporary folder. The fixture
 * points the global environment at that folder and opens one context in the shared transactions
 * manager. A test declares a stream, prepares it in the cache and writes through its connection.
 * It then flushes to keep the content in the cache, communicates to put it in the vault, or
 * aborts. Reading goes back through `Load`, which turns a miss into a word, so that several
 * results can be compared as one string.
 */
#include "support/platform/Storages.h"
#include "support/platform/TemporaryFolder.h"
#include "varnholt/platform/cache/QORRuzBepAccess.h"
#include "varnholt/platform/cache/QORRuzBepGenerator.h"
#include "varnholt/platform/cache/QORRuzExposedCacheServices.h"
#include "varnholt/platform/cache/QORRuzTarvIOTransactionsManager.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/platform/vault/QORHovEnv.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace varnholt::test {
namespace {

namespace fs = std::filesystem;
using Services = QORRuzExposedCacheServices;
using Vault = QORHovUrlAndStreamManager;

// Writes the same four bytes whatever result it was given, so a streamer built with a failure code
// has already put content in its target when it reports the failure.
class TextStreamer : public QORRuzFileStreamer {
public:
    explicit TextStreamer(HRESULT result = S_OK)
        : m_result(result)
    {
    }
    HRESULT Stream(QORILockBytes2& target) override
    {
        static_cast<void>(target.WriteAt(0, "made", 4, nullptr));  // the answer is the one that the test sets
        return m_result;
    }
    // Used unchanged as part of a path, this type would climb out of its folder.
    QORUnicodeString GetType() const override { return "../txt"; }

private:
    HRESULT m_result;
};

class StreamCache : public testing::Test {
protected:
    // The environment is global, so it has to be redirected before a test touches the cache or the
    // vault. The manager is shared as well; a fresh `m_transaction` keeps the context of one test
    // apart from that of the next.
    StreamCache()
    {
        QORHovEnv::env.vaultFolder = m_folder.Path("vault");
        QORHovEnv::env.cacheFolder = m_folder.MakeFolder("cache");
        EXPECT_EQ(S_OK, m_manager.NewStreamMgtContext(QORRuzStreamMgtKind::Vault, m_transaction));
    }

    // A null connection and one that can't give its bytes both read as "none", which lets callers
    // join results without checking each one first.
    static std::string Content(const QORHovURLConnection* connection)
    {
        QORRef<QORILockBytes2> lockBytes;
        return connection && SUCCEEDED(connection->GetILockBytes2(lockBytes)) ? ContentOf(*lockBytes) : "none";
    }

    // Asks with a type other than the "Part" that `Write` saves under, so a hit also shows that
    // the type doesn't decide which entry is found.
    static std::string Load(const QORHovUrl& url, int stamp, bool caching = false)
    {
        QORRuzBepUrlUsageLoadingCtx context({url, stamp, "other type"});
        context.EnableLocalVaultCaching(caching);
        // Content found nowhere leaves no connection, which reads as "none".
        static_cast<void>(QORRuzBepAccess::OpenConnection(context));
        return Content(context.GetConnection());
    }

    // Declaring has to come first, because `PrepareInCache` works on what the transaction knows.
    // Once this succeeds, the stream has a connection to write to or read from.
    HRESULT Prepare(QORRuzBepUrlUsageSavingCtx& stream)
    {
        QOR_RETURN_IF_FAILED(m_manager.DeclareStream(m_transaction, stream));
        return m_manager.PrepareInCache(m_transaction);
    }

    // Leaves the content pending in the transaction: the caller still has to flush it or
    // communicate it. The saving context ends with this call, yet a later flush still finds the
    // content. A failed `ASSERT_EQ` returns from this helper alone, and the test goes on.
    void Write(int stamp, std::string_view content)
    {
        QORRuzBepUrlUsageSavingCtx stream({m_url, stamp, "Part"});
        ASSERT_EQ(Prepare(stream), S_OK);
        QORRef<QORILockBytes2> target;
        EXPECT_EQ(S_OK, stream.GetConnection()->GetILockBytes2(target));
        ASSERT_EQ(Vault::CopyILB2ToILB2(MemoryLockBytes(content).Get(), target.Get()), S_OK);
    }

    bool IsInVault(const QORHovUrl& url) const
    {
        std::uint64_t size = 0;
        return SUCCEEDED(Vault::GetStreamSize(url, size));
    }

    // Declared first, so it is destroyed after the other members.
    TemporaryFolder m_folder;
    QORRuzTarvIOTransactionsManager& m_manager = QORRuzTarvIOTransactionsManager::GetTarvIoTransactionManager();
    const QORUuid m_transaction;
    const QORHovUrl m_url{"TRIXELVS", "site", "../stream"};
};

TEST_F(StreamCache, EntriesAreFoundByAddressAndStamp)
{
    Write(12, "twelve");
    Write(5, "five");
    ASSERT_EQ(m_manager.FlushToPersistentCache(m_transaction), S_OK);
    EXPECT_FALSE(IsInVault(m_url));
    // Stamp 0 asks for no particular stamp and gets the highest one: "twelve" wins although "five"
    // was written later. Stamp 7 matches neither 5 nor 12 and finds nothing.
    EXPECT_EQ(Load(m_url, 5) + Load(m_url, 0) + Load(m_url, 7), "fivetwelvenone");

    // An entry saved with stamp 0 answers for stamps that have no entry of their own, so 7 now
    // reads "unstamped". The second write with stamp 5 replaces "five" by "abc".
    Write(0, "unstamped");
    Write(5, "abc");
    ASSERT_EQ(m_manager.FlushToPersistentCache(m_transaction), S_OK);
    ASSERT_EQ(m_manager.EndStreamMgtContext(m_transaction), S_OK);
    EXPECT_EQ(Load(m_url, 7) + Load(m_url, 5), "unstampedabc");
    EXPECT_TRUE(Services::HasThisURLBeenStreamed(m_url, 12, ""));
    // The test for a streamed URL wants the exact stamp: 7 fails here although `Load` has just
    // found the unstamped content for it.
    EXPECT_FALSE(Services::HasThisURLBeenStreamed(m_url, 7, "Part"));

    const QORRuzResourceReference resources[] = {{{"TRIXELVS", "", "unknown"}, 5}, {m_url, 5}};
    std::vector<QORMD5> digests;
    ASSERT_EQ(Services::GetMD5sInCache(resources, digests), S_OK);
    // An unknown resource doesn't fail the call. It gets the default digest in its own place, so
    // the digests stay aligned with the resources; the second one is the MD5 of "abc".
    EXPECT_EQ(digests.at(0), QORMD5::DEFAULT_QORMD5);
    EXPECT_EQ(digests.at(1).ConvertToHexaString(), "900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(StreamCache, WhatIsNotFlushedGoesWithItsContext)
{
    // Prepared but left without content, so it doesn't count as streamed and the flush has nothing
    // to keep.
    QORRuzBepUrlUsageSavingCtx unwritten({m_url, 2});
    ASSERT_EQ(Prepare(unwritten), S_OK);
    EXPECT_FALSE(Services::HasThisURLBeenStreamed(m_url, 2, ""));
    EXPECT_EQ(m_manager.FlushToPersistentCache(m_transaction), STG_E_FILENOTFOUND);
    EXPECT_EQ(m_manager.AbortStreamMgtContext(m_transaction), S_OK);
    // A second abort with nothing left to undo still succeeds, and the context stays open for the
    // `Write` that follows.
    EXPECT_EQ(m_manager.AbortStreamMgtContext(m_transaction), S_OK);

    Write(3, "three");
    {
        // The fault lasts for this block. The failed transfer keeps the stream pending, which is
        // why the same call succeeds right after it.
        const FileFaults faults(FileOperation::Write, STG_E_MEDIUMFULL);
        EXPECT_EQ(m_manager.CommunicateWithVault(m_transaction), STG_E_MEDIUMFULL);
    }
    EXPECT_EQ(m_manager.CommunicateWithVault(m_transaction), S_OK);
    EXPECT_EQ(m_manager.EndStreamMgtContext(m_transaction), S_OK);
    // Communicating fills the vault but not the persistent cache. With no flush, the cache copy
    // goes when the context ends, and the load below gets "three" from the vault.
    EXPECT_TRUE(fs::is_empty(m_folder.Path("cache")));
    EXPECT_EQ(Load(m_url, 3), "three");

    // An ended context refuses new streams, but its identifier can be opened again, even with
    // another kind.
    EXPECT_EQ(m_manager.DeclareStream(m_transaction, unwritten), E_UNEXPECTED);
    EXPECT_EQ(m_manager.NewStreamMgtContext(QORRuzStreamMgtKind::Cache, m_transaction), S_OK);
}

TEST_F(StreamCache, ABatchOpensWhatItCanAndFillsTheCacheOnRequest)
{
    // Puts the content in the vault alone, so a cache entry for it can only come from a load that
    // asks for caching.
    EXPECT_EQ(S_OK, Vault::AppendBufferInUrl(m_url, "vault", 5));
    {
        const FileFaults faults(FileOperation::Read, STG_E_READFAULT);
        EXPECT_EQ(Load(m_url, 4, true), "none");
    }
    EXPECT_EQ(Load(m_url, 4), "vault");
    // Neither the load that failed while caching nor the one that didn't ask for caching has left
    // an entry.
    EXPECT_FALSE(Services::HasThisURLBeenStreamed(m_url, 4, ""));

    using Loading = QORRuzBepUrlUsageLoadingCtx;
    // The missing URL comes first on purpose: the batch reports its error, yet still opens the
    // second stream.
    const QORRef<Loading> batch[] = {QORMakeRef<Loading>(QORHovUrl("TRIXELVS", "", "missing"), 4, "Part", nullptr),
                                     QORMakeRef<Loading>(m_url, 4, "Part", nullptr)};
    batch[1]->EnableLocalVaultCaching();
    EXPECT_EQ(QORRuzBepAccess::OpenConnections(batch), STG_E_FILENOTFOUND);
    EXPECT_EQ(Content(batch[0]->GetConnection()) + Content(batch[1]->GetConnection()), "nonevault");
    EXPECT_TRUE(Services::HasThisURLBeenStreamed(m_url, 4, ""));

    QORHovUrl own, server;
    EXPECT_EQ(S_OK, batch[1]->GetConnection()->GetUrl(own));
    EXPECT_EQ(S_OK, batch[1]->GetConnection()->GetServerUrl(server));
    // Once cached, the connection reads from a file in the cache folder and still remembers the
    // vault URL as its server URL.
    EXPECT_TRUE(own.GetText().StartsWith(m_folder.Path("cache")));
    EXPECT_EQ(server, m_url);

    // Never opened and without caching enabled, this context still equals the one in the batch, so
    // comparison and hash rest on the resource asked for.
    const Loading same({m_url, 4, "Part"});
    EXPECT_TRUE(same.Cmp(*batch[1]) == 0 && same.Hash() == batch[1]->Hash() && same.Cmp(*batch[0]) != 0);
}

TEST_F(StreamCache, GeneratedContentIsSavedWithoutBeingWrittenAgain)
{
    const QORRef<QORRuzFileStreamer> streamer = QORMakeRef<TextStreamer>();
    std::vector<QORRef<QORRuzBepUrlUsageCtx>> generated;
    ASSERT_EQ(QORRuzBepGenerator::StreamsFilesInCache({&streamer, 1}, generated), S_OK);
    const QORHovURLConnection& connection = *generated.at(0)->GetConnection();
    EXPECT_EQ(QORRuzBepGenerator::CheckUrlHasBeenCorrectlyStreamedInCache(connection), S_OK);

    // Nothing is written through this stream. It takes over the generated resource, and
    // `SetUrlToUpdate` names where the content goes in the vault.
    QORRuzBepUrlUsageSavingCtx stream(generated[0]->GetResource());
    stream.SetUrlToUpdate(m_url);
    ASSERT_EQ(Prepare(stream), S_OK);
    EXPECT_EQ(QORRuzBepGenerator::CheckUrlHasBeenCorrectlyStreamedInCache(*stream.GetConnection()), S_FALSE);
    EXPECT_EQ(S_OK, m_manager.CommunicateWithVault(m_transaction));
    EXPECT_EQ(S_OK, m_manager.FlushToPersistentCache(m_transaction));

    EXPECT_TRUE(IsInVault(m_url));
    EXPECT_EQ(Content(stream.GetConnection()) + Load(m_url, 9), "mademade");
    // The connection that passed this check right after generation no longer does once its content
    // has been saved.
    EXPECT_EQ(QORRuzBepGenerator::CheckUrlHasBeenCorrectlyStreamedInCache(connection), S_FALSE);

    QORHovUrl projected;
    // The projection takes a plain file name; one that leads to another folder is refused.
    EXPECT_EQ(Services::ProjectUrlConnectionToTemporaryCache(connection, "../x", projected), E_INVALIDARG);
    ASSERT_EQ(Services::ProjectUrlConnectionToTemporaryCache(connection, "TYXProjection.txt", projected), S_OK);
    EXPECT_TRUE(projected.GetText().Contains("/TemporaryCache/") && projected.GetText().EndsWith("/TYXProjection.txt"));
    EXPECT_EQ(ReadFile(projected.GetText().ToStdString()), "made");
    EXPECT_EQ(Vault::ReleaseURL(projected), S_OK);
}

TEST_F(StreamCache, AFailedGenerationLeavesNothing)
{
    // The first streamer succeeds before the second aborts, so an empty cache proves that the
    // finished file was removed along with the failed one.
    const QORRef<QORRuzFileStreamer> streamers[] = {QORMakeRef<TextStreamer>(), QORMakeRef<TextStreamer>(E_ABORT)};
    std::vector<QORRef<QORRuzBepUrlUsageCtx>> generated;
    EXPECT_EQ(QORRuzBepGenerator::StreamsFilesInCache(streamers, generated), E_ABORT);
    EXPECT_TRUE(generated.empty() && fs::is_empty(m_folder.Path("cache")));

    EXPECT_EQ(S_OK, QORRuzBepGenerator::StartTransaction());
    EXPECT_EQ(QORRuzBepGenerator::StreamsFilesInCache({streamers, 1}, generated), S_OK);
    // Passing true discards what was generated since `StartTransaction`. The second stop has no
    // open transaction left to end.
    EXPECT_EQ(QORRuzBepGenerator::StopTransaction(true), S_OK);
    EXPECT_TRUE(fs::is_empty(m_folder.Path("cache")));
    EXPECT_EQ(QORRuzBepGenerator::StopTransaction(false), E_UNEXPECTED);
}

TEST_F(StreamCache, ALargeFileIsLinkedAtItsDestinationUntilAnAbort)
{
    const QORHovUrl index("fileLF", "", "index.bin"), destination("fileLF", "", "saved.bin");
    EXPECT_EQ(S_OK, Vault::AppendBufferInUrl(index, "large", 5));
    // The content comes from the `index` URL, so it can be read at the destination right after
    // `Prepare`, with no write and no file in the cache. An abort takes the destination away and
    // leaves the index in place.
    QORRuzBepNoCacheUrlUsageSavingCtx stream(destination, 1, "Mesh", nullptr, index);
    ASSERT_EQ(Prepare(stream), S_OK);
    EXPECT_EQ(Content(stream.GetConnection()), "large");
    EXPECT_TRUE(fs::is_empty(m_folder.Path("cache")));

    EXPECT_EQ(S_OK, m_manager.AbortStreamMgtContext(m_transaction));
    EXPECT_TRUE(IsInVault(index) && !IsInVault(destination));
}

}  // namespace
}  // namespace varnholt::test
