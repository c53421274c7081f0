/*
 * Checks how deltas between files or strings are made and applied, and how increments appended to
 * one stream are written and walked. The delta tests register a toy coder under "vcdiff", and the
 * calls under test look it up there, so it has to be registered before the first call that needs
 * it. The stream test writes two increments through one object, then reads the same bytes through
 * others that are told the distances between the markers.
 */
#include "support/StoredFiles.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/TemporaryFolder.h"
#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/text/QORQuvTextStream.h"
#include "varnholt/platform/text/QORQuvUTF8String.h"
#include "varnholt/storage/services/QORTyxDeltaUtils.h"
#include "varnholt/storage/services/QORTyxIncStream.h"

#include <gtest/gtest.h>

using namespace varnholt::test;
using Text = QORQuvUTF8String;

namespace {

/// A delta is what the target appends to the source.
QORTyxDeltaCoder AppendingCoder()
{
    // The first function makes a delta and the second applies it. For source "ab" and target "abc"
    // the delta is "c"; a target that does not begin with the source gives E_INVALIDARG.
    return {
        [](const Text& source, const Text& target, QORQuvTextStream& out) {
            return target.StartsWith(source) ? out.Write(target.View().substr(source.View().size())) : E_INVALIDARG;
        },
        [](const Text& source, const Text& delta, QORQuvTextStream& out) { return out.Write(source + delta); },
    };
}

TEST(Delta, APatchRebuildsTheTargetFile)
{
    QORSetFunction("vcdiff", "GetFunctions", AppendingCoder);
    const TemporaryFolder folder;
    const std::string source = folder.WriteFile("source", "one\r\n");
    const std::string target = folder.WriteFile("target", "one\r\ntwo");
    ASSERT_EQ(QORTyxDeltaUtils::ComputeDeltaToFile(source, target, folder.Path("delta")), S_OK);
    ASSERT_EQ(QORTyxDeltaUtils::PatchToFile(source, folder.Path("delta"), folder.Path("result")), S_OK);
    EXPECT_EQ(ReadFile(folder.Path("delta")), "two");
    EXPECT_EQ(ReadFile(folder.Path("result")), "one\r\ntwo");

    // With the arguments swapped the shorter text cannot start with the longer one, so the coder
    // refuses, and no output file may be left behind.
    EXPECT_EQ(QORTyxDeltaUtils::ComputeDeltaToFile(target, source, folder.Path("none")), E_INVALIDARG);
    EXPECT_FALSE(varnholt::IsRegularFile(folder.Path("none")));
}

TEST(Delta, LooksForTheCoderOnceAndOnlyAfterReadingTheFiles)
{
    // The failed lookup is remembered by the process, so registering the coder afterwards changes
    // nothing. A process of its own keeps this result away from the other tests, and their coder
    // away from this one.
    EXPECT_IN_A_FRESH_PROCESS({
        Text delta = "untouched";
        EXPECT_EQ(QORTyxDeltaUtils::ComputeDelta("/missing", "/missing", delta), varnholt::kFileNotFound);
        EXPECT_EQ(QORTyxDeltaUtils::ComputeStreamDelta("a", "ab", delta), E_FAIL);
        QORSetFunction("vcdiff", "GetFunctions", AppendingCoder);
        EXPECT_EQ(QORTyxDeltaUtils::PatchStream("a", "b", delta), E_FAIL);
        EXPECT_EQ(delta, "untouched");
    });
}

TEST(Delta, SavingAFileFailsWhenItsCloseDoes)
{
    EXPECT_TRUE(FAILED(QORTyxDeltaUtils::SaveFile("/dev/full", "buffered until the close")));
}

TEST(IncrementalStream, WalksWhatWasAppended)
{
    const QORStoragePtr storage = NewMemoryStorage();
    QORStreamPtr stream;
    EXPECT_EQ(S_OK, storage->OpenStream("S", STGM_READWRITE, stream));
    QORStream* at = nullptr;
    QORTyxIncStream writer(*stream, STGM_WRITE, {});
    for (const std::string_view data : {"ab", "c"}) {
        // Each call puts the marker 'z' in front of the coming data, which is how "ab" and "c"
        // become "zabzc".
        ASSERT_EQ(writer.SeekToLastIncrement(at), S_OK);
        EXPECT_EQ(S_OK, at->Write(data.data(), data.size()));
    }
    EXPECT_EQ(writer.SeekToFirstIncrement(at), E_INVALIDARG);
    EXPECT_EQ(StreamsOf(*storage).at("S"), "zabzc");

    EXPECT_EQ(S_OK, stream->Seek(0, STREAM_SEEK_SET));
    // The stream was moved behind the writer's back, so the writer refuses to add a marker at the
    // wrong place.
    EXPECT_EQ(writer.SeekToLastIncrement(at), E_UNEXPECTED);
    // The second marker lies 3 bytes after the first, so its data starts at offset 4. The second
    // pass shows that a reader which reached its end can start over.
    QORTyxIncStream reader(*stream, STGM_READ, {0, 3});
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(reader.SeekToFirstIncrement(at), S_OK);
        ASSERT_EQ(reader.SeekToNextIncrement(at), S_OK);
        EXPECT_EQ(at->GetPosition(), 4U);
        EXPECT_EQ(reader.SeekToNextIncrement(at), S_FALSE);
        EXPECT_EQ(at, nullptr);
    }

    // From offset 0, a distance of 2 lands on 'b', 5 on the end of the five bytes, and the largest
    // 64-bit value far beyond them.
    for (const std::uint64_t wrongDistance : {std::uint64_t{2}, std::uint64_t{5}, ~std::uint64_t{0}}) {
        EXPECT_EQ(S_OK, stream->Seek(0, STREAM_SEEK_SET));
        QORTyxIncStream misled(*stream, STGM_READ, {0, wrongDistance});
        EXPECT_EQ(S_OK, misled.SeekToFirstIncrement(at));
        EXPECT_EQ(misled.SeekToNextIncrement(at), E_FAIL);
    }

    EXPECT_EQ(S_OK, stream->Seek(1, STREAM_SEEK_SET));
    EXPECT_EQ(QORTyxIncStream(*stream, STGM_READ, {0}).SeekToFirstIncrement(at), E_FAIL) << "no marker there";
}

}  // namespace
