/*
 * Checks the binary stream in both directions: values are written and compared with exact octets,
 * then the same octets are read back. Calls are chained, and a failure stays in the stream, so one
 * check at the end of a chain covers all its steps. Further tests cover damaged input, which
 * errors a seek clears, who owns the buffer, and streams kept in memory, in lock bytes or in a
 * compound file.
 */
#include "varnholt/platform/binary/QORFepStreamHelper.h"
#include "varnholt/platform/collections/CORBAAny.h"
#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/platform/text/QORQuvKeyString.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const QORWQuvBinaryStream& stream)
{
    return {stream.GetMemoryBytes().begin(), stream.GetMemoryBytes().end()};
}

// Gives a stream to read from, positioned at the first of the given octets.
QORRef<QORIQuvBinaryStream> Over(const Bytes& bytes)
{
    return QORWQuvBinaryStream::CreateMemoryStream(bytes.data(), bytes.size());
}

QORQuvAny ListOf(std::initializer_list<QORQuvAny> items)
{
    QORQuvAny list = QORQuvAny::EmptyList();
    for (const QORQuvAny& item : items)
        list.Append(item);
    return list;
}

TEST(BinaryStream, FollowsTheByteOrderOfItsMark)
{
    // The mark is 1 or 0, and numbers follow in that order: 0x01020304 is 4, 3, 2, 1 or 1, 2, 3,
    // 4. The length of the text counts octets, so one accented letter has length 2, and its UTF-8
    // octets are not swapped.
    const std::pair<QORQuvEndianness, Bytes> cases[] = {
        {QORQuvEndianness::Little, {1, 0xFE, 0xFF, 4, 3, 2, 1, 2, 0, 0, 0, 0xC3, 0xA9}},
        {QORQuvEndianness::Big, {0, 0xFF, 0xFE, 1, 2, 3, 4, 0, 0, 0, 2, 0xC3, 0xA9}},
    };
    for (const auto& [order, bytes] : cases) {
        QORFepStreamHelper writer;
        writer.SetEndianness(order);
        writer.WriteEndian().WriteShort(-2).WriteUInt(0x01020304).WriteString("\u00E9");
        EXPECT_EQ(BytesOf(writer), bytes);

        // The reader is not told the order. It has to take it from the mark, so ReadEndian must
        // come before the first number.
        QORFepStreamHelper reader(Over(bytes));
        std::int16_t small = 0;
        std::uint32_t large = 0;
        QORUnicodeString text;
        EXPECT_EQ(reader.ReadEndian().ReadShort(small).ReadUInt(large).ReadString(text).GetResult(), S_OK);
        EXPECT_EQ(std::tuple(small, large, text), std::tuple(-2, 0x01020304U, "\u00E9"));
    }
    // A mark other than 0 or 1 is an error.
    EXPECT_TRUE(QORFepStreamHelper(Over({2})).ReadEndian().Failed());
}

TEST(BinaryStream, StoresEachKindOfAnyValueExactly)
{
    // The first octet gives the kind, the value follows with its low octet first. A list holds its
    // count and then items that carry their own kinds. -0x100000002 needs 64 bits; both of its
    // halves are 0xFFFFFFFE.
    const std::pair<QORQuvAny, Bytes> cases[] = {
        {QORQuvAny(), {11}},
        {QORQuvAny(0), {0, 0, 0, 0, 0}},
        {QORQuvAny::FromOctet(0), {1, 0}},
        {QORQuvAny(-0x100000002), {3, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}},
        {QORQuvAny("a"), {2, 1, 0, 0, 0, 'a'}},
        {ListOf({}), {12, 0, 0, 0, 0}},
        {ListOf({7, QORUuid(QORUuid::Octets{9})}),
         {12, 2, 0, 0, 0, 0, 7, 0, 0, 0, 16, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& [value, bytes] : cases) {
        EXPECT_EQ(BytesOf(QORWQuvBinaryStream().WriteAny(value)), bytes);
        // Starting from another value shows that reading replaces it, also when the stored value
        // is unset.
        QORQuvAny read = "stale";
        EXPECT_FALSE(QORWQuvBinaryStream(Over(bytes)).ReadAny(read).Failed());
        EXPECT_TRUE(read == value) << value.GetString();
    }
    // An object has no stored form, so writing one must fail.
    EXPECT_TRUE(QORWQuvBinaryStream().WriteAny(QORQuvAny::FromObject(QORMakeRef<QORBaseUnknown>().Get())).Failed());
}

TEST(BinaryStream, StoresEachKindOfPropertyValueExactly)
{
    // After the type comes an octet that tells whether there is a value. This keeps octets without
    // a value, 13 and 0, apart from an empty sequence, 13 and 1 with length 0. 300 is stored as
    // 44, 1, as 1 * 256 + 44.
    const std::pair<CORBAAny, Bytes> cases[] = {
        {CORBAAny(), {0, 0}},
        {CORBAAny(CORBAAny::Type::Octets), {13, 0}},
        {CORBAAny(CORBAAny::Type::Flags), {12, 0}},
        {CORBAAny(_SEQUENCE_octet()), {13, 1, 0, 0, 0, 0}},
        {CORBAAny(std::int16_t{-1}), {2, 1, 0xFF, 0xFF}},
        {CORBAAny(std::int32_t{5}), {3, 1, 5, 0, 0, 0}},
        {CORBAAny(std::uint16_t{300}), {4, 1, 44, 1}},
        {CORBAAny(std::uint32_t{5}), {5, 1, 5, 0, 0, 0}},
        {CORBAAny(QORUnicodeString("a")), {14, 1, 1, 0, 0, 0, 'a'}},
    };
    for (const auto& [value, bytes] : cases) {
        EXPECT_EQ(BytesOf(QORWQuvBinaryStream().WriteCORBAAny(value)), bytes);
        CORBAAny read(7);
        EXPECT_FALSE(QORWQuvBinaryStream(Over(bytes)).ReadCORBAAny(read).Failed());
        EXPECT_TRUE(read == value) << static_cast<int>(value.GetType());
    }
}

TEST(BinaryStream, KeepsTheNullKeyApartFromTheEmptyOne)
{
    QORWQuvBinaryStream stream;
    stream.WriteKeyString(QORQuvKeyString()).WriteKeyString("");
    // The null key is the single octet 0; the empty key is 1 followed by a length of 0.
    EXPECT_EQ(BytesOf(stream), (Bytes{0, 1, 0, 0, 0, 0}));
    QORQuvKeyString null = "stale";
    QORQuvKeyString empty;
    stream.AbsoluteSeek(0).ReadKeyString(null).ReadKeyString(empty);
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(empty, QORQuvKeyString(""));
}

TEST(BinaryStream, RefusesDamagedValues)
{
    // In turn: no kind at all, an unknown kind, a number cut after two of its four octets, a text
    // and a list that claim far more than follows, and a list inside a list. The last is complete
    // in its octets and is refused for its nesting.
    const Bytes cases[] = {
        {},
        {99},
        {0, 1, 2},
        {2, 0xFF, 0xFF, 0xFF, 0xFF, 'a'},
        {12, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0},
        {12, 1, 0, 0, 0, 12, 0, 0, 0, 0},
    };
    for (const Bytes& bytes : cases) {
        QORQuvAny value = 1;
        EXPECT_TRUE(QORWQuvBinaryStream(Over(bytes)).ReadAny(value).Failed());
        // The old value 1 must not survive a failed read.
        EXPECT_TRUE(value.IsUnset());
    }
}

TEST(BinaryStream, ASeekClearsAFailedReadButNeverAFailedWrite)
{
    struct Counting : QORWQuvBinaryStream {
        void OnError(HRESULT) override { ++errors; }
        int errors = 0;
    } stream;
    std::uint32_t tooLong = 1;
    std::uint8_t byte = 1;
    // Four octets are asked for where two exist. The failed read sets its target to 0, and the
    // ReadByte after it also gives 0 without reporting a second error.
    stream.WriteUShort(0x0505).AbsoluteSeek(0).ReadUInt(tooLong).ReadByte(byte);
    EXPECT_EQ(std::tuple(tooLong, byte, stream.errors), std::tuple(0U, 0, 1));
    EXPECT_EQ(stream.AbsoluteSeek(0).Seek(1).ReadByte(byte).GetResult(), S_OK);
    EXPECT_EQ(byte, 5);
    // The position is 2 here, so going back by 3 would lead before the start.
    EXPECT_TRUE(stream.Seek(-3).Failed());

    // A size of 2^32 does not fit the 32 bits of a stored size. Unlike a failed read, this error
    // outlasts the seek, so the octet 1 is not written and the content stays 5, 5.
    EXPECT_TRUE(stream.AbsoluteSeek(0).WriteSize(std::size_t{1} << 32).AbsoluteSeek(0).WriteByte(1).Failed());
    EXPECT_EQ(BytesOf(stream), (Bytes{5, 5}));
}

TEST(BinaryStream, GivesItsBufferAwayWithoutACopy)
{
    QORWQuvBinaryStream stream;
    stream.WriteByte(7);
    // Twelve doublings turn 1 octet into 4096. The source is the stream's own buffer, so it must
    // stay readable while that buffer grows.
    for (int doubling = 0; doubling < 12; ++doubling)
        stream.WriteBytes(stream.GetMemoryBytes().data(), stream.GetMemoryBytes().size());
    const std::uint8_t* held = stream.GetMemoryBytes().data();

    std::uint8_t* bytes = nullptr;
    std::int64_t length = 0;
    // The final true hands the buffer over to the caller, who must free it with delete[]; the
    // stream is empty afterwards.
    ASSERT_EQ(QORWQuvBinaryStream::GetMemoryStreamBuffer(stream.GetStream(), bytes, length, true), S_OK);
    const std::unique_ptr<std::uint8_t[]> owner(bytes);
    EXPECT_EQ(bytes, held);
    EXPECT_EQ(Bytes(bytes, bytes + length), Bytes(4096, 7));
    EXPECT_TRUE(stream.GetMemoryBytes().empty());
}

TEST(BinaryStream, EmptiesOnlyAStreamInMemoryThatIsNoLargerThanAsked)
{
    QORWQuvBinaryStream small;
    // The oversized value puts the stream into a failed state that a seek would not clear;
    // emptying it does.
    small.WriteUInt(1).AbsoluteSeek(0).WriteSize(std::size_t{1} << 32);
    ASSERT_TRUE(small.Failed());
    EXPECT_TRUE(small.EmptyInMemory(1024));
    EXPECT_FALSE(small.Failed());
    EXPECT_EQ(small.GetStream()->GetPosition(), 0U);
    EXPECT_EQ(BytesOf(small.WriteByte(9)), (Bytes{9}));

    QORWQuvBinaryStream large;
    large.WriteBytes(Bytes(2000, 3).data(), 2000);
    // 2000 octets exceed the limit of 1024, so the answer is false and the content stays as it
    // was.
    EXPECT_FALSE(large.EmptyInMemory(1024));
    EXPECT_EQ(BytesOf(large), Bytes(2000, 3));

    QORRef<QORILockBytes2> lockBytes;
    ASSERT_EQ(S_OK, QORCreateMemILockBytes(lockBytes));
    QORWQuvBinaryStream onLockBytes(QORWQuvBinaryStream::CreateQuvStreamOnLockBytes(*lockBytes));
    onLockBytes.WriteByte(1);
    // One octet is well below the limit, but the stream is not kept in memory and so is left
    // alone.
    EXPECT_FALSE(onLockBytes.EmptyInMemory(1024));
    EXPECT_EQ(onLockBytes.GetStream()->GetSize(), 1U);
    EXPECT_FALSE(QORWQuvBinaryStream(nullptr).EmptyInMemory(1024));
}

TEST(BinaryStream, ReadsWhatItOverwroteInLockBytesAndInACompoundFile)
{
    QORRef<QORILockBytes2> plain;
    QORRef<QORILockBytes2> file;
    EXPECT_EQ(S_OK, QORCreateMemILockBytes(plain));
    EXPECT_EQ(S_OK, QORCreateMemILockBytes(file));
    QORStoragePtr root;
    QORStreamPtr element;
    ASSERT_EQ(QORStorage::OpenRootStg(file.Get(), STGM_READWRITE, root), S_OK);
    ASSERT_EQ(root->OpenStream("Data", STGM_READWRITE, element), S_OK);

    for (const auto& target :
         {QORWQuvBinaryStream::CreateMemoryStream(), QORWQuvBinaryStream::CreateQuvStreamOnLockBytes(*plain),
          QORWQuvBinaryStream::CreateQuvStreamOnQORStream(*element)}) {
        constexpr std::uint32_t kCount = 10'000;
        QORWQuvBinaryStream stream(target);
        // One leading octet shifts the numbers to odd offsets: number i lies at 1 + 4 * i, so some
        // of them cross the edges of blocks.
        stream.WriteByte(0);
        for (std::uint32_t i = 0; i < kCount; ++i)
            stream.WriteUInt(i);
        std::uint32_t value = 0;
        // Reading and writing share one position. Reading number 0 moves it to offset 5, so 77
        // replaces number 1.
        stream.AbsoluteSeek(1).ReadUInt(value).WriteUInt(77).AbsoluteSeek(1);
        for (std::uint32_t i = 0; i < kCount; ++i) {
            stream.ReadUInt(value);
            ASSERT_EQ(value, i == 1 ? 77 : i);
        }
        EXPECT_EQ(stream.GetResult(), S_OK);
        // All 40,001 octets have been consumed, so one more read must fail.
        EXPECT_TRUE(stream.ReadUInt(value).Failed());
    }
}

}  // namespace
