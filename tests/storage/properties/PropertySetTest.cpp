/*
 * Checks property sets at two levels: one set driven by define, read and delete calls, and a
 * collection of named sets saved to and loaded from storages in memory. Most storage tests compare
 * whole streams with byte strings written out by hand, or load such strings, so they pin the
 * stored format itself. Using a value moves it to the front of its set, and a save writes the
 * values in that order. The set named QORPreview keeps its values in a second stream, so several
 * tests also check which streams exist.
 */
#include "support/StoredFiles.h"
#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/properties/QORETyxProperty.h"
#include "varnholt/storage/properties/QORPropertySet.h"
#include "varnholt/storage/properties/QORPropertySetStreamer.h"

#include <cstdint>
#include <functional>
#include <gmock/gmock.h>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

using namespace std::string_literals;
using namespace varnholt;
using namespace varnholt::test;
using testing::ElementsAre;
using LoadMode = QORPropertySet::LoadMode;

namespace {

// In order: a 1, a two-byte 1 and a four-byte count of sets; the set's name after its length, then
// its count of values; the value's name after its length, its kind 3, a 1 because a value follows,
// and 7 in four bytes. The s suffix keeps the zero bytes, at which a plain literal would end.
const std::string kOneSet = "\1\1\0\1\0\0\0"s + "\1\0\0\0S\1\0\0\0"s + "\1\0\0\0p\3\1\7\0\0\0"s;
// The common stream holds just this set's name, with no count of values after it as in kOneSet;
// the values are in the preview stream.
const std::string kOnlyPreview = "\1\1\0\1\0\0\0\x0A\0\0\0QORPreview"s;

// The collection must not hold a QORPreview yet: create gives null for a name in use, and its
// result is used here untested.
void AddPreview(QORPropertySet& sets)
{
    const QORIProperty_var preview = sets.create("QORPreview");
    preview->define_property("ThumbnailFormat", CORBAAny(std::uint16_t{300}));
    preview->define_property("Thumbnail", CORBAAny(_SEQUENCE_octet{'p', 'n', 'g'}));
}

QORIProperty_var Locate(QORPropertySet& sets, const char* name)
{
    QORIProperty_var set;
    static_cast<void>(sets.locate(name, set));  // null for a set that is not there
    return set;
}

TEST(PropertySet, ListsTheMostRecentlyUsedNameFirst)
{
    const auto set = QORMakeRef<QORETyxProperty>();
    set->define_properties({{"a", CORBAAny(1)}, {"b", CORBAAny(2)}, {"c", CORBAAny(3)}});
    set->define_property("a", CORBAAny(4));
    EXPECT_THAT(set->get_all_property_names().Items(), ElementsAre("a", "c", "b"));
    // The answer follows the order of the question and leaves out the unknown name. The
    // redefinition had left a, c, b; these reads make that b, a, c, so deleting a leaves b, c
    // below and not c, b.
    EXPECT_TRUE(set->get_properties({"none", "a", "b"})
                == (_SEQUENCE_Property{{"a", CORBAAny(4)}, {"b", CORBAAny(2)}}));
    set->delete_properties({"a", "none"});
    EXPECT_THAT(set->get_all_property_names().Items(), ElementsAre("b", "c"));
    EXPECT_EQ(set->delete_all_properties(), 2);
    EXPECT_FALSE(set->is_property_defined("b"));
}

TEST(PropertySet, FindsEveryNameOfALargeSetAfterDeletionsAndRedefinitions)
{
    const auto set = QORMakeRef<QORETyxProperty>();
    constexpr int kCount = 40;
    for (int i = 0; i < kCount; ++i)
        set->define_property(("p" + std::to_string(i)).c_str(), CORBAAny(i));
    for (int i = 0; i < kCount; i += 2)
        set->delete_property(("p" + std::to_string(i)).c_str());
    set->define_property("p0", CORBAAny(100));
    set->define_property("p1", CORBAAny(101));

    const _SEQUENCE_PropertyName names = set->get_all_property_names();
    // Of the 40 names the 20 odd ones are left, and p0 has come back: 21.
    ASSERT_EQ(names.size(), kCount / 2 + 1);
    EXPECT_EQ(names[0], "p1");
    EXPECT_EQ(names[1], "p0");
    EXPECT_TRUE(set->get_property_value("p0") == CORBAAny(100));
    EXPECT_TRUE(set->get_property_value("p1") == CORBAAny(101));
    for (int i = 2; i < kCount; ++i)
        EXPECT_EQ(set->is_property_defined(("p" + std::to_string(i)).c_str()), i % 2) << i;
    while (set->get_number_of_properties() > 0)
        set->delete_property(set->get_all_property_names().Items().front());
    set->define_property("p3", CORBAAny(3));
    EXPECT_TRUE(set->get_property_value("p3") == CORBAAny(3));
    EXPECT_FALSE(set->is_property_defined("p1"));
}

TEST(PropertySet, ADerivedSetKeepsItsOwnPropertiesAndHearsOfChanges)
{
    struct Derived : QORETyxProperty {
        // Returning true claims the name, so the base class does not store the value as well;
        // other names go the ordinary way.
        bool DefineOwnProperty(const QORUnicodeString& name, const CORBAAny& value) override
        {
            if (name == "own")
                own = value;
            return name == "own";
        }
        bool ReadOwnProperty(const QORUnicodeString& name, CORBAAny& value) override
        {
            if (name == "own")
                value = own;
            return name == "own";
        }
        void AppendOwnNames(_SEQUENCE_PropertyName& names) override { names.Append("own"); }
        int CountOwnProperties() override { return 1; }
        void OnValueChanged(const QORUnicodeString&, const CORBAAny& from, const CORBAAny& to) override
        {
            changes.emplace_back(from.IsEmpty(), to.IsEmpty());
        }
        CORBAAny own;
        std::vector<std::pair<bool, bool>> changes;
    } set;

    set.define_properties({{"own", CORBAAny(1)}, {"a", CORBAAny(2)}});
    // The value that the derived set holds itself comes ahead of a, although a was defined last.
    EXPECT_TRUE(set.get_all_properties() == (_SEQUENCE_Property{{"own", CORBAAny(1)}, {"a", CORBAAny(2)}}));
    set.delete_property("a");
    // Both entries are for a, first defined and then deleted; defining the claimed name reports no
    // change.
    EXPECT_THAT(set.changes, ElementsAre(std::pair(true, false), std::pair(false, true)));
}

TEST(PropertySets, WritesTheStoredFormAndReadsItInBothByteOrders)
{
    QORPropertySet sets;
    sets.create("S")->define_property("p", CORBAAny(7));
    EXPECT_FALSE(sets.create("S"));
    EXPECT_FALSE(sets.create(""));
    const QORStoragePtr storage = NewMemoryStorage();
    ASSERT_EQ(sets.save(storage.get()), S_OK);
    EXPECT_EQ(StreamsOf(*storage), (Streams{{kPropertySetsStreamName, kOneSet}}));

    // The same set with the high byte first in each number of two or four bytes. The first byte, 2
    // in place of 1, tells the reader which order follows.
    const std::string swapped = "\2\0\1\0\0\0\1"s + "\0\0\0\1S\0\0\0\1"s + "\0\0\0\1p\3\1\0\0\0\7"s;
    for (const std::string& bytes : {kOneSet, swapped}) {
        PutStream(*storage, kPropertySetsStreamName, bytes);
        // Needed before each load: the second load below, over sets already read, gives
        // E_UNEXPECTED.
        sets.purge();
        ASSERT_EQ(sets.load(storage.get(), LoadMode::Whole), S_OK);
        EXPECT_TRUE(Locate(sets, "S")->get_property_value("p") == CORBAAny(7));
        EXPECT_EQ(sets.load(storage.get(), LoadMode::Whole), E_UNEXPECTED);
    }
}

TEST(PropertySets, WriteEachSetsValuesOfEveryKindInTheOrderOfTheirLastUse)
{
    QORPropertySet sets;
    sets.create("A")->define_property("a", CORBAAny(std::uint32_t{0x01020304}));
    const QORIProperty_var set = sets.create("V");
    set->define_properties({{"s", CORBAAny(std::int16_t{-2})},
                            {"l", CORBAAny(std::int32_t{7})},
                            {"u", CORBAAny(std::uint16_t{3})},
                            {"n", CORBAAny(std::uint32_t{9})},
                            {"o", CORBAAny(_SEQUENCE_octet{'a', 'b'})},
                            {"t", CORBAAny(QORUnicodeString("x"))},
                            {"e", CORBAAny(CORBAAny::Type::Text)},
                            {"b", CORBAAny(static_cast<QORBaseUnknown*>(nullptr))}});
    // Reading, redefining and asking for a value each bring it to the front; a deletion takes it out.
    static_cast<void>(set->get_property_value("l"));
    set->define_property("s", CORBAAny(std::int16_t{5}));
    set->delete_property("n");
    EXPECT_EQ(set->is_property_defined("u"), 1);

    const QORStoragePtr storage = NewMemoryStorage();
    ASSERT_EQ(sets.save(storage.get()), S_OK);
    // Sets are written in the order of their creation, unlike the values within them: A precedes V
    // although V was used last.
    const std::string setA = "\1\0\0\0A\1\0\0\0"s + "\1\0\0\0a\5\1\4\3\2\1"s;
    // The definitions leave b, e, t, o, n, u, l, s. Reading l, redefining s, deleting n and asking
    // for u turn that into u, s, l, b, e, t, o, the seven values here. The null object b and the
    // text e, made without a value, have a 0 after their kind and no data.
    const std::string setV = "\1\0\0\0V\7\0\0\0"s + "\1\0\0\0u\4\1\3\0"s + "\1\0\0\0s\2\1\5\0"s
                             + "\1\0\0\0l\3\1\7\0\0\0"s + "\1\0\0\0b\x0B\0"s + "\1\0\0\0e\x0E\0"s
                             + "\1\0\0\0t\x0E\1\1\0\0\0x"s + "\1\0\0\0o\x0D\1\2\0\0\0ab"s;
    EXPECT_EQ(StreamsOf(*storage), (Streams{{kPropertySetsStreamName, "\1\1\0\2\0\0\0"s + setA + setV}}));
}

TEST(PropertySets, ThatKeepWhatTheirSavesWriteWriteWhatTheyHoldAfterEveryKindOfChange)
{
    QORPropertySet sets;
    const QORIProperty_var first = sets.create("A");
    first->define_properties({{"x", CORBAAny(1)}, {"y", CORBAAny(QORUnicodeString("why"))}, {"z", CORBAAny(3)}});
    sets.create("B")->define_property("b", CORBAAny(2));
    AddPreview(sets);
    const auto saved = [&] {
        const QORStoragePtr storage = NewMemoryStorage();
        EXPECT_EQ(sets.save(storage.get(), true), S_OK);
        return StreamsOf(*storage).at(kPropertySetsStreamName);
    };
    // What the stored form of the sets is, as they are now.
    const auto storedForm = [&] {
        QORWQuvBinaryStream image;
        EXPECT_EQ(QORPropertySetStreamer(sets).Write(image), S_OK);
        const std::span<const std::uint8_t> bytes = image.GetMemoryBytes();
        return std::string(bytes.begin(), bytes.end());
    };
    QORPropertySet other;
    other.create("D")->define_property("d", CORBAAny(5));
    const QORStoragePtr otherStorage = NewMemoryStorage();
    ASSERT_EQ(other.save(otherStorage.get()), S_OK);

    // The rows build on each other. The values of A start as z, y, x; the new x gives x, z, y, the
    // repeated z gives z, x, y, the read y, z, x, the question x, y, z, the list y, z, x, and the
    // deletion y, x. C must exist before it is removed, and the reload comes last because it drops
    // the sets that the other rows use.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"none", [] {}},
        {"a new value", [&] { first->define_property("x", CORBAAny(10)); }},
        {"the same value again, out of its place", [&] { first->define_property("z", CORBAAny(3)); }},
        {"the same value again, in its place", [&] { first->define_property("z", CORBAAny(3)); }},
        {"a read", [&] { static_cast<void>(first->get_property_value("y")); }},       // the value is not what counts
        {"a question", [&] { static_cast<void>(first->is_property_defined("x")); }},  // the answer is not what counts
        {"reads of a list",
         [&] {
             static_cast<void>(first->get_properties({"z", "y"}));  // the values are not what counts
         }},
        {"a deletion", [&] { first->delete_property("z"); }},
        {"every value deleted",
         [&] { static_cast<void>(Locate(sets, "B")->delete_all_properties()); }},  // the count is not what counts
        {"a new set", [&] { sets.create("C")->define_property("c", CORBAAny(4)); }},
        {"a set removed", [&] { EXPECT_EQ(sets.remove("C"), S_OK); }},
        {"the values of a set with a stream of its own",
         [&] {
             // The common stream names this set without its values, so its bytes stay the same
             // through this change.
             Locate(sets, "QORPreview")->define_property("Thumbnail", CORBAAny(_SEQUENCE_octet{'g', 'i', 'f'}));
         }},
        {"the sets read anew",
         [&] {
             sets.purge();
             EXPECT_EQ(sets.load(otherStorage.get(), LoadMode::Whole), S_OK);
         }},
    };
    for (const auto& [change, make] : changes) {
        SCOPED_TRACE(change);
        static_cast<void>(saved());  // what the save before the change writes is kept
        make();
        EXPECT_EQ(saved(), storedForm());
        EXPECT_EQ(saved(), storedForm());
    }
}

TEST(PropertySets, RefusesEveryTruncation)
{
    const QORStoragePtr storage = NewMemoryStorage();
    // A storage without the stream gives S_FALSE, whereas a stream that is there but empty, the
    // first case of the loop, gives E_FAIL.
    EXPECT_EQ(QORPropertySet().load(storage.get(), LoadMode::Whole), S_FALSE);
    for (std::size_t size = 0; size < kOneSet.size(); ++size) {
        PutStream(*storage, kPropertySetsStreamName, kOneSet.substr(0, size));
        EXPECT_EQ(QORPropertySet().load(storage.get(), LoadMode::Whole), E_FAIL) << size;
    }
    // Here the common stream is whole and the preview stream is cut: three bytes are too few for
    // the four-byte number it starts with.
    PutStream(*storage, kPropertySetsStreamName, kOnlyPreview);
    PutStream(*storage, kPreviewStreamName, "abc");
    EXPECT_EQ(QORPropertySet().load(storage.get(), LoadMode::Whole), E_FAIL);
}

TEST(PropertySets, AnswerTheirTestsAsTheNumbersOneAndZero)
{
    // EXPECT_EQ would accept a bool as well, because true equals 1, so the int return type is
    // checked separately at compile time.
    static_assert(std::is_same_v<decltype(std::declval<QORIProperty&>().is_property_defined("")), int>);
    QORPropertySet sets;
    EXPECT_EQ(sets.isEmpty(), 1);
    const QORIProperty_var set = sets.create("S");
    EXPECT_EQ(sets.isEmpty(), 0);
    set->define_property("p", CORBAAny(1));
    EXPECT_EQ(set->is_property_defined("p"), 1);
    EXPECT_EQ(set->is_property_defined("q"), 0);
    QORIProperty_var absent = set;
    EXPECT_EQ(sets.locate("T", absent), S_FALSE);
    EXPECT_FALSE(absent);
}

TEST(PropertySets, KeepsThePreviewInItsOwnStreamAndReadsItOnDemand)
{
    QORPropertySet sets;
    AddPreview(sets);
    const QORStoragePtr storage = NewMemoryStorage();
    ASSERT_EQ(sets.save(storage.get()), S_OK);
    // 300 is 0x012C, stored low byte first in four bytes although the value has 16 bits. The
    // thumbnail follows without a length and takes the rest of the stream.
    EXPECT_EQ(StreamsOf(*storage),
              (Streams{{kPropertySetsStreamName, kOnlyPreview}, {kPreviewStreamName, "\x2C\1\0\0png"s}}));

    QORPropertySet onDemand;
    ASSERT_EQ(onDemand.load(storage.get(), LoadMode::OnDemand), S_OK);
    EXPECT_EQ(onDemand.save(NewMemoryStorage().get()), E_ACCESSDENIED);
    // Changed after the load: finding ! instead of png proves that the preview was not read until
    // it was asked for.
    PutStream(*storage, kPreviewStreamName, "\x2C\1\0\0!"s);
    const QORIProperty_var preview = Locate(onDemand, "QORPreview");
    EXPECT_TRUE(preview->get_property_value("ThumbnailFormat") == CORBAAny(std::uint16_t{300}));
    EXPECT_TRUE(preview->get_property_value("Thumbnail") == CORBAAny(_SEQUENCE_octet{'!'}));

    QORPropertySet letGo;
    EXPECT_EQ(S_OK, letGo.load(storage.get(), LoadMode::OnDemand));
    // Once the storage is let go, a preview not yet read cannot be fetched, so locate fails
    // instead of answering S_FALSE as for an unknown set.
    EXPECT_EQ(S_OK, letGo.handsOffStorage());
    QORIProperty_var unreadable;
    EXPECT_EQ(letGo.locate("QORPreview", unreadable), E_FAIL);
}

TEST(PropertySets, ARemovedPreviewLosesItsStreamWhetherOrNotItHadOne)
{
    // With an earlier save the storage holds a preview stream that the later save must remove;
    // without one there is no such stream, and the save must still succeed.
    for (const bool savedBefore : {true, false}) {
        const QORStoragePtr storage = NewMemoryStorage();
        QORPropertySet sets;
        sets.create("S")->define_property("p", CORBAAny(7));
        AddPreview(sets);
        if (savedBefore) {
            EXPECT_EQ(S_OK, sets.save(storage.get()));
        }
        EXPECT_EQ(sets.remove("QORPreview"), S_OK);
        EXPECT_EQ(sets.remove("QORPreview"), S_FALSE);
        EXPECT_EQ(sets.save(storage.get()), S_OK);
        EXPECT_EQ(StreamsOf(*storage), (Streams{{kPropertySetsStreamName, kOneSet}}));
    }
}

TEST(PropertySets, ASaveAnswersItsLastStepAndSFalseWhenThePreviewHadNothingToWrite)
{
    QORPropertySet sets;
    sets.create("S")->define_property("p", CORBAAny(7));
    EXPECT_EQ(sets.save(NewMemoryStorage().get()), S_OK);

    const QORIProperty_var preview = sets.create("QORPreview");
    preview->define_property("ThumbnailFormat", CORBAAny(std::uint16_t{300}));
    const QORStoragePtr storage = NewMemoryStorage();
    // A format without a thumbnail leaves the preview stream unwritten. S_FALSE still passes
    // SUCCEEDED, and the common stream is there.
    EXPECT_EQ(sets.save(storage.get()), S_FALSE);
    EXPECT_EQ(StreamsOf(*storage).count(kPropertySetsStreamName), 1U);

    preview->define_property("Thumbnail", CORBAAny(_SEQUENCE_octet{'p', 'n', 'g'}));
    EXPECT_EQ(sets.save(storage.get()), S_OK);
}

TEST(PropertySets, ASetNamedLikeAClassBorrowsNothingFromIt)
{
    QORPropertySet sets;
    const QORIProperty_var set = sets.create("QORStorageProperty");
    // IsA answers with the set's name, which is also that of a class, yet asking for an interface
    // by name still gives null.
    EXPECT_STREQ(set->IsA(), "QORStorageProperty");
    EXPECT_EQ(set->QueryInterface("QORMarshallableCorba"), nullptr);
    sets.create("FromAFile");
    EXPECT_EQ(fct_FindMetaObject("FromAFile"), nullptr);
}

}  // namespace
