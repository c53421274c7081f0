/*
 * Pins down the conventions in which the collection classes differ: where positions start, what a
 * miss returns, which order is kept and when two values are equal. Each test drives one family of
 * types through a short run of changes and checks the state after it. The expected values depend
 * on the earlier steps of the same test, so the order of the lines matters.
 */
#include "varnholt/platform/collections/CORBAAny.h"
#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORQuvIter.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/collections/QORSysSimpleHashTable.h"

#include <gtest/gtest.h>

namespace {

TEST(Lists, CountFromOneAndArraysFromZero)
{
    QORRawCollint list{7, 8, 7, 9, 8};
    EXPECT_EQ(list.Locate(7), 1);
    EXPECT_EQ(list.Locate(7, 2), 3);
    EXPECT_EQ(list.Locate(1), 0);
    EXPECT_EQ(list.NbOccur(8), 2);
    // Two values go, leaving 7, 8, 9. Position 4 is one past the end, so the 1 is added last, and
    // the list is then appended to itself.
    EXPECT_EQ(list.RemoveDuplicates(), 2);
    list.InsertAt(4, 1);
    list.AppendAll(list);
    // The 2 is the position of the removed value, not a count: only the first 8 goes, and the one
    // in the second half stays.
    EXPECT_EQ(list.RemoveValue(8), 2);
    EXPECT_EQ(list, (QORRawCollint{7, 9, 1, 7, 8, 9, 1}));
    EXPECT_DEATH(list[0], "AssertionFailed:");

    const QORQuvArray<int> array{7, 8};
    EXPECT_EQ(array[0], 7);
    // Positions start at 0 here, so a miss has to be -1, where the list above answers 0.
    EXPECT_EQ(array.Locate(1), -1);
    EXPECT_DEATH(array[2], "AssertionFailed:");
}

TEST(SetsAndMaps, KeepInsertionOrderThroughRemovalsAndCopies)
{
    QORQuvSet<int> set{5, 3, 9, 1};
    EXPECT_FALSE(set.Insert(3));
    const QORQuvSet<int> copy = set;
    EXPECT_TRUE(set.Remove(3));
    // Inserted again, 3 goes to the end: 5, 9, 1, 3. Taking the first leaves 9, 1, 3, while the
    // copy still holds 5.
    EXPECT_TRUE(set.Insert(3));
    EXPECT_EQ(set.TakeFirst(), 5);
    EXPECT_EQ(set.ToVector(), (std::vector{9, 1, 3}));
    EXPECT_EQ(*copy.Locate(5), 5);

    QORQuvOMap<int, int> map{{2, 20}, {1, 10}};
    EXPECT_FALSE(map.Insert(1, 11));
    map.Set(2, 21);
    // Equality ignores order: the map holds key 2 first, the expected one key 1.
    EXPECT_EQ(map, (QORQuvOMap<int, int>{{1, 10}, {2, 21}}));

    // The iterator has its own pairs, so emptying the map doesn't affect it. Its first pair is key
    // 2, since `Set` on an existing key keeps the key's place.
    QORQuvMapIter<int, int> pairs(map);
    map.RemoveAll();
    EXPECT_EQ(pairs.Chain(pairs).Size(), 4);
    EXPECT_EQ(*pairs.Next(), std::pair(2, 21));
}

TEST(SimpleHashTable, FindsEveryEntryAfterRemovalsAmongCollisions)
{
    // Even values share one hash and odd values the other, so five entries must collide. The
    // comparison returns nonzero for equal entries, the reverse of `strcmp`.
    QORSysSimpleHashTable table(
        0, [](const void* entry) { return *static_cast<const unsigned*>(entry) % 2; },
        [](const void* first, const void* second) -> int {
            return *static_cast<const unsigned*>(first) == *static_cast<const unsigned*>(second);
        });
    unsigned values[] = {0, 1, 2, 3, 4};
    for (unsigned& value : values)
        EXPECT_EQ(table.Insert(&value), 1);

    unsigned twin = 1;
    EXPECT_EQ(table.Insert(&twin), 0);
    // Lookup goes by value, but the table hands back the pointer it stored, not the one it was
    // asked with.
    EXPECT_EQ(table.Remove(&twin), &values[1]);
    EXPECT_EQ(table.Remove(&twin), nullptr);
    EXPECT_EQ(table.Remove(&values[3]), &values[3]);
    EXPECT_EQ(table.Locate(&values[4]), &values[4]);
    EXPECT_EQ(table.WithHash(0), (std::vector<void*>{&values[0], &values[4], &values[2]}));
    EXPECT_EQ(table.Get(3), nullptr);
}

TEST(Sharable, ACopyHasItsOwnCount)
{
    const auto first = QORMakeRef<QORQuvSharable>();
    const QORQuvSet<QORQuvSR<QORQuvSharable>, QORQuvSharableManager> holders{first, first};
    const auto copy = QORMakeRef<QORQuvSharable>(*first);
    EXPECT_FALSE(holders.Contains(copy));
    // The count is 2, one for `copy` and one for this call, however many holders `first` has. The
    // `Release` below balances it.
    EXPECT_EQ(copy->AddRef(), 2u);
    copy->Release();
}

TEST(Sequence, AViewComparesByContent)
{
    _SEQUENCE_octet octets{1, 2, 1, 2};
    const _SHAREDSEQUENCE_octet all(octets);
    // The two views start at different octets but both read 1, 2.
    EXPECT_TRUE(_SHAREDSEQUENCE_octet(all.first(2)) == all.last(2));
    EXPECT_TRUE(all == octets);
    EXPECT_FALSE(all == _SEQUENCE_octet(all.first(3)));
    EXPECT_DEATH(octets[4], "AssertionFailed:");
}

TEST(Uuid, HasThreeTextForms)
{
    const QORUuid uuid("00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(uuid.ToString(), "00112233-4455-6677-8899-AABBCCDDEEFF");
    EXPECT_EQ(QORUuid::Parse(uuid.ToHex()), uuid);
    EXPECT_EQ(uuid.UUID_to_chaine(), "008I4CQ4ALJ7F24PLATSPNFEVS");
    for (const char* text : {"", "00112233-4455-6677-8899+aabbccddeeff", "0g112233445566778899aabbccddeeff"})
        EXPECT_FALSE(QORUuid::Parse(text)) << text;
}

TEST(Uuid, IsFreshByDefaultAndFixedForAText)
{
    EXPECT_NE(QORUuid(), QORUuid());
    // A typed null lets the list below deduce `const char*`; a bare `nullptr` next to a literal
    // would not compile.
    const char* const none = nullptr;
    for (const char* text : {none, "75b0186_1967_0246813_0603"}) {
        EXPECT_EQ(QORUuid(text), QORUuid(text));
        EXPECT_FALSE(QORUuid(text).IsNull());
    }
    // A null text gives a fixed identifier of its own, unlike the default constructor, which makes
    // a new one each time.
    EXPECT_NE(QORUuid(none), QORUuid("75b0186_1967_0246813_0603"));
}

TEST(Any, KeepsTypesApartAndGrowsIntoAList)
{
    QORQuvAny any;
    EXPECT_EQ(any.Size(), 0);
    any = 0;
    EXPECT_NE(any, QORQuvAny::FromOctet(0));
    EXPECT_FALSE(any.GetOctet());

    // Appending the value to itself gives a list of two integers. Positions start at 1, so 2 is
    // the last one that can be set and 3 is refused.
    any.Append(any);
    EXPECT_EQ(any.GetType(), QORQuvAny::Type::Integer);
    EXPECT_TRUE(any.SetAt(2, "two"));
    EXPECT_FALSE(any.SetAt(3, 3));
    EXPECT_EQ(any.GetType(), QORQuvAny::Type::Mixed);
    EXPECT_EQ(any.GetString(), QORUnicodeString("0,two"));

    // A type without a value differs both from a zero of that type and from an empty any.
    EXPECT_NE(CORBAAny(CORBAAny::Type::UShort), CORBAAny(std::uint16_t{0}));
    EXPECT_NE(CORBAAny(CORBAAny::Type::UShort), CORBAAny());
}

}  // namespace
