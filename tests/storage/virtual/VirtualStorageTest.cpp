/*
 * Exercises a storage of named streams and substorages that has two forms, a compact block
 * starting with "TYXSS1" and a compound file, and the tagged parts of a stream info. Content goes
 * in through streams that must end before the next one opens, and reaches the lock bytes or file
 * only through a commit, a substorage's before its parent's. Several tests make a chosen
 * allocation or file operation fail and then compare the stored bytes with those from before,
 * since a failed commit must leave them alone.
 */
#include "support/platform/FailingAllocations.h"
#include "support/platform/Storages.h"
#include "support/platform/TemporaryFolder.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/storage/virtual/QORTyxStreamInfo.h"
#include "varnholt/storage/virtual/QORTyxVirtualStorage.h"

#include <gmock/gmock.h>
#include <optional>

namespace varnholt::test {
namespace {

using namespace std::string_literals;
using Element = QORTyxVirtualStorageElement;
using Storage = QORRef<QORTyxVirtualStorage>;

// The stream closes as the function ends, after the result is computed, so a failure of that close
// shows up only in a later commit. A name already taken fails in Open.
HRESULT Put(QORTyxVirtualStorage& storage, const char* name, std::string_view content)
{
    VirtualStream stream;
    QOR_RETURN_IF_FAILED(stream.Open(storage, name, STGM_WRITE));
    return stream.WriteBytes(content.data(), content.size()).GetResult();
}

std::string Get(QORTyxVirtualStorage& storage, const char* name)
{
    VirtualStream stream;
    EXPECT_EQ(stream.Open(storage, name, STGM_READ), S_OK);
    // A freshly opened stream has its whole content left, so this size lets a single read fetch
    // everything.
    std::string content(stream.GetBytesLeft(), '\0');
    stream.ReadBytes(content.data(), content.size());
    return content;
}

std::vector<Element> Names(QORTyxVirtualStorage& storage)
{
    QORQuvIter<Element> elements;
    EXPECT_EQ(storage.ListNames(elements), S_OK);
    return {elements.begin(), elements.end()};
}

// After the signature, '-' starts a stream: a four-byte little-endian name length, the name, a
// four-byte size and the bytes. '+' starts a storage with a name of the same form, and '!' ends
// it; the last '!' ends the root. The s suffix keeps the zero bytes that a plain C string would
// stop at.
const std::string kBlock = "TYXSS1"
                           "-\1\0\0\0B\0\0\0\0"
                           "-\1\0\0\0A\2\0\0\0hi"
                           "+\1\0\0\0S-\1\0\0\0C\1\0\0\0x!"
                           "!"s;

TEST(SimpleStorage, WritesTheNewestFirstAndOnlyCommittedStorages)
{
    // The old content is longer than the 47 bytes of the new block, so the comparison at the end
    // also proves that nothing of it trails behind.
    const QORRef<QORILockBytes2> bytes = MemoryLockBytes(Noise(500));
    Storage root, kept, forgotten;
    ASSERT_EQ(QORTyxVirtualStorage::CreateSimpleStorage(*bytes, STGM_READWRITE, root), S_OK);
    Put(*root, "A", "hi");
    Put(*root, "removed", "");
    Put(*root, "B", "");
    EXPECT_EQ(Put(*root, "A", "again"), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(root->Remove("removed"), S_OK);
    EXPECT_EQ(root->Remove("removed"), STG_E_FILENOTFOUND);
    ASSERT_EQ(root->OpenStorage("S", STGM_WRITE, kept), S_OK);
    // T is never committed itself, so the commit of the root has to leave it out of the block.
    ASSERT_EQ(root->OpenStorage("T", STGM_WRITE, forgotten), S_OK);
    Put(*kept, "C", "x");
    EXPECT_EQ(kept->Commit(), S_OK);

    EXPECT_EQ(root->Commit(), S_OK);
    EXPECT_EQ(root->Close(), S_OK);
    EXPECT_EQ(ContentOf(*bytes), kBlock);
}

TEST(SimpleStorage, ACommitSaysWhenTheFileCouldNotBeReplaced)
{
    const TemporaryFolder folder;
    QORRef<QORILockBytes2> file;
    EXPECT_EQ(S_OK, QORCreateFileILockBytes2(folder.WriteFile("file", "old"), file));
    Storage root;
    ASSERT_EQ(QORTyxVirtualStorage::CreateSimpleStorage(*file, STGM_WRITE, root), S_OK);
    // Set up only after the storage exists, so the fault hits the commit and not the creation. The
    // old text must survive because the new content never gets as far as replacing it.
    const FileFaults faults(FileOperation::Sync, STG_E_MEDIUMFULL);
    EXPECT_EQ(root->Commit(), STG_E_MEDIUMFULL);
    static_cast<void>(root->Close());  // after the failed commit only its release matters
    EXPECT_EQ(ReadFile(folder.Path("file")), "old");
}

TEST(VirtualStorage, OpensEitherForm)
{
    const QORRef<QORILockBytes2> compound = MemoryLockBytes();
    ASSERT_EQ(SaveTree(*compound, {{"A", "hi"}, {"B", ""}, {"S/C", "x"}}), S_OK);

    // Both forms hold the same tree, so the same expectations apply to each; only the compound
    // file has an underlying storage to hand out. The block stores B before A, yet A must be
    // listed first.
    for (const QORRef<QORILockBytes2>& bytes : {MemoryLockBytes(kBlock), compound}) {
        Storage root, child;
        ASSERT_EQ(QORTyxVirtualStorage::OpenForRead(*bytes, root), S_OK);
        EXPECT_EQ(root->GetQORStorage() != nullptr, bytes == compound);
        EXPECT_EQ(Names(*root),
                  (std::vector<Element>{{"A", STGTY_STREAM, 2}, {"B", STGTY_STREAM}, {"S", STGTY_STORAGE}}));
        EXPECT_EQ(root->OpenStorage("A", STGM_READ, child), STG_E_FILENOTFOUND);
        ASSERT_EQ(root->OpenStorage("S", STGM_READ, child), S_OK);
        EXPECT_EQ(Get(*root, "A") + Get(*child, "C"), "hix");

        VirtualStream first, second;
        EXPECT_EQ(S_OK, first.Open(*root, "A", STGM_READ));
        // A storage allows one open stream at a time. The death happens in a child process, so in
        // this one the first stream is still open and can be closed normally.
        EXPECT_DEATH(static_cast<void>(second.Open(*root, "B", STGM_READ)), "AssertionFailed:.*m_last");
        EXPECT_EQ(S_OK, first.Close());
        EXPECT_EQ(root->Close(), S_OK);
        // Closing the root has already closed the lock bytes it was opened on, which is why a
        // second close finds no valid handle.
        EXPECT_EQ(bytes->Close(), STG_E_INVALIDHANDLE);
    }
}

TEST(VirtualStorage, RefusesDamageAndClosesTheLockBytes)
{
    // Opens 100'000 storages inside one another and closes none. A reader that recursed without a
    // limit could exhaust the stack here instead of returning an error.
    std::string nested = "TYXSS1";
    for (int i = 0; i < 100'000; ++i)
        nested += "+\1\0\0\0S"s;

    // In order: less than a signature, noise without one, an unknown record byte, an empty name,
    // two streams of one name, two storages of one name, a size of 0xFFFFFFFF with a single byte
    // behind it, and the deep nesting.
    const std::pair<std::string, HRESULT> cases[] = {
        {"TYX", E_FAIL},
        {Noise(600), STG_E_INVALIDHEADER},
        {"TYXSS1?", STG_E_DOCFILECORRUPT},
        {"TYXSS1-\0\0\0\0\0\0\0\0!"s, STG_E_DOCFILECORRUPT},
        {"TYXSS1-\1\0\0\0A\0\0\0\0-\1\0\0\0A\0\0\0\0!"s, STG_E_DOCFILECORRUPT},
        {"TYXSS1+\1\0\0\0A!+\1\0\0\0A!!"s, STG_E_DOCFILECORRUPT},
        {"TYXSS1-\1\0\0\0A\377\377\377\377!"s, STG_E_DOCFILECORRUPT},
        {nested, STG_E_DOCFILECORRUPT},
    };
    Storage root;
    for (const auto& [content, result] : cases) {
        const QORRef<QORILockBytes2> bytes = MemoryLockBytes(content);
        EXPECT_EQ(QORTyxVirtualStorage::OpenForRead(*bytes, root), result) << content.substr(0, 30);
        EXPECT_EQ(bytes->Close(), STG_E_INVALIDHANDLE);
    }
    // Cuts the valid block at every length short of the whole, so a missing end mark is an error
    // even when all the content before it is complete.
    for (std::size_t size = 0; size < kBlock.size(); ++size)
        EXPECT_TRUE(FAILED(QORTyxVirtualStorage::OpenForRead(*MemoryLockBytes(kBlock.substr(0, size)), root))) << size;
}

// Whichever allocation of an open fails, the stream is neither open nor added: the next open of the storage, the
// storage's close and its end find none left, and a written stream of the name is written once.
TEST(VirtualStorage, AStreamWhoseOpeningRanOutOfMemoryIsNeitherOpenNorAdded)
{
    const QORRef<QORILockBytes2> compound = MemoryLockBytes();
    ASSERT_EQ(SaveTree(*compound, {{"A", "hi"}}), S_OK);
    const QORRef<QORILockBytes2> block = MemoryLockBytes();
    for (const bool simple : {false, true}) {
        SCOPED_TRACE(simple ? "a simple storage, written" : "a compound file, read");
        Storage root;
        ASSERT_EQ(simple ? QORTyxVirtualStorage::CreateSimpleStorage(*block, STGM_WRITE, root)
                         : QORTyxVirtualStorage::OpenForRead(*compound, root),
                  S_OK);
        const QORStorageMode mode = simple ? STGM_WRITE : STGM_READ;
        int failures = 0;
        // Each round fails one allocation later than the round before, until an open finishes
        // without reaching the failing one. An exception skips the assignment below, so failed
        // keeps the true that let the round begin.
        for (bool failed = true; failed;) {
            const std::string name = simple ? "S" + std::to_string(failures) : "A";
            try {
                VirtualStream stream;
                // Declared after the stream and therefore destroyed first, so the stream ends with
                // memory available and only the opening is tested.
                const FailingAllocations failure(failures + 1);
                EXPECT_EQ(stream.Open(*root, name.c_str(), mode), S_OK);
                failed = failure.HasFailed();
            } catch (const std::bad_alloc&) {
            }
            // Opening the same name again is the proof: a leftover entry would give
            // STG_E_FILEALREADYEXISTS, and a stream still counted as open would trip the
            // assertion.
            if (failed && simple) {
                EXPECT_EQ(Put(*root, name.c_str(), name), S_OK) << "allocation " << failures + 1;
            } else if (failed) {
                EXPECT_EQ(Get(*root, name.c_str()), "hi") << "allocation " << failures + 1;
            }
            failures += failed;
        }
        EXPECT_GT(failures, 0);
        EXPECT_EQ(simple ? root->Commit() : S_OK, S_OK);
        EXPECT_EQ(root->Close(), S_OK);
        if (simple) {
            Storage read;
            ASSERT_EQ(QORTyxVirtualStorage::OpenForRead(*block, read), S_OK);
            // Every failed round left one stream through Put, and the last round added its own
            // empty one. After 3 failures these are S0, S1, S2 and S3, so 4 names.
            EXPECT_EQ(Names(*read).size(), static_cast<std::size_t>(failures + 1));
            EXPECT_EQ(Get(*read, "S0"), "S0");
        }
    }
}

// A written stream whose close runs out of memory, in a call of Close or as the stream ends, leaves the storage
// unable to commit, so that no block is written without the stream's bytes; the other streams close as before.
TEST(SimpleStorage, AStreamWhoseCloseRanOutOfMemoryIsNeverCommittedWithoutItsBytes)
{
    const std::string content(64, 'x');  // beyond what a string holds without an allocation
    for (const bool explicitClose : {false, true}) {
        SCOPED_TRACE(explicitClose ? "closed by a call" : "closed as it ends");
        const std::string before = Noise(100);
        const QORRef<QORILockBytes2> bytes = MemoryLockBytes(before);
        Storage root;
        ASSERT_EQ(QORTyxVirtualStorage::CreateSimpleStorage(*bytes, STGM_WRITE, root), S_OK);
        ASSERT_EQ(Put(*root, "A", content), S_OK);
        {
            // Declared before the stream so that it outlives it: the close at the end of the block
            // still runs without memory, and allocations work again once the block is left.
            std::optional<FailingAllocations> failure;
            VirtualStream stream;
            ASSERT_EQ(stream.Open(*root, "B", STGM_WRITE), S_OK);
            ASSERT_EQ(stream.WriteBytes(content.data(), content.size()).GetResult(), S_OK);
            failure.emplace();
            if (explicitClose) {
                EXPECT_EQ(stream.Close(), E_OUTOFMEMORY);
            }
        }
        EXPECT_EQ(Put(*root, "C", content), S_OK) << "the storage holds no stream open";
        EXPECT_EQ(root->Commit(), E_OUTOFMEMORY);
        EXPECT_EQ(root->Close(), S_OK);
        EXPECT_EQ(ContentOf(*bytes), before);
    }
}

// The same over a compound file, at every allocation from the stream's opening to the commit: memory that runs out
// fails a step with a failure or throws from it, never stops the program, and a commit that answers S_OK has written
// the stream's bytes; any other leaves the file as it was.
TEST(CompoundStorage, AStreamThatRanOutOfMemoryIsNeverCommittedWithoutItsBytes)
{
    const TemporaryFolder folder;
    const std::string path = folder.Path("file");
    // A small stream's bytes share a block with their count, a large one's lie in pages of their own.
    for (const auto& [size, explicitClose] : {std::pair{64, false}, {64, true}, {1 << 20, false}, {1 << 20, true}}) {
        SCOPED_TRACE(std::to_string(size) + (explicitClose ? " bytes, closed by calls" : " bytes, closed as they end"));
        const std::string content(size, 'x');
        int failures = 0;
        for (bool failed = true; failed;) {
            const std::string when = "allocation " + std::to_string(failures + 1);
            // Written afresh each round, because a round whose commit succeeds changes the file
            // and would spoil the comparison for the next.
            ASSERT_EQ(SaveTree(path, {{"A", "old"}}), S_OK);
            const std::string before = ReadFile(path);
            std::optional<QORStoragePtr> file(std::in_place);
            ASSERT_EQ(QORStorage::OpenRootStg(path, STGM_READWRITE, *file), S_OK);
            // Both start as failures, so an exception before the commit returns is judged as not
            // committed. One thrown later, while things close, leaves the S_OK standing, and the
            // bytes must then be in the file.
            HRESULT written = E_UNEXPECTED;
            HRESULT committed = E_UNEXPECTED;
            try {
                const FailingAllocations failure(failures + 1);
                {
                    const Storage root = QORTyxVirtualStorage::CreateOnQORStorage(**file);
                    VirtualStream stream;
                    written = stream.Open(*root, "B", STGM_WRITE);
                    if (SUCCEEDED(written))
                        written = stream.WriteBytes(content.data(), content.size()).GetResult();
                    // Without explicitClose the stream is still open when the commit runs and ends
                    // only after it, so an S_OK must already account for the bytes of an open
                    // stream.
                    if (SUCCEEDED(written) && explicitClose)
                        written = stream.Close();
                    // A caller commits what it was told was written: a stream closed as it ends tells nothing.
                    if (SUCCEEDED(written))
                        committed = root->Commit();
                }
                // The file is closed while the failure is still armed, so allocations made in
                // closing are covered too. After an exception this is skipped, and the reset below
                // the handler releases the file with memory available.
                if (explicitClose) {
                    EXPECT_EQ(file->release()->Close(), S_OK) << when;
                }
                file.reset();
                failed = failure.HasFailed();
            } catch (const std::bad_alloc&) {
            }
            file.reset();
            if (SUCCEEDED(committed)) {
                EXPECT_EQ(LoadTree(path), (StorageTree{{"A", "old"}, {"B", content}})) << when;
            } else {
                EXPECT_EQ(ReadFile(path), before) << when;
            }
            failures += failed;
        }
        EXPECT_GT(failures, 0);
    }
}

TEST(StreamInfo, PacksPartsInTheOrderOfTheirTags)
{
    QORTyxStreamInfo info;
    EXPECT_EQ(info.Pack(), (_SEQUENCE_octet{0, 0}));
    EXPECT_EQ(info.SetPart(0x01020304u, 3), S_OK);
    EXPECT_EQ(info.SetPart(AsOctets("ab"), 1), S_OK);
    // An empty part is not stored: tag 2 is missing from the packed form below, and asking for it
    // later gives S_FALSE.
    EXPECT_EQ(info.SetPart(AsOctets(""), 2), S_FALSE);
    EXPECT_EQ(info.SetPart(AsOctets("cd"), 1), E_FAIL);
    // Each part is a two-byte tag, a four-byte length and the bytes, all little-endian, and a zero
    // tag ends the sequence. Tag 3 was set first but comes last.
    const _SEQUENCE_octet packed = {1, 0, 2, 0, 0, 0, 'a', 'b', 3, 0, 4, 0, 0, 0, 4, 3, 2, 1, 0, 0};
    EXPECT_EQ(info.Pack(), packed);

    const QORTyxStreamInfo unpacked(packed);
    std::uint32_t value = 7;
    // Part 1 holds two bytes, not the four of an integer, which is an error; a missing part is
    // only S_FALSE. Neither may touch the value.
    EXPECT_EQ(unpacked.GetUInt(1, value), E_FAIL);
    EXPECT_EQ(unpacked.GetUInt(2, value), S_FALSE);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(unpacked.GetUInt(3, value), S_OK);
    EXPECT_EQ(value, 0x01020304u);
}

TEST(StreamInfo, AMalformedSequenceGivesNoParts)
{
    // Each tail follows a valid part 1: no end tag, half an end tag, tag 11 with no bytes, tag
    // 0xFFFF, and a part claiming 9 bytes where 3 remain. Even the valid part must then be
    // withheld.
    for (const std::string& tail : {""s, "\0"s, "\13\0\0\0\0\0\0\0"s, "\377\377\0\0\0\0\0\0"s, "\2\0\11\0\0\0x\0\0"s}) {
        const std::string packed = "\1\0\1\0\0\0a"s + tail;
        const QORTyxStreamInfo info(AsOctets(packed));
        _SEQUENCE_octet part;
        EXPECT_FALSE(info.IsWellFormed());
        EXPECT_EQ(info.GetPart(1, part), S_FALSE);
    }
}

}  // namespace
}  // namespace varnholt::test
