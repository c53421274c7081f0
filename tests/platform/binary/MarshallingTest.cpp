/*
 * Checks how graphs of objects are turned into a buffer and rebuilt, using the small classes Pair
 * and Leaf. An archive is opened on a QORMarshal and yields a number; values and objects are
 * written or read through that number until the archive is closed. Objects are numbered as they
 * appear, so a second mention becomes a reference and sharing survives. The tests also check that
 * archives do not affect one another and that unreadable graphs or damaged buffers give nothing.
 */
#include "support/platform/MarshalledNodes.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace std::string_literals;
using namespace varnholt::test;

namespace {

const std::string kHeader = "QORMNKORVELLIN-TRAMUSE\1";
// The s suffix keeps the zeros inside the text; a plain literal would end at the first one.
const std::string kPair = "\1\4\0\0\0Pair"s;
const std::string kLeaf = "\1\4\0\0\0Leaf\7\0\xFF"s;
// The second member is the octet 2 and the number 1: the pair is object 0, its leaf object 1. The
// last 0xFF closes the pair.
const std::string kPairOfOneLeaf = kPair + kLeaf + "\2\1\0\0\0\xFF"s;

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Either member may be null.
QORRef<Pair> MakePair(QORRef<QORBaseUnknown> first, QORRef<QORBaseUnknown> second)
{
    const auto pair = QORMakeRef<Pair>();
    pair->first = std::move(first);
    pair->second = std::move(second);
    return pair;
}

TEST(Marshalling, WritesASharedObjectOnceAndReadsItBackShared)
{
    const auto leaf = QORMakeRef<Leaf>(7);
    EXPECT_EQ(MarshalToBuffer(MakePair(leaf, leaf).Get()), Bytes(kHeader + kPairOfOneLeaf));

    // A buffer is also accepted without the header.
    for (const std::string& buffer : {kHeader + kPairOfOneLeaf, kPairOfOneLeaf}) {
        const QORHandle<Pair> pair = UnmarshalFromBuffer(Bytes(buffer));
        ASSERT_TRUE(pair);
        // Compares identity, not content: one leaf must come back, not two equal ones.
        EXPECT_EQ(pair->first, pair->second);
        EXPECT_EQ(QORHandle<Leaf>(pair->first)->value, 7);
    }
}

TEST(Marshalling, KeepsWhatItIdentifiedAliveUntilTheArchiveIsClosed)
{
    QORMarshal stream(QORMarshalMode::Archive);
    const int archive = stream.OpenArchiving();
    EXPECT_EQ(stream.FlushBufferLength(), 0U);
    auto leaf = QORMakeRef<Leaf>();
    const QORBaseUnknown_WR watch(leaf.Get());
    // From here on the archive holds the leaf as well, so it survives the Reset below until
    // CloseArchiving.
    EXPECT_NE(QORMarshalReference(leaf.Get(), archive), 0);
    leaf.Reset();
    EXPECT_TRUE(watch.Lock());
    stream.CloseArchiving();
    EXPECT_FALSE(watch.Lock());
    // The number of a closed archive can no longer be written to.
    EXPECT_TRUE(QORMarshal(QORMarshalMode::Write, archive).Failed());
}

TEST(Marshalling, ArchivesOpenAtOnceKeepEachTheValuesWrittenIntoItAndNoneAfterItIsClosed)
{
    QORMarshal first(QORMarshalMode::Archive), second(QORMarshalMode::Archive);
    const int one = first.OpenArchiving(), two = second.OpenArchiving();
    // The writes alternate, so a value put into the wrong archive would show up in the lists
    // below.
    QORMarshal(QORMarshalMode::Write, one) << std::int32_t{1};
    QORMarshal(QORMarshalMode::Write, two) << std::int32_t{2};
    QORMarshal(QORMarshalMode::Write, one) << std::int32_t{3};
    const auto read = [](const std::vector<std::uint8_t>& buffer) {
        QORMarshal reader(QORMarshalMode::Memory);
        const int archive = reader.OpenMemoryBuffer(buffer);
        std::vector<std::int32_t> values;
        // The buffer does not say how many values it holds; the loop ends at the read that fails.
        for (std::int32_t value = 0; !(QORMarshal(QORMarshalMode::Read, archive) >> value).Failed();)
            values.push_back(value);
        return values;
    };
    EXPECT_EQ(read(first.FlushMarshalBuffer()), (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(read(second.FlushMarshalBuffer()), (std::vector<std::int32_t>{2}));

    first.CloseArchiving();
    EXPECT_TRUE(QORMarshal(QORMarshalMode::Write, one).Failed());
    EXPECT_FALSE(QORMarshal(QORMarshalMode::Write, two).Failed());
    second.CloseArchiving();
    EXPECT_TRUE(QORMarshal(QORMarshalMode::Write, two).Failed());
}

TEST(Marshalling, AnArchiveWrittenAfterAnotherIsClosedStartsAsTheFirstOfTheThreadDid)
{
    // What the archive before leaves: objects it identified, a record begun and never ended, a failure, many
    // values; and an archive read meanwhile.
    const auto leaf = QORMakeRef<Leaf>(7);
    const auto pair = MakePair(leaf, leaf);
    // The third entry leaves a failure behind, because a plain QORBaseUnknown cannot be
    // marshalled.
    const std::vector<std::function<void(QORMarshal&, int)>> before = {
        [&](QORMarshal&, int archive) { QORMarshalReference(pair.Get(), archive); },
        [&](QORMarshal&, int archive) { QORMakeMarshalIdent(archive, "Pair", pair.Get()); },
        [&](QORMarshal&, int archive) { QORMarshalReference(QORMakeRef<QORBaseUnknown>().Get(), archive); },
        [&](QORMarshal& writer, int) {
            for (int i = 0; i < 100'000; ++i)
                writer << std::int32_t{i};
        },
        [&](QORMarshal&, int) { EXPECT_TRUE(UnmarshalFromBuffer(Bytes(kHeader + kPairOfOneLeaf))); },
    };
    for (const auto& leave : before) {
        SCOPED_TRACE(&leave - before.data());
        {
            // The block ends the earlier archive and its writer before the next archive starts.
            QORMarshal earlier(QORMarshalMode::Archive);
            const int archive = earlier.OpenArchiving();
            QORMarshal writer(QORMarshalMode::Write, archive);
            leave(writer, archive);
        }
        // The pair must again be written in full, with its leaf as object 1; a number left over
        // from the earlier archive would change these octets.
        EXPECT_EQ(MarshalToBuffer(pair.Get()), Bytes(kHeader + kPairOfOneLeaf));
        QORMarshal later(QORMarshalMode::Archive);
        const int archive = later.OpenArchiving();
        QORMarshal(QORMarshalMode::Write, archive) << std::int32_t{0x01020304};
        EXPECT_EQ(later.FlushMarshalBuffer(), Bytes(kHeader + "\4\3\2\1"s));
    }
}

TEST(Marshalling, GivesNoBufferThatCouldNotBeReadBack)
{
    // An object that cannot be stored makes the whole buffer empty instead of leaving a gap in it.
    EXPECT_TRUE(MarshalToBuffer(MakePair(QORMakeRef<QORBaseUnknown>(), nullptr).Get()).empty());
    QORRef<Pair> chain;
    // Each step wraps the chain in another pair. A graph nested 100 deep is refused when it is
    // written.
    for (int i = 0; i < 100; ++i)
        chain = MakePair(chain, nullptr);
    EXPECT_TRUE(MarshalToBuffer(chain.Get()).empty());
}

TEST(Marshalling, NamesTheTopClassAndReadsTexts)
{
    QORMarshal writer(QORMarshalMode::Archive);
    QORMarshalAggregate("QORVMZCont", writer.OpenArchiving());
    const std::vector<std::uint8_t> buffer = writer.FlushMarshalBuffer();
    // The two lengths are 0x10, or 16, for the class name and 0x0A, or 10, for the text.
    EXPECT_EQ(buffer, Bytes(kHeader + "\3\x10\0\0\0QORUnicodeString\x0A\0\0\0QORVMZCont"s));

    QORMarshal reader(QORMarshalMode::Memory);
    const int archive = reader.OpenMemoryBuffer(buffer);
    int length = 0;
    // Without a destination the call only gives the length and does not consume the name; the
    // second call copies it into the text sized in between.
    ASSERT_EQ(ImportMarshalBuffer(archive, length), 0);
    std::string name(length, ' ');
    ASSERT_EQ(ImportMarshalBuffer(archive, length, name.data()), 0);
    EXPECT_EQ(name, "QORUnicodeString");
    QORUnicodeString text;
    EXPECT_TRUE(varnholt::UnmarshalAggregate(archive, "Test", text));
    EXPECT_EQ(text, "QORVMZCont");
}

TEST(Marshalling, RefusesDamagedBuffers)
{
    // Opens 100,000 pairs, each inside the one before. Reading has to stop at a limit instead of
    // recursing until the stack is used up.
    std::string endless;
    for (int i = 0; i < 100'000; ++i)
        endless += kPair;
    // After the endless chain come a reference to object 2 where only 0 and 1 exist, a reference
    // to the pair that is still being read, the unknown class Odd, a 0 where 0xFF must close the
    // pair, and headers with a wrong letter or a wrong last octet.
    std::vector<std::string> cases = {
        endless,
        kPair + kLeaf + "\2\2\0\0\0\xFF"s,
        kPair + kLeaf + "\2\0\0\0\0\xFF"s,
        kPair + "\0\1\3\0\0\0Odd\xFF\xFF"s,
        kPair + "\0\0\0"s,
        "QORMXKORVELLIN-TRAMUSE\1" + kLeaf,
        "QORMNKORVELLIN-TRAMUSE\2" + kLeaf,
    };
    const std::string whole = kHeader + kPairOfOneLeaf;
    // Adds all shorter beginnings of a valid buffer, from the empty one to the one that lacks just
    // the closing octet.
    for (std::size_t size = 0; size < whole.size(); ++size)
        cases.push_back(whole.substr(0, size));

    for (const std::string& buffer : cases)
        EXPECT_FALSE(UnmarshalFromBuffer(Bytes(buffer))) << &buffer - cases.data();
}

}  // namespace
