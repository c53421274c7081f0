/*
 * Drives the support layer through its public calls and compares the results with something
 * simpler: byte literals for the streams, standard containers for the pointer sets, the index and
 * the slot pool, and a plain search for the probing functions. The random tests use fixed seeds,
 * so a failure comes back on the next run. The tests about memory read the count of held bytes or
 * make allocations fail, and then look at what the container still holds. Objects are local to a
 * test, except the pools of the pooled classes, which are reached through the class and outlive
 * the test.
 */
#include "support/platform/FailingAllocations.h"
#include "varnholt/base/support/LinearProbing.h"
#include "varnholt/base/support/PointerIndex.h"
#include "varnholt/base/support/Pooled.h"
#include "varnholt/base/support/QORILoadModeListener.h"
#include "varnholt/base/support/QORStreamArea.h"
#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/base/support/QORSysSet.h"
#include "varnholt/base/support/SlotPool.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gmock/gmock.h>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

using namespace std::string_view_literals;

namespace {

// The header is a byte-order mark of 1 and a two-byte version, low byte first. A string is a
// four-byte length and its characters without a terminator, so an empty string is four zero bytes.
TEST(StreamDefinition, WritesTheHeaderAndStringsAndGivesItsBytesAway)
{
    QORStreamDefinition stream;
    stream.WriteHeader(2);
    stream.WriteString("abc");
    stream.WriteString("");

    // Taken first so that the next check can tell that GiveBuffer hands over this very block and
    // not a copy. The receiver frees it with delete[].
    const std::uint8_t* kept = stream.GetBuffer();
    const std::unique_ptr<std::uint8_t[]> given(stream.GiveBuffer());
    EXPECT_EQ(given.get(), kept);
    EXPECT_EQ(varnholt::AsChars({given.get(), stream.GetLength()}), "\1\2\0\3\0\0\0abc\0\0\0\0"sv);
}

// The length is remembered from the last time the buffer was asked for. It therefore still
// describes the bytes after they are given away, until the emptied stream is used again.
TEST(StreamDefinition, TellsTheLengthOfTheBufferLastAskedForOnceItsBytesAreGiven)
{
    // The writers of the library tell the stream how much to expect, which changes nothing.
    QORStreamDefinition stream(50000);
    // Four bytes of length and three characters make 7.
    stream.WriteString("abc");
    EXPECT_EQ(stream.GetLength(), 7U);
    const std::unique_ptr<std::uint8_t[]> given(stream.GiveBuffer());
    EXPECT_EQ(stream.GetLength(), 7U);

    QORStreamDefinition target;
    // Writing the emptied stream into another renews its remembered length, which falls from 7 to
    // 0.
    target.WriteStream(stream);
    EXPECT_EQ(stream.GetLength(), 0U);
    stream.WriteString("");
    EXPECT_EQ(stream.GetLength(), 4U);
    const std::unique_ptr<std::uint8_t[]> again(stream.GiveBuffer());
    stream.GetBuffer();
    EXPECT_EQ(stream.GetLength(), 0U);
}

TEST(StreamDefinition, FollowsTheByteOrderOfTheHeader)
{
    // A first byte of 0 means that numbers follow high byte first, as in 0 2 for version 2. The 5
    // shows that a mark other than the written 1 can also mean low byte first. The literals need
    // the sv suffix because they contain zero bytes.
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
    // The four length bytes are equal, so they read as 4294967295 in either byte order, while only
    // two bytes follow. The failed read still hands out an empty string that the caller must free.
    QORStreamDefinition stream("\xFF\xFF\xFF\xFFxy", 6);
    char* text = nullptr;
    EXPECT_TRUE(stream.ReadString(text).Failed());
    EXPECT_STREQ(std::unique_ptr<char[]>(text).get(), "");

    QORStreamDefinition target;
    // Starts over behind the length: one byte can be read, which is x, and the next request for
    // two finds only y and adds nothing to the target.
    stream.Reset();
    stream.Advance(4);
    stream.ReadStream(target, 1);
    stream.ReadStream(target, 2);
    EXPECT_TRUE(stream.Failed());
    EXPECT_EQ(varnholt::AsChars(target.GetMemoryBytes()), "x");
}

TEST(MultipleStreamArea, JoinsItsPiecesUnlessTheyExceedTheTotal)
{
    // Announces pieces as the flags tell it. The two arrays are made with new[] and handed out
    // through the parameters, while the bytes of the pieces stay with this object.
    struct Pieces : QORMultipleStreamArea {
        HRESULT GetArea(std::uint32_t& totalLength, std::uint32_t& count, std::uint32_t*& lengths,
                        void**& buffers) override
        {
            totalLength = total;
            count = static_cast<std::uint32_t>(pieces.size());
            lengths = count == 0 ? nullptr : new std::uint32_t[count];
            // With withoutBuffers set the loop does not run, so the lengths stay unwritten and
            // only the count says that there are pieces.
            buffers = count == 0 || withoutBuffers ? nullptr : new void*[count];
            for (std::uint32_t i = 0; i < count && buffers; ++i) {
                lengths[i] = static_cast<std::uint32_t>(pieces[i].size());
                buffers[i] = withoutLastPiece && i + 1 == count ? nullptr : pieces[i].data();
            }
            return S_OK;
        }
        HRESULT FreeArea() override
        {
            // Only counts the calls, so that the test can see when Get asks for the area to be
            // freed.
            ++freed;
            return S_OK;
        }
        // One less than the 2 + 3 bytes of the pieces, so the first Get has to refuse them.
        std::uint32_t total = 4;
        std::vector<std::string> pieces{"ab", "cde"};
        bool withoutBuffers = false;
        bool withoutLastPiece = false;
        int freed = 0;
    } area;
    EXPECT_EQ(area.Get(), nullptr);
    area.total = 5;
    area.withoutBuffers = true;
    EXPECT_EQ(area.Get(), nullptr);
    area.withoutBuffers = false;
    area.withoutLastPiece = true;
    EXPECT_EQ(area.Get(), nullptr) << "a piece announced without its bytes";
    // None of the three refused calls has asked for the area to be freed; the successful one below
    // does so once.
    EXPECT_EQ(area.freed, 0);

    area.withoutLastPiece = false;
    const std::unique_ptr<std::uint8_t[]> joined(static_cast<std::uint8_t*>(area.Get()));
    EXPECT_EQ(varnholt::AsChars({joined.get(), area.length()}), "abcde");
    EXPECT_EQ(area.freed, 1);

    // No pieces and a total of 0 are a valid empty area: Get answers with a block of length 0,
    // where null would mean failure.
    area.total = 0;
    area.pieces.clear();
    const std::unique_ptr<std::uint8_t[]> empty(static_cast<std::uint8_t*>(area.Get()));
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(area.length(), 0U);

    static_assert(std::is_same_v<decltype(area.IsMultipleArea()), unsigned char>);
    // A copy, seen as the const base class, still answers as a multiple area.
    const Pieces copy = area;
    EXPECT_EQ(static_cast<const QORStreamArea&>(copy).IsMultipleArea(), 1);
    EXPECT_EQ(QORStreamArea().IsMultipleArea(), 0);
    EXPECT_EQ(QORMultipleStreamArea().Get(), nullptr);
}

TEST(LoadModeListenerAdapter, MakesItselfAndSucceedsInEveryNotification)
{
    const auto made = QORRef<QORBaseUnknown>::Adopt(QORLoadModeListenerAdapter::CreateItself());
    EXPECT_STREQ(made->IsA(), "QORLoadModeListenerAdapter");
    // Goes from the base pointer to the listener interface, so the assertion below fails if the
    // made object does not offer it.
    const QORILoadModeListener_var listener = made.Get();
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->ContainerLoaded(nullptr, nullptr), S_OK);
    EXPECT_EQ(listener->ContainerLoaded(nullptr), S_OK);
    EXPECT_EQ(listener->ContainerUnloaded(nullptr, nullptr), S_OK);
    EXPECT_EQ(listener->DocumentRemoved(nullptr), S_OK);
    EXPECT_EQ(listener->ModeChanged(nullptr, QORUnicodeString("a"), QORUnicodeString("b")), S_OK);
    EXPECT_EQ(listener->SpecificChange(nullptr, nullptr, "c"), S_OK);
}

// Applies the same random changes to the set and to a std::set and compares their answers after
// each step.
TEST(SysSet, AgreesWithAPlainSetThroughAllItsForms)
{
    // A few members, then enough for the index to grow several times and to be emptied again.
    for (const auto& [cellCount, phase] : {std::pair{14, 40}, std::pair{2000, 900}}) {
        std::vector<int> cells(cellCount);
        QORSysSetB set;
        std::set<int*> model;
        std::mt19937 random(1);
        for (int step = 0; step < 6 * phase; ++step) {
            int* cell = &cells[random() % cells.size()];
            // Phases of inserting and removing take turns: with a phase of 40, steps 0 to 39
            // insert and 40 to 79 remove. Cells are drawn with repeats, so refused duplicates and
            // removals of absent members occur too.
            if (step / phase % 2 == 0)
                ASSERT_EQ(set.Insert(cell), model.insert(cell).second);
            else
                ASSERT_EQ(set.Remove(cell), model.erase(cell) == 1);
            ASSERT_EQ(set.Locate(cell), model.contains(cell));
            // Comparing the whole contents at each step would be slow for 2000 cells. The large
            // run compares sizes and leaves the contents to the check after the loop.
            if (cells.size() < 100)
                ASSERT_THAT(set.ToVector<int>(), testing::UnorderedElementsAreArray(model));
            else
                ASSERT_EQ(set.Size(), std::ssize(model));
        }
        ASSERT_THAT(set.ToVector<int>(), testing::UnorderedElementsAreArray(model));
        for (int* member : std::vector(model.begin(), model.end()))
            ASSERT_TRUE(set.Remove(member));
        EXPECT_EQ(set.Size(), 0);
    }
}

// Whichever allocation fails while a member joins, in every form of the set and as the set changes form, the set keeps
// its members and no others, and takes the member when memory is there again.
TEST(SysSet, AMemberThatRanOutOfMemoryJoinsNothing)
{
    std::vector<int> cells(40);
    QORSysSetB set;
    int failures = 0;
    for (int& cell : cells) {
        // Compared below as a vector, so a failed insertion may not even change the order in which
        // the members are listed.
        const std::vector<int*> before = set.ToVector<int>();
        failures += varnholt::test::RetriedUntilMemoryLasts([&] { ASSERT_EQ(set.Insert(&cell), 1); },
                                                            [&](int failing) {
                                                                ASSERT_EQ(set.ToVector<int>(), before) << failing;
                                                                ASSERT_EQ(set.Locate(&cell), 0) << failing;
                                                                for (int* member : before)
                                                                    ASSERT_EQ(set.Locate(member), 1) << failing;
                                                            });
        ASSERT_EQ(set.Locate(&cell), 1);
    }
    // Makes sure that allocations really failed on the way, since otherwise the checks after a
    // failure would never have run.
    EXPECT_GT(failures, 8);
    for (int& cell : cells)
        ASSERT_EQ(set.Remove(&cell), 1);
}

TEST(SysSet, AnswersEachChangeAndLookupAsTheInteger1Or0InEveryForm)
{
    // Checked by type because the comparisons below would accept a bool as well.
    static_assert(std::is_same_v<decltype(std::declval<QORSysSetB&>().Insert(nullptr)), int>);
    static_assert(std::is_same_v<decltype(std::declval<QORSysSet&>().Remove(nullptr)), int>);
    int cells[8] = {};
    for (const int size : {1, 3, 8}) {  // single, list, hash
        QORSysSetB set;
        for (int i = 0; i < size; ++i)
            ASSERT_EQ(set.Insert(&cells[i]), 1);
        int outsider = 0;
        // The elements of a braced list are evaluated from left to right, so the calls run in the
        // order of the rows. The last two rows rely on this: the first removal of cells[0] answers
        // 1, the second 0. In total one member leaves the set.
        const std::vector<std::pair<int, int>> answers = {
            {set.Insert(&cells[0]), 0}, {set.Insert(nullptr), 0},   {set.Locate(&cells[size - 1]), 1},
            {set.Locate(&outsider), 0}, {set.Locate(nullptr), 0},   {set.Remove(&outsider), 0},
            {set.Remove(nullptr), 0},   {set.Remove(&cells[0]), 1}, {set.Remove(&cells[0]), 0},
        };
        for (std::size_t row = 0; row < answers.size(); ++row)
            EXPECT_EQ(answers[row].first, answers[row].second) << "size " << size << ", row " << row;
        EXPECT_EQ(set.Size(), size - 1);
    }

    // The set of counted objects has to give the same answers as the set of plain pointers.
    QORSysSet counted;
    const QORBaseUnknown_var member = QORMakeRef<QORBaseUnknown>().Get();
    EXPECT_EQ(counted.Insert(member.Get()), 1);
    EXPECT_EQ(counted.Insert(member.Get()), 0);
    EXPECT_EQ(counted.Locate(member.Get()), 1);
    EXPECT_EQ(counted.Remove(member.Get()), 1);
    EXPECT_EQ(counted.Remove(member.Get()), 0);
}

TEST(SysSet, MayBeChangedOnlyWhileACopyIsVisited)
{
    // Removes each member it is shown from the set being visited. The 1 that Remove answers also
    // tells the visit to go on.
    struct Remover : QORIBUVisiter {
        int Visit(QORBaseUnknown* member) override { return set.Remove(member); }
        QORSysSet set;
    } remover;
    // The reference made here ends with its statement, so afterwards the set alone keeps the
    // object alive.
    for (int i = 0; i < 3; ++i)
        remover.set.Insert(QORMakeRef<QORBaseUnknown>().Get());

    // The death check runs in a child process. The set of this process keeps its three members for
    // the visit below, which walks a copy and may therefore empty the set.
    EXPECT_DEATH(remover.set.InternalVisit(&remover), "Tries to modify the content of QORSysSetB while visiting it");
    remover.set.Visit(&remover);
    EXPECT_EQ(remover.set.Size(), 0);
}

TEST(SysSet, HoldsOneReferenceOnEachMemberAndGivesItBackOnce)
{
    std::vector<QORBaseUnknown_var> members;
    for (int i = 0; i < 8; ++i)
        members.push_back(QORMakeRef<QORBaseUnknown>().Get());
    // Release answers the count that is left, so adding a reference and dropping it reads the
    // count without changing it. The handle in members accounts for 1, the set for another.
    const auto references = [&](const QORBaseUnknown_var& member) {
        member->AddRef();
        return member->Release();
    };
    {
        QORSysSet set;
        for (const QORBaseUnknown_var& member : members)
            ASSERT_TRUE(set.Insert(member.Get()));
        // A refused duplicate must not take a second reference, or the count would be 3 here and
        // never return to 1.
        EXPECT_FALSE(set.Insert(members.front().Get()));
        EXPECT_EQ(references(members.front()), 2U);
        ASSERT_TRUE(set.Remove(members.back().Get()));
        EXPECT_FALSE(set.Remove(members.back().Get()));
        EXPECT_EQ(references(members.back()), 1U);
        EXPECT_EQ(set.RemoveAll(), S_OK);
        EXPECT_EQ(set.Size(), 0);
        // Puts one member back so that the destructor of the set has a reference to release.
        set.Insert(members.front().Get());
    }
    for (const QORBaseUnknown_var& member : members)
        EXPECT_EQ(references(member), 1U);
}

TEST(SysSet, StopsAVisitAtTheFirstNoAndIsLockedWhileAnIteratorLives)
{
    struct Counter : QORVVisiter {
        // With stopAfter at 1 the first call counts 1, finds that 1 is not below 1 and answers 0,
        // so a visit that goes on regardless would show a higher count.
        int Visit(void*) override { return ++visited < stopAfter ? 2 : 0; }  // any integer but 0 goes on
        int visited = 0;
        int stopAfter = 0;
    };
    int cells[9] = {};
    for (const int size : {1, 4, 9}) {
        QORSysSetB set;
        for (int i = 0; i < size; ++i)
            set.Insert(&cells[i]);
        for (const bool inPlace : {true, false}) {
            Counter counter;
            counter.stopAfter = 1;
            inPlace ? set.InternalVisit(&counter) : set.Visit(&counter);
            EXPECT_EQ(counter.visited, 1) << size;
        }
        {
            // The iterator locks the set for as long as it lives, even after Next has answered
            // null. The block around it ends that life before the removal below, which would
            // otherwise abort.
            QORSysSetBIterator iterator(set);
            std::set<void*> walked;
            while (void* member = iterator.Next())
                walked.insert(member);
            EXPECT_EQ(walked.size(), std::size_t(size));
            EXPECT_EQ(iterator.Next(), nullptr);
            int outsider = 0;
            EXPECT_DEATH(set.Insert(&outsider), "while visiting it");
        }
        EXPECT_TRUE(set.Remove(&cells[0]));
    }
}

// Entries of a few homes crowd into runs that wrap past the end of the table. Whichever of them is erased, what its
// hole would cut off from its home moves back, across the end too; the entries of one home are met in the order in
// which they came, before and after an erasure, and in a larger table that they move to, where a home splits in two:
// by the next bit above the mask when the home is the hash's low bits, by the next bit below when it is its top bits.
TEST(LinearProbing, AnErasureMovesBackWhatItsHoleCutsOffAndEveryMoveKeepsTheOrderOfEachHome)
{
    // The order numbers start at 1 and are unique, so they both mark a slot as taken and tell the
    // entries of one home apart.
    struct Entry {
        std::uint64_t hash = 0;
        int order = 0;  ///< 0 in a free slot
    };
    using Home = std::size_t (*)(std::uint64_t hash, std::size_t size);
    // Needs a size that is a power of two. Hash 14 has home 14 & 7 = 6 in 8 slots and home 14 in
    // 16.
    const Home lowBits = [](std::uint64_t hash, std::size_t size) {
        return static_cast<std::size_t>(hash & (size - 1));
    };
    // Also needs a power of two, and one above 1, because a shift by 64 is undefined. Top bits
    // 1101 give home 6 in 8 slots, from 110, and home 13 in 16.
    const Home topBits = [](std::uint64_t hash, std::size_t size) {
        return static_cast<std::size_t>(hash >> (64 - std::countr_zero(size)));
    };
    // The home of each entry in 8 slots, and the bit that tells its home in 16.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> homes = {{6, 0}, {6, 1}, {7, 1}, {6, 1},
                                                                        {0, 0}, {7, 1}, {2, 0}};
    const auto isFree = [](const Entry& entry) { return entry.order == 0; };
    // The plus signs turn the lambdas into plain function pointers. Without them the two pairs
    // would differ in type and could not stand in one list.
    for (const auto& [home, hashOf] :
         {std::pair{lowBits, +[](std::uint64_t home, std::uint64_t bit) { return home | bit << 3; }},
          std::pair{topBits, +[](std::uint64_t home, std::uint64_t bit) { return home << 61 | bit << 60; }}}) {
        SCOPED_TRACE(home == lowBits ? "low bits" : "top bits");
        const auto homeOf = [home](std::size_t size) {
            return [home, size](const Entry& entry) { return home(entry.hash, size); };
        };
        std::vector<Entry> entries;
        for (const auto& [inEight, bit] : homes)
            entries.push_back({hashOf(inEight, bit), static_cast<int>(entries.size()) + 1});
        // Searches from each slot as a lookup would, up to the first free slot, and collects the
        // entries that have their home there. They must be those of the kept entries with that
        // home, in the order in which they came.
        const auto expectFound = [&](std::span<const Entry> slots, const std::vector<Entry>& kept) {
            for (std::size_t at = 0; at < slots.size(); ++at) {
                std::vector<int> met, came;
                // Ends only because a slot is free: at most 7 of the 8 are ever taken.
                for (std::size_t slot = at; !isFree(slots[slot]); slot = (slot + 1) % slots.size()) {
                    if (homeOf(slots.size())(slots[slot]) == at)
                        met.push_back(slots[slot].order);
                }
                for (const Entry& entry : kept) {
                    if (homeOf(slots.size())(entry) == at)
                        came.push_back(entry.order);
                }
                EXPECT_EQ(met, came) << at;
            }
            // Counts the taken slots as well, so that an entry left behind twice or out of reach
            // of its home is noticed.
            EXPECT_EQ(static_cast<std::size_t>(std::ranges::count_if(slots, std::not_fn(isFree))), kept.size());
        };
        // Placed in turn, the seven entries take slots 6, 7, 0, 1, 2, 3 and 4 and leave only slot
        // 5 free. Order 3, whose home is 7, is the first to wrap to slot 0.
        std::vector<Entry> filled(8);
        for (const Entry& entry : entries)
            varnholt::probing::Place(std::span(filled), homeOf(filled.size())(entry), entry, isFree);
        expectFound(filled, entries);

        for (std::size_t erased = 0; erased < entries.size(); ++erased) {
            SCOPED_TRACE(erased);
            std::vector<Entry> slots = filled, kept = entries;
            // Erasing order 1 opens slot 6, and then all six others have to move back by one:
            // order 2 from slot 7 to 6, order 3 across the end from 0 to 7, and so on to order 7
            // from 4 to 3.
            const auto hole = std::ranges::find(slots, entries[erased].order, &Entry::order);
            varnholt::probing::Free(std::span(slots), static_cast<std::size_t>(hole - slots.begin()), Entry{}, isFree,
                                    homeOf(slots.size()));
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(erased));
            expectFound(slots, kept);

            // Reading the slots simply from 0 upward would lose the order. With order 7 erased,
            // orders 2 and 4 stand in slots 7 and 1 and share a home in 16 slots, so 4 would
            // arrive before 2.
            std::vector<Entry> larger(16);
            varnholt::probing::Move(std::span<const Entry>(slots), std::span(larger), isFree, homeOf(larger.size()));
            expectFound(larger, kept);
        }
    }
}

TEST(PointerIndex, FindsEveryEntryWhetherRoomWasMadeBeforeOrInBetween)
{
    struct Self {
        const void* operator()(const int* entry) const { return entry; }
    };
    std::vector<int> cells(300);
    varnholt::PointerIndex<const int*, nullptr, Self> index;
    // Room for 100 is less than what follows, so the index also has to grow by itself before the
    // second Reserve.
    index.Reserve(100);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i == 150)
            index.Reserve(cells.size());  // grows a table that is already in use
        index.Insert(&cells[i]);
    }
    index.Reserve(10);  // never shrinks
    ASSERT_EQ(index.size(), cells.size());
    for (const int& cell : cells)
        EXPECT_EQ(index.Find(&cell) ? *index.Find(&cell) : nullptr, &cell);
    // Erases the even cells; the odd ones must still be found although entries may have moved into
    // the holes.
    for (std::size_t i = 0; i < cells.size(); i += 2)
        EXPECT_TRUE(index.Erase(&cells[i]));
    for (std::size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(index.Find(&cells[i]) != nullptr, i % 2 == 1) << i;
}

TEST(PointerIndex, InsertsAnEntryOnlyOnceAndKeepsTheFirstOfOnePointer)
{
    struct Cell {
        int value = 0;
    };
    // The key is the cell and not the address of the entry, so firsts[i] and seconds[i] count as
    // the same.
    struct AddressOfCell {
        const void* operator()(const std::pair<const Cell*, int>* entry) const { return entry->first; }
    };
    std::vector<Cell> cells(40);
    std::vector<std::pair<const Cell*, int>> firsts, seconds;
    for (const Cell& cell : cells) {
        firsts.emplace_back(&cell, 1);
        seconds.emplace_back(&cell, 2);
    }
    // Made only once both vectors are complete, because the index keeps addresses of their
    // elements and a growing vector would move them.
    varnholt::PointerIndex<const std::pair<const Cell*, int>*, nullptr, AddressOfCell> index;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_TRUE(index.InsertNew(&firsts[i]));
        // i / 2 is never above i, so this cell is already in the index: at i = 5 it is cell 2,
        // entered three rounds before.
        EXPECT_FALSE(index.InsertNew(&seconds[i / 2]));  // the table grows meanwhile
    }
    ASSERT_EQ(index.size(), cells.size());
    for (const Cell& cell : cells)
        EXPECT_EQ((*index.Find(&cell))->second, 1);
}

TEST(PointerIndex, KeepsFindingEveryEntryOfKeysAtLargePowerOfTwoStridesInsertedAndErasedInTurn)
{
    // Such keys crowd into long runs of neighbouring slots, some of which wrap past the end of the table: every erase
    // then has to move back the entries behind it, also across the end, that would otherwise no longer be found. The
    // index that mixes addresses first is held to the same.
    struct Address {
        // The entries are made-up addresses that are only compared and hashed, never read through.
        const void* operator()(std::uintptr_t entry) const { return reinterpret_cast<const void*>(entry); }
    };
    const auto run = [&]<bool kMixesAddresses>(unsigned stride) {
        SCOPED_TRACE(kMixesAddresses);
        varnholt::PointerIndex<std::uintptr_t, 0, Address, kMixesAddresses> index;
        std::set<std::uintptr_t> kept;
        // The fixed high part keeps the keys away from 0, which marks a free slot. With a stride
        // of 16 the neighbours i and i + 1 lie 65536 apart, so their low 16 bits are all zero.
        const auto key = [&](std::uintptr_t i) { return (std::uintptr_t{0x5a} << 40) + (i << stride); };
        // Looks up all 1200 possible keys, so it notices lost entries as well as erased ones that
        // are still found.
        const auto check = [&] {
            ASSERT_EQ(index.size(), kept.size());
            for (std::uintptr_t i = 0; i < 1200; ++i) {
                const std::uintptr_t* found = index.Find(reinterpret_cast<const void*>(key(i)));
                ASSERT_EQ(found != nullptr, kept.count(key(i)) == 1) << i;
                if (found) {
                    ASSERT_EQ(*found, key(i));
                }
            }
        };
        std::mt19937 random(stride);
        for (int round = 0; round < 6; ++round) {
            for (int step = 0; step < 400; ++step) {
                const std::uintptr_t i = random() % 1200;
                // Two of three steps insert, so the index fills up over the rounds while erasures
                // keep opening holes in its runs.
                if (random() % 3 != 0) {
                    EXPECT_EQ(index.InsertNew(key(i)), kept.insert(key(i)).second);
                } else {
                    EXPECT_EQ(index.Erase(reinterpret_cast<const void*>(key(i))), kept.erase(key(i)) == 1);
                }
            }
            check();
        }
        // Emptied in the order of the keys, its table shrinking on the way, then filled again.
        for (const std::uintptr_t entry : std::vector<std::uintptr_t>(kept.begin(), kept.end())) {
            EXPECT_TRUE(index.Erase(reinterpret_cast<const void*>(entry)));
            index.Shrink();
            kept.erase(entry);
            // A full check makes 1200 lookups, so it is made only at multiples of 97, which
            // include 0.
            if (kept.size() % 97 == 0)
                check();
        }
        EXPECT_TRUE(index.empty());
        for (std::uintptr_t i = 0; i < 1200; i += 3) {
            index.Insert(key(i));
            kept.insert(key(i));
        }
        check();
    };
    for (const unsigned stride : {16U, 24U, 28U, 32U, 36U}) {
        SCOPED_TRACE(stride);
        run.operator()<false>(stride);
        run.operator()<true>(stride);
    }
}

// The table changes size only at its bounds, and entries that come and go in turn at a bound do not make it grow and
// shrink in turn; when memory runs out for a smaller table, the index keeps its table and every entry in it.
TEST(PointerIndex, GivesMemoryBackOnlyOnceMostlyEmptyAndKeepsItsTableWhenMemoryRunsOut)
{
    struct Address {
        const void* operator()(std::uintptr_t entry) const { return reinterpret_cast<const void*>(entry); }
    };
    // Adding 1 keeps entry 0 from getting the key 0, which marks a free slot; its key is 16.
    const auto key = [](std::uintptr_t i) { return (i + 1) << 4; };
    varnholt::PointerIndex<std::uintptr_t, 0, Address> index;
    std::uintptr_t count = 0;
    // One more entry than there are and back, one fewer and back, twice: the table stays as it is.
    const auto comeAndGo = [&] {
        const std::ptrdiff_t held = varnholt::test::HeldBytes();
        // Shrink is called after insertions too, so a table that has just grown is also given the
        // chance to shrink back, which it must not take.
        const auto step = [&](bool insert, std::uintptr_t entry) {
            EXPECT_TRUE(insert ? index.InsertNew(key(entry)) : index.Erase(reinterpret_cast<const void*>(key(entry))));
            index.Shrink();
            EXPECT_EQ(varnholt::test::HeldBytes(), held) << count << (insert ? " + " : " - ") << entry;
        };
        for (int turn = 0; turn < 2; ++turn) {
            step(true, count);
            step(false, count);
            step(false, count - 1);
            step(true, count - 1);
        }
    };
    // The level to which the emptied index has to return at the end.
    const std::ptrdiff_t empty = varnholt::test::HeldBytes();
    int grown = 0, shrunk = 0;
    while (count < 2000) {
        const std::ptrdiff_t held = varnholt::test::HeldBytes();
        index.Insert(key(count++));
        // A change in held bytes is how the test sees a new table. The first entry is left out,
        // because one fewer than it would empty the index within comeAndGo.
        if (varnholt::test::HeldBytes() != held && count > 1) {
            ++grown;
            comeAndGo();
        }
    }
    while (count > 0) {
        --count;
        const std::ptrdiff_t held = varnholt::test::HeldBytes();
        {
            // Covers only the erasure and the first Shrink. When this object goes, allocations
            // work again, and the second Shrink below may succeed.
            const varnholt::test::FailingAllocations failure;
            EXPECT_TRUE(index.Erase(reinterpret_cast<const void*>(key(count))));
            index.Shrink();
        }
        // The last entry left while allocations were failing, so giving up the whole table must
        // need no new memory. The held bytes are compared with the starting level after the loop.
        if (count == 0)
            break;
        ASSERT_EQ(varnholt::test::HeldBytes(), held) << count;
        index.Shrink();
        if (varnholt::test::HeldBytes() != held) {
            ++shrunk;
            for (std::uintptr_t i = 0; i < count; ++i)
                ASSERT_NE(index.Find(reinterpret_cast<const void*>(key(i))), nullptr) << i;
            comeAndGo();
        }
    }
    // Lower bounds, so that the test cannot pass without having seen the table change size in both
    // directions.
    EXPECT_GE(grown, 6);
    EXPECT_GE(shrunk, 4);
    EXPECT_EQ(varnholt::test::HeldBytes(), empty);
}

namespace pooled {

// The virtual destructor lets the pool test delete objects of the derived class through pointers
// to this one.
struct Small {
    VARNHOLT_POOLED;

    virtual ~Small() = default;
    char bytes[40] = {};
};
VARNHOLT_DEFINE_POOLED(Small);

// Inherits the pooled allocation but is 200 bytes larger, so its objects do not fit the blocks
// made for the base class.
struct Larger : Small {
    char more[200] = {};
};

// Throws on request after its memory has been taken, which is the moment the last test is about.
struct Refusing {
    VARNHOLT_POOLED;

    explicit Refusing(bool refuses)
    {
        if (refuses)
            throw std::runtime_error("refused");
    }
    char bytes[24] = {};
};
VARNHOLT_DEFINE_POOLED(Refusing);

}  // namespace pooled

TEST(SlotPool, GivesBlocksThatNeverOverlapAndGivesEmptySlabsBackButTheLast)
{
    // The requested 40 bytes are rounded up to 48, a multiple of 16, so that blocks lying side by
    // side all stay aligned.
    varnholt::SlotPool pool(40);
    ASSERT_EQ(pool.BlockSize(), 48U);
    std::mt19937 random(7);
    std::map<std::uintptr_t, void*> out;  // by address, to see neighbours
    const auto take = [&] {
        void* block = pool.Take();
        const auto address = reinterpret_cast<std::uintptr_t>(block);
        EXPECT_EQ(address % alignof(std::max_align_t), 0U);
        const auto [at, isNew] = out.emplace(address, block);
        EXPECT_TRUE(isNew);
        // Only the nearest blocks below and above need checking: if both are at least a block size
        // away, all others are as well.
        if (at != out.begin()) {
            EXPECT_GE(address - std::prev(at)->first, pool.BlockSize());
        }
        if (std::next(at) != out.end()) {
            EXPECT_GE(std::next(at)->first - address, pool.BlockSize());
        }
        // Overwrites the whole block, so anything the pool still kept in a taken block would be
        // destroyed and show up in later steps.
        std::memset(block, 0xA5, pool.BlockSize());
    };
    // Needs at least one block outside, since it takes a remainder by their number; both callers
    // check this first.
    const auto giveAny = [&] {
        auto at = out.begin();
        std::advance(at, random() % out.size());
        pool.Give(at->second);
        out.erase(at);
    };
    for (int i = 0; i < 3000; ++i)
        take();
    const std::size_t slabsWhenFull = pool.Slabs();
    // 3000 blocks of 48 bytes are 144000 bytes, which is 8 times 16 KiB and a rest, so the bound
    // is 8.
    EXPECT_GE(slabsWhenFull, 3000 * 48 / (16 * 1024));
    // About one step in three gives a block back, so the pool goes on growing while holes open in
    // all its slabs.
    for (int i = 0; i < 20000; ++i)
        random() % 3 == 0 && !out.empty() ? giveAny() : take();
    while (!out.empty())
        giveAny();
    EXPECT_EQ(pool.Slabs(), 1U);

    // Given back, a block is taken again before a slab is cut further.
    void* first = pool.Take();
    pool.Give(first);
    EXPECT_EQ(pool.Take(), first);
    pool.Give(first);
}

TEST(SlotPool, KeepsItsBlocksApartWhenThreadsTakeAndGiveAtOnce)
{
    varnholt::SlotPool pool(64);
    // Each thread writes its own mark into its blocks. If a block were handed to both, one of them
    // would find the other's mark.
    const auto work = [&](unsigned char mark) {
        std::vector<unsigned char*> mine;
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < 50; ++i) {
                auto* block = static_cast<unsigned char*>(pool.Take());
                std::memset(block, mark, 64);
                mine.push_back(block);
            }
            std::vector<unsigned char*> kept;
            // Gives back every second block and carries the rest over, so the blocks checked in a
            // round also include older ones that the other thread had time to damage.
            for (std::size_t i = 0; i < mine.size(); ++i) {
                EXPECT_EQ(mine[i][63], mark);
                if (i % 2 == 0)
                    pool.Give(mine[i]);
                else
                    kept.push_back(mine[i]);
            }
            mine = std::move(kept);
        }
        for (unsigned char* block : mine) {
            EXPECT_EQ(block[0], mark);
            pool.Give(block);
        }
    };
    std::thread other(work, 1);
    work(2);
    // The slabs are counted only after the other thread has returned its last blocks.
    other.join();
    EXPECT_EQ(pool.Slabs(), 1U);
}

TEST(SlotPool, TakesTheObjectsOfAPooledClassButNotThoseOfALargerDerivedOne)
{
    varnholt::SlotPool& pool = varnholt::PoolOf<pooled::Small>();
    // The pool belongs to the class and not to this test, so growth is measured against the count
    // found here.
    const std::size_t before = pool.Slabs();
    std::vector<std::unique_ptr<pooled::Small>> objects;
    for (int i = 0; i < 1000; ++i)
        objects.push_back(std::make_unique<pooled::Small>());
    // With pooling switched off the objects come from elsewhere and the count must not rise, so
    // both sides are false.
    EXPECT_EQ(pool.Slabs() > before, varnholt::kPooledObjects);
    const std::size_t withSmall = pool.Slabs();
    for (int i = 0; i < 1000; ++i)
        objects.push_back(std::make_unique<pooled::Larger>());
    EXPECT_EQ(pool.Slabs(), withSmall);
    objects.clear();  // each goes back where it came from, whatever the type it is deleted through
    EXPECT_LE(pool.Slabs(), 1U);
}

TEST(SlotPool, TakesBackTheBlockOfAnObjectWhoseConstructorThrows)
{
    varnholt::SlotPool& pool = varnholt::PoolOf<pooled::Refusing>();
    // Keeps one block in use, so exactly one slab remains. When a constructor throws, the new
    // expression returns the memory through the matching operator delete; 2000 blocks lost instead
    // would have needed further slabs.
    const auto kept = std::make_unique<pooled::Refusing>(false);
    for (int i = 0; i < 2000; ++i)
        EXPECT_THROW(std::make_unique<pooled::Refusing>(true), std::runtime_error);
    EXPECT_EQ(pool.Slabs(), varnholt::kPooledObjects ? 1U : 0U);
}

}  // namespace
