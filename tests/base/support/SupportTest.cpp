#include "varnholt/base/support/QORStreamArea.h"
#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/base/support/QORSysSet.h"

#include <gmock/gmock.h>
#include <random>
#include <set>

using namespace std::string_view_literals;

namespace {

TEST(StreamDefinition, WritesTheHeaderAndStringsAndGivesItsBytesAway)
{
    QORStreamDefinition stream;
    stream.WriteHeader(2);
    stream.WriteString("abc");
    stream.WriteString("");

    const std::uint8_t* kept = stream.GetBuffer();
    const std::unique_ptr<std::uint8_t[]> given(stream.GiveBuffer());
    EXPECT_EQ(given.get(), kept);
    EXPECT_EQ(varnholt::AsChars({given.get(), stream.GetLength()}), "\1\2\0\3\0\0\0abc\0\0\0\0"sv);
}

TEST(StreamDefinition, FollowsTheByteOrderOfTheHeader)
{
    for (const std::string_view bytes : {"\0\0\2\0\7"sv, "\5\2\0\7\0"sv}) {
        QORStreamDefinition stream(bytes.data(), bytes.size());
        std::uint16_t value = 0;
        stream.ReadHeader();
        stream.ReadUShort(value);
        EXPECT_EQ(stream.GetStreamVersion(), 2);
        EXPECT_EQ(value, 7);
    }
}

TEST(StreamDefinition, RefusesLengthsBeyondItsEnd)
{
    QORStreamDefinition stream("\xFF\xFF\xFF\xFFxy", 6);
    char* text = nullptr;
    EXPECT_TRUE(stream.ReadString(text).Failed());
    EXPECT_STREQ(std::unique_ptr<char[]>(text).get(), "");

    QORStreamDefinition target;
    stream.Reset();
    stream.Advance(4);
    stream.ReadStream(target, 1);
    stream.ReadStream(target, 2);
    EXPECT_TRUE(stream.Failed());
    EXPECT_EQ(varnholt::AsChars(target.GetMemoryBytes()), "x");
}

TEST(MultipleStreamArea, JoinsItsPiecesUnlessTheyExceedTheTotal)
{
    struct TwoPieces : QORMultipleStreamArea {
        HRESULT GetArea(std::uint32_t& totalLength, Pieces& pieces) override
        {
            totalLength = total;
            pieces = {varnholt::AsOctets("ab"), varnholt::AsOctets("cde")};
            return S_OK;
        }
        std::uint32_t total = 4;
    } area;
    EXPECT_EQ(area.Get(), nullptr);

    area.total = 5;
    const std::unique_ptr<std::uint8_t[]> joined(static_cast<std::uint8_t*>(area.Get()));
    EXPECT_EQ(varnholt::AsChars({joined.get(), area.length()}), "abcde");
}

TEST(SysSet, AgreesWithAPlainSetThroughAllItsForms)
{
    int cells[14] = {};
    QORSysSetB set;
    std::set<int*> model;
    std::mt19937 random(1);
    for (int step = 0; step < 3000; ++step) {
        int* cell = &cells[random() % std::size(cells)];
        if (step / 40 % 2 == 0)
            ASSERT_EQ(set.Insert(cell), model.insert(cell).second);
        else
            ASSERT_EQ(set.Remove(cell), model.erase(cell) == 1);
        ASSERT_THAT(set.ToVector<int>(), testing::UnorderedElementsAreArray(model));
    }
}

TEST(SysSet, MayBeChangedOnlyWhileACopyIsVisited)
{
    struct Remover : QORIBUVisiter {
        bool Visit(QORBaseUnknown* member) override { return set.Remove(member); }
        QORSysSet set;
    } remover;
    for (int i = 0; i < 3; ++i)
        remover.set.Insert(QORMakeRef<QORBaseUnknown>().Get());

    EXPECT_DEATH(remover.set.InternalVisit(&remover), "Tries to modify the content of QORSysSetB while visiting it");
    remover.set.Visit(&remover);
    EXPECT_EQ(remover.set.Size(), 0);
}

}  // namespace
