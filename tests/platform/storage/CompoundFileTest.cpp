/*
 * Checks compound-file storage through its calls: the octets it writes, when it writes them, which
 * names and modes it refuses, and what it makes of damaged input. A typical test saves a
 * StorageTree, which maps paths to contents and marks a storage by a trailing slash, opens a root
 * over the fixture's lock bytes, works on it and compares the tree that a newly opened root reads
 * back. Under the default open mode, changes reach the lock bytes with the root's Commit, so a
 * root released before that loses them. Image builds an expected file by hand, which checks the
 * layout without relying on the storage's own reader.
 */
#include "support/platform/Storages.h"
#include "support/platform/TemporaryFolder.h"
#include "varnholt/platform/storage/QORILockBytes2Adapter.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace varnholt::test {
namespace {

// Googletest constructs a new fixture object for each test, so no test sees another's bytes. Open
// and Stored use whatever m_bytes refers to at the time of the call; tests assign other lock bytes
// to it to point both helpers at a copy's target, a stream or a file on disk.
class CompoundFile : public testing::Test {
protected:
    QORStoragePtr Open(QORStorageMode mode, QORRootOpenMode openMode = QORSTGM_DEFAULT)
    {
        // A failed open is recorded but does not stop the test, because ASSERT_EQ works only in
        // functions that return void. The caller then receives the pointer as OpenRootStg left it.
        QORStoragePtr root;
        EXPECT_EQ(QORStorage::OpenRootStg(m_bytes.Get(), mode, root, openMode), S_OK);
        return root;
    }

    static StorageTree TreeOf(QORStorage& storage)
    {
        StorageTree tree;
        EXPECT_EQ(ReadTree(storage, tree), S_OK);
        return tree;
    }

    // The temporary root lives until the end of the full expression and so outlasts the read.
    // Since it is opened anew, the result shows what the bytes hold, not the uncommitted state of
    // another open root.
    StorageTree Stored() { return TreeOf(*Open(STGM_READ)); }

    QORRef<QORILockBytes2> m_bytes = MemoryLockBytes();
};

/// A file image, filled in by offset as the published format lays it out.
class Image {
public:
    // The extra 512 bytes are the header, so Image(12) is 6656 bytes long. The zero fill matters:
    // padding, name terminators and unused fields are not written again later.
    explicit Image(std::size_t sectors)
        : m_bytes(512 * (sectors + 1), '\0')
    {
    }

    // Writes the lowest byte first: 4096 becomes 00 10 00 00. The width must not exceed 4, as
    // shifting a 32-bit value by 32 or more is undefined, and the offset is not checked against
    // the image's size.
    void Put(std::size_t offset, std::uint32_t value, std::size_t width = 4)
    {
        for (std::size_t i = 0; i < width; ++i)
            m_bytes[offset + i] = static_cast<char>(value >> (8 * i));
    }

    void PutBytes(std::size_t offset, std::initializer_list<std::uint8_t> bytes)
    {
        for (const std::uint8_t byte : bytes)
            m_bytes[offset++] = static_cast<char>(byte);
    }

    /// The start of a sector, counted as the format does: the header comes before sector 0.
    static std::size_t Sector(std::size_t sector) { return 512 * (sector + 1); }

    /// A directory entry in the first directory sector, without times and state bits.
    void PutEntry(std::size_t id, std::u16string_view name, std::uint8_t type, std::uint8_t color, std::uint32_t left,
                  std::uint32_t right, std::uint32_t child, std::uint32_t start, std::uint32_t size)
    {
        // Entries are 128 bytes long, so id 2 starts at 512 + 256 = 768. Only ids 0 to 3 fit into
        // the sector; id 4 would overwrite sector 1.
        const std::size_t entry = Sector(0) + 128 * id;
        for (std::size_t i = 0; i < name.size(); ++i)
            Put(entry + 2 * i, name[i], 2);
        // The length counts bytes and includes the terminating null: "Big" gives 2 * (3 + 1) = 8.
        Put(entry + 64, static_cast<std::uint32_t>(2 * (name.size() + 1)), 2);
        PutBytes(entry + 66, {type, color});
        // The three links are entry ids, not offsets, with 0xFFFFFFFF for no link.
        Put(entry + 68, left);
        Put(entry + 72, right);
        Put(entry + 76, child);
        Put(entry + 116, start);
        Put(entry + 120, size);
    }

    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

TEST_F(CompoundFile, LaysAFileOutAsThePublishedFormatSays)
{
    QORStoragePtr root = Open(STGM_READWRITE);
    // The contents are chosen for both kinds of storage. "xyz" is below the cutoff of 4096 and
    // goes into the mini stream, while "Big" is exactly at the cutoff and therefore gets ordinary
    // sectors, 4096 / 512 = 8 of them.
    WriteTree(*root, {{"Data/", ""}, {"Data/a", "xyz"}, {"Big", std::string(4096, 'B')}});
    EXPECT_EQ(S_OK, root->SetClass(IID::FromText("{00020906-0000-0000-C000-000000000046}")));
    ASSERT_EQ(root->Commit(), S_OK);
    root.reset();

    // Sector 0 holds the directory, 1 the mini FAT, 2 the mini stream, 3 to 10 "Big" and 11 the FAT.
    constexpr std::uint32_t kNone = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD;
    Image expected(12);
    expected.PutBytes(0, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1});
    // The 9 and the 6 are powers of two: sectors of 512 bytes and mini sectors of 64.
    expected.PutBytes(24, {0x3E, 0, 3, 0, 0xFE, 0xFF, 9, 0, 6, 0});
    expected.Put(44, 1);     // sectors of FAT
    expected.Put(48, 0);     // first sector of the directory
    expected.Put(56, 4096);  // the mini stream's cutoff
    expected.Put(60, 1);     // first sector of the mini FAT
    expected.Put(64, 1);     // sectors of mini FAT
    expected.Put(68, kEnd);  // no DIFAT sector
    expected.Put(76, 11);    // where the FAT lies
    // Slot 0 names the only FAT sector. The other 108 are unused, and the last of them ends at 76
    // + 4 * 109 = 512, where the header ends.
    for (std::size_t i = 1; i < 109; ++i)
        expected.Put(76 + 4 * i, kNone);

    // Siblings form a red-black tree, ordered by length and then by upper-case name: "Data" over a red "Big".
    expected.PutEntry(0, u"Root Entry", 5, 1, kNone, kNone, 2, 2, 64);
    // The first three parts of the class id are stored lowest byte first, so 00020906 turns into
    // 06 09 02 00; the last eight bytes keep the order of the text.
    expected.PutBytes(Image::Sector(0) + 80, {0x06, 0x09, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46});
    expected.PutEntry(1, u"Big", 2, 0, kNone, kNone, kNone, 3, 4096);
    expected.PutEntry(2, u"Data", 1, 1, 1, kNone, 3, 0, 0);
    // Start 0 means mini sector 0 here, not sector 0, because three bytes are below the cutoff.
    expected.PutEntry(3, u"a", 2, 1, kNone, kNone, kNone, 0, 3);

    // The entry for the single mini sector of "a" ends its chain at once; the other 127 are free.
    expected.Put(Image::Sector(1), kEnd);
    for (std::size_t i = 1; i < 128; ++i)
        expected.Put(Image::Sector(1) + 4 * i, kNone);
    expected.PutBytes(Image::Sector(2), {'x', 'y', 'z'});
    for (std::size_t offset = Image::Sector(3); offset < Image::Sector(11); ++offset)
        expected.PutBytes(offset, {'B'});

    // Entry i holds the sector that follows sector i. "Big" runs from 3 through 4 and on to 10,
    // the directory, mini FAT and mini stream take one sector each, and entry 11 marks the FAT's
    // own sector.
    const std::uint32_t fat[] = {kEnd, kEnd, kEnd, 4, 5, 6, 7, 8, 9, 10, kEnd, kFatSector};
    for (std::size_t i = 0; i < 128; ++i)
        expected.Put(Image::Sector(11) + 4 * i, i < std::size(fat) ? fat[i] : kNone);

    const std::string written = ContentOf(*m_bytes);
    // The sizes must agree before the loop indexes both strings. Comparing octet by octet names
    // the first differing offset instead of printing two whole files.
    ASSERT_EQ(written.size(), expected.Bytes().size());
    for (std::size_t offset = 0; offset < written.size(); ++offset)
        ASSERT_EQ(written[offset], expected.Bytes()[offset]) << "at offset " << offset;
}

TEST_F(CompoundFile, OnlyTheRootsCommitWrites)
{
    ASSERT_EQ(SaveTree(*m_bytes, {{"old", "1"}}), S_OK);
    QORStoragePtr root = Open(STGM_READWRITE);
    QORStoragePtr child;
    ASSERT_EQ(root->OpenStorage("child", STGM_READWRITE, child), S_OK);
    WriteTree(*child, {{"new", "2"}});
    // The child's commit succeeds but hands its changes only to the parent. The root is released
    // without a commit of its own, so the bytes still hold just "old".
    EXPECT_EQ(child->Commit(), S_OK);
    root.reset();
    EXPECT_EQ(Stored(), (StorageTree{{"old", "1"}}));

    root = Open(STGM_WRITE, QORSTGM_DIRECTWRITE);
    WriteTree(*root, {{"child/new", "2"}});
    EXPECT_EQ(root->Commit(), S_OK);
    EXPECT_EQ(Stored(), (StorageTree{{"old", "1"}, {"child/", ""}, {"child/new", "2"}}));

    // QORSTGM_FULLSAVE starts from an empty tree rather than from the stored one, so committing
    // the untouched root removes everything.
    EXPECT_EQ(Open(STGM_READWRITE, QORSTGM_FULLSAVE)->Commit(), S_OK);
    EXPECT_EQ(Stored(), StorageTree());
}

TEST_F(CompoundFile, RefusesWhatTheModeOrTheNameForbids)
{
    ASSERT_EQ(SaveTree(*m_bytes, {{"Folder/", ""}, {"Stream", "1"}}), S_OK);
    const QORStoragePtr reading = Open(STGM_READ);
    const QORStoragePtr writing = Open(STGM_READWRITE);
    QORStreamPtr stream;
    EXPECT_EQ(reading->OpenStream("missing", STGM_READ, stream), STG_E_FILENOTFOUND);
    EXPECT_EQ(reading->OpenStream("Folder", STGM_READ, stream), STG_E_FILENOTFOUND);
    EXPECT_EQ(reading->OpenStream("Stream", STGM_WRITE, stream), STG_E_ACCESSDENIED);
    EXPECT_EQ(reading->DestroyElement("Stream"), STG_E_ACCESSDENIED);
    // A storage that has the wanted name is reported differently by mode: opening for reading
    // finds no such stream, opening for writing finds the name taken.
    EXPECT_EQ(writing->OpenStream("Folder", STGM_WRITE, stream), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(writing->DestroyElement("missing"), STG_E_FILENOTFOUND);
    for (const char* name : {"", "a/b", "a\\b", "a:b", "a!b", "\004longnames"})
        EXPECT_EQ(writing->OpenStream(name, STGM_WRITE, stream), STG_E_INVALIDNAME) << name;
    // The lookup ignores case. The stream keeps the mode it was opened with, so the refusal comes
    // from Write itself.
    ASSERT_EQ(reading->OpenStream("sTREAM", STGM_READ, stream), S_OK);
    EXPECT_EQ(stream->Write("x", 1), STG_E_ACCESSDENIED);
}

TEST_F(CompoundFile, FindsAnElementUnderEverySpellingOfItsNameAndKeepsTheSpellingOfItsLastWrite)
{
    struct Case {
        std::string written;
        std::string rewritten;  ///< the same name in another case
        std::string storage;    ///< a storage of that name, in yet another case
    };
    // These lengths sit at the limits. A directory entry has 64 bytes for a name, which is 31
    // UTF-16 units and a null; 32 units no longer fit. 1024 is accepted, and 1025 is refused
    // further down.
    const std::string longest(31, 'q'), beyond(32, 'q'), aliased(1024, 'q');
    // Names are as long as their characters in UTF-16, not in UTF-8: one beyond the plane takes two.
    std::string accentedLongest, accentedLongestUpper;
    for (int i = 0; i < 31; ++i) {
        accentedLongest += "é";
        accentedLongestUpper += "É";
    }
    // Thirty letters and one surrogate pair make 32 units, one too many for a directory entry,
    // although there are only 31 characters.
    const std::string astralBeyond = std::string(30, 'q') + "\U0001F600";
    const Case cases[] = {
        {"\003QORStorageProperty", "\003qorstorageproperty", "\003QorStorageProperty"},
        {longest, std::string(31, 'Q'), longest},
        {beyond, std::string(32, 'Q'), beyond},
        {aliased, std::string(1024, 'Q'), aliased},
        {"\005Été", "\005éTÉ", "\005ÉTÉ"},
        {"Ünit", "üNIT", "ÜNIT"},
        {accentedLongest, accentedLongestUpper, accentedLongest},
        {astralBeyond, std::string(30, 'Q') + "\U0001F600", astralBeyond},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.written.size() > 40 ? std::to_string(row.written.size()) + " characters" : row.written);
        // New bytes for each row keep the elements of earlier rows out of the final comparison.
        m_bytes = MemoryLockBytes();
        QORStoragePtr root = Open(STGM_READWRITE);
        WriteTree(*root, {{row.written, "1"}});
        QORStreamPtr stream;
        ASSERT_EQ(root->OpenStream(row.rewritten, STGM_READ, stream), S_OK);
        char read = 0;
        EXPECT_EQ(stream->Read(&read, 1, nullptr), S_OK);
        EXPECT_EQ(read, '1');
        QORStoragePtr storage;
        EXPECT_EQ(root->OpenStorage(row.storage, STGM_READWRITE, storage), STG_E_FILEALREADYEXISTS);
        EXPECT_EQ(root->OpenStorage(row.storage, STGM_READ, storage), STG_E_FILENOTFOUND);
        // Writing under another spelling must replace the element, not add a second one: the
        // stored tree has a single entry with the new spelling and "22".
        WriteTree(*root, {{row.rewritten, "22"}});
        ASSERT_EQ(root->Commit(), S_OK);
        root.reset();
        EXPECT_EQ(Stored(), (StorageTree{{row.rewritten, "22"}}));
    }

    const QORStoragePtr root = Open(STGM_READWRITE);
    QORStreamPtr stream;
    // Besides the length limit, this covers the reserved name in other cases, separators after a
    // character outside ASCII, and an embedded null, for which the explicit length 3 is needed.
    for (const std::string& name :
         {std::string(1025, 'q'), std::string("\004LONGNAMES"), std::string("\004lONGnAMES"), std::string("é/b"),
          std::string("é\\b"), std::string("é:b"), std::string("a!b"), std::string("a\0b", 3)})
        EXPECT_EQ(root->OpenStream(name, STGM_WRITE, stream), STG_E_INVALIDNAME) << name.size();
    // The reserved name is invalid for reading too, whereas a permitted name that does not exist
    // is merely not found.
    EXPECT_EQ(root->OpenStream("\004LONGNAMES", STGM_READ, stream), STG_E_INVALIDNAME);
    EXPECT_EQ(root->OpenStream("absent", STGM_READ, stream), STG_E_FILENOTFOUND);
    EXPECT_EQ(root->OpenStream("ébsent", STGM_READ, stream), STG_E_FILENOTFOUND);
}

TEST_F(CompoundFile, AStreamKeepsEveryByteWhileItGrowsFromAFewBytesToMegabytes)
{
    // Piece by piece, past the sizes at which the memory that holds a stream's content changes kind, and once more
    // as one write into a stream that a shorter one left open beside it.
    const std::string content = Noise(3 << 20);
    QORStoragePtr root = Open(STGM_READWRITE);
    QORStreamPtr grown, beside;
    ASSERT_EQ(root->OpenStream("grown", STGM_WRITE, grown), S_OK);
    ASSERT_EQ(root->OpenStream("beside", STGM_WRITE, beside), S_OK);
    std::size_t written = 0;
    std::string besideContent;
    // Pieces grow as 1, 3, 9 and so on. Fourteen of them add up to 2,391,484 bytes, and the
    // fifteenth is cut to the 754,244 that remain of 3 MiB.
    for (std::size_t piece = 1; written < content.size(); piece *= 3) {
        const std::size_t count = std::min(piece, content.size() - written);
        ASSERT_EQ(grown->Write(content.data() + written, count), S_OK);
        // This stream gets at most 7 bytes a round, 95 in the end, so a small stream is written in
        // turn with one that becomes large. The pointer below addresses the bytes just appended.
        besideContent.append(content, written, std::min<std::size_t>(count, 7));
        ASSERT_EQ(beside->Write(besideContent.data() + besideContent.size() - std::min<std::size_t>(count, 7),
                                std::min<std::size_t>(count, 7)),
                  S_OK);
        written += count;
    }
    QORStreamPtr whole;
    ASSERT_EQ(root->OpenStream("whole", STGM_WRITE, whole), S_OK);
    ASSERT_EQ(whole->Write(content.data(), content.size()), S_OK);
    grown.reset();
    beside.reset();
    whole.reset();
    ASSERT_EQ(root->Commit(), S_OK);
    root.reset();

    const StorageTree stored = Stored();
    // EXPECT_TRUE keeps a failure from printing megabytes, which EXPECT_EQ would do; "beside" is
    // short enough to print.
    EXPECT_TRUE(stored.at("grown") == content);
    EXPECT_TRUE(stored.at("whole") == content);
    EXPECT_EQ(stored.at("beside"), besideContent);
}

TEST_F(CompoundFile, AFileWrittenAfterLargerOnesHoldsTheOctetsThatItHeldBefore)
{
    // Each call writes to new memory, so a difference between two results for one tree can only
    // come from state that the storage code keeps between files or from octets it leaves unset.
    const auto written = [](const StorageTree& tree) {
        const QORRef<QORILockBytes2> bytes = MemoryLockBytes();
        EXPECT_EQ(SaveTree(*bytes, tree), S_OK);
        return ContentOf(*bytes);
    };
    const StorageTree small = {{"a", "abc"}, {"s/", ""}, {"s/b", Noise(5'000, 4)}, {std::string(40, 'L'), "long"}};
    const std::string first = written(small);
    for (const std::size_t size : {std::size_t{70'000}, std::size_t{3'000'000}}) {
        // The result is dropped on purpose. The larger file is written only for what it may leave
        // behind for the next small one.
        written({{"big", Noise(size, 5)}, {"x", Noise(3'000, 6)}, {std::string(40, 'M'), Noise(100, 7)}});
        EXPECT_EQ(written(small), first) << size;
    }
}

TEST_F(CompoundFile, KeepsLongNamesAndHidesTheirTable)
{
    // At 41 characters the stem is too long for a directory entry, and the names built on it share
    // their beginning, so their aliases must be told apart by more than a cut.
    const std::string stem = "ContainerStream,0123456789ABCDEFGHIJKLMNO";
    // The last name is the first alias that the writer would choose.
    const StorageTree tree = {{stem + "1", "one"},    {stem + "2/", ""},          {stem + "2/" + stem, "inner"},
                              {"\005Été", "control"}, {std::string(31, 'n'), ""}, {"ContainerStream,0123~1", "x"}};
    ASSERT_EQ(SaveTree(*m_bytes, tree), S_OK);
    // An exact match also shows that the table of long names is not listed as an element.
    EXPECT_EQ(Stored(), tree);

    const QORStoragePtr root = Open(STGM_READWRITE);
    EXPECT_EQ(root->DestroyElement(QORUnicodeString(stem + "1").Lowered()), S_OK);
    EXPECT_EQ(root->DestroyElement(stem + "2"), S_OK);
    EXPECT_EQ(root->DestroyElement("\005éTÉ"), S_OK);
    // The second attempt fails before any commit: a destroyed element is gone from the open root
    // at once.
    EXPECT_EQ(root->DestroyElement("\005éTÉ"), STG_E_FILENOTFOUND);
    EXPECT_EQ(root->DestroyElement(std::string(31, 'N')), S_OK);
    EXPECT_EQ(root->DestroyElement(std::string(31, 'n')), STG_E_FILENOTFOUND);
    ASSERT_EQ(root->Commit(), S_OK);
    // The one name left fits into its entry, so the table must be gone from the file as well. The
    // search is for "Long" in UTF-16; the length of 8 is explicit because the text contains nulls.
    EXPECT_EQ(ContentOf(*m_bytes).find(std::string("L\0o\0n\0g\0", 8)), std::string::npos);
}

TEST_F(CompoundFile, CopyToMergesLeavesNamesOutAndOutlivesItsSource)
{
    ASSERT_EQ(SaveTree(*m_bytes, {{"skip", "1"}, {"S/skip", "2"}, {"S/both", Noise(5000)}}), S_OK);
    const QORRef<QORILockBytes2> targetBytes = MemoryLockBytes();
    QORStoragePtr target;
    ASSERT_EQ(QORStorage::OpenRootStg(targetBytes.Get(), STGM_READWRITE, target), S_OK);
    WriteTree(*target, {{"S/both", "old"}, {"S/own", "3"}});

    // The exclusion ignores case and applies to the top level only: "skip" stays behind but
    // "S/skip" is copied. A name that matches nothing is no error.
    const QORUnicodeString names[] = {"SKIP", "absent"};
    SNB excluded = nullptr;
    ASSERT_EQ(QORBuildSNB(names, excluded), S_OK);
    // The source root is a temporary and is gone after this statement, so the commit below
    // succeeds only if the target no longer depends on it.
    EXPECT_EQ(Open(STGM_READ)->CopyTo(excluded, target.get()), S_OK);
    QORFreeSNB(excluded);

    ASSERT_EQ(target->Commit(), S_OK);
    m_bytes = targetBytes;
    EXPECT_EQ(Stored(), (StorageTree{{"S/", ""}, {"S/skip", "2"}, {"S/both", Noise(5000)}, {"S/own", "3"}}));
}

TEST_F(CompoundFile, AReaderKeepsTheOldContentThroughACommitAndSurvivesItsRoot)
{
    const StorageTree old = {{"a", Noise(9000)}, {"b", "small"}};
    ASSERT_EQ(SaveTree(*m_bytes, old), S_OK);
    QORStoragePtr reader = Open(STGM_READ);
    // The save replaces the content under a reader that is still open, which must go on seeing the
    // old tree.
    ASSERT_EQ(SaveTree(*m_bytes, {{"c", Noise(20000, 2)}}), S_OK);
    EXPECT_EQ(TreeOf(*reader), old);

    QORStreamPtr orphan;
    // The root ends with this statement while its stream lives on. Reading from such a stream
    // reports STG_E_REVERTED.
    ASSERT_EQ(Open(STGM_READ)->OpenStream("c", STGM_READ, orphan), S_OK);
    char byte = 0;
    EXPECT_EQ(orphan->Read(&byte, 1, nullptr), STG_E_REVERTED);

    // Two lock bytes over one stream share its content, as do an adapter and what it forwards to.
    const QORStoragePtr outer = Open(STGM_READWRITE);
    QORStreamPtr inner;
    ASSERT_EQ(outer->OpenStream("inner", STGM_READWRITE, inner), S_OK);
    QORRef<QORILockBytes2> overStream, againOverStream;
    EXPECT_EQ(S_OK, QORCreateStreamILockBytes(*inner, overStream));
    EXPECT_EQ(S_OK, QORCreateStreamILockBytes(*inner, againOverStream));
    const QORRef<QORILockBytes2> pairs[][2] = {{overStream, againOverStream},
                                               {QORMakeRef<QORILockBytes2Adapter>(m_bytes.Get()), m_bytes}};
    // The reader opens through one object and the save goes through the other, so the old content
    // must be preserved even when the write does not pass through the reader's own lock bytes.
    for (const auto& [readingBytes, writingBytes] : pairs) {
        ASSERT_EQ(SaveTree(*writingBytes, old), S_OK);
        ASSERT_EQ(QORStorage::OpenRootStg(readingBytes.Get(), STGM_READ, reader), S_OK);
        ASSERT_EQ(SaveTree(*writingBytes, {{"c", Noise(20000, 2)}}), S_OK);
        EXPECT_EQ(TreeOf(*reader), old);
    }
}

TEST_F(CompoundFile, AStreamSeeksReadsShortAndHoldsAnotherCompoundFile)
{
    const IID classId = IID::FromText("{00020906-0000-0000-C000-000000000046}");
    QORStoragePtr root = Open(STGM_READWRITE);
    QORStreamPtr stream;
    ASSERT_EQ(root->OpenStream("gap", STGM_READWRITE, stream), S_OK);
    EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_SET), STG_E_INVALIDFUNCTION);
    // The position may lie beyond the end. Writing "ab" at 2 makes the stream 4 bytes long with
    // two zeros in front; going back 3 leads to 1, and a read of 8 returns S_OK with the 3 bytes
    // that remain.
    EXPECT_EQ(S_OK, stream->Seek(2, STREAM_SEEK_END));
    EXPECT_EQ(S_OK, stream->Write("ab", 2));
    EXPECT_EQ(S_OK, stream->Seek(-3, STREAM_SEEK_CUR));
    char buffer[8];
    std::size_t read = 0;
    EXPECT_EQ(stream->Read(buffer, sizeof buffer, &read), S_OK);
    EXPECT_EQ(std::string(buffer, read), std::string("\0ab", 3));

    QORRef<QORILockBytes2> inner;
    ASSERT_EQ(root->OpenStream("inner", STGM_READWRITE, stream), S_OK);
    EXPECT_EQ(S_OK, QORCreateStreamILockBytes(*stream, inner));
    ASSERT_EQ(SaveTree(*inner, {{"x", Noise(30000)}}), S_OK);
    EXPECT_EQ(S_OK, root->SetClass(classId));
    ASSERT_EQ(root->Commit(), S_OK);

    root = Open(STGM_READ);
    STATSTG status;
    ASSERT_EQ(root->Stat(&status, STATFLAG_NONAME), S_OK);
    EXPECT_TRUE(status.clsid == classId && !status.pwcsName);
    ASSERT_EQ(root->OpenStream("inner", STGM_READ, stream), S_OK);
    // From here m_bytes reads through the stream, so both stream and root must stay open until
    // Stored has finished.
    EXPECT_EQ(S_OK, QORCreateStreamILockBytes(*stream, m_bytes));
    EXPECT_EQ(Stored(), (StorageTree{{"x", Noise(30000)}}));
}

TEST_F(CompoundFile, OpeningReadsOnlyTheTables)
{
    // Sums the bytes asked for, not those delivered, and forwards the read unchanged.
    struct Counting : QORILockBytes2Adapter {
        using QORILockBytes2Adapter::QORILockBytes2Adapter;
        HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* read) override
        {
            total += count;
            return QORILockBytes2Adapter::ReadAt(offset, buffer, count, read);
        }
        std::size_t total = 0;
    };
    ASSERT_EQ(SaveTree(*m_bytes, {{"a", Noise(1'000'000)}}), S_OK);
    const auto counting = QORMakeRef<Counting>(m_bytes.Get());
    m_bytes = counting;
    Open(STGM_READ);
    // A million bytes fill 1954 sectors, whose FAT takes 16 sectors or 8192 bytes. Header and
    // directory add 1024, so the limit leaves room for the tables but not for the content.
    EXPECT_LT(counting->total, 20'000u);
    EXPECT_TRUE(QORILockBytes_var(m_bytes.Get()) && QORILockBytes2_var(m_bytes.Get()));
}

TEST_F(CompoundFile, ADamagedFileIsAnError)
{
    // Sector 0 is the directory (root, "a", "b", "c"), 1 the mini FAT, 2 the mini stream, 3 to 12 "b" and 13 the FAT.
    ASSERT_EQ(SaveTree(*m_bytes, {{"a", Noise(100)}, {"b", Noise(5000)}, {"c/", ""}}), S_OK);
    const std::string sound = ContentOf(*m_bytes);
    // Offsets include the header, so sector 13 starts at 14 * 512.
    constexpr std::size_t kRoot = 512, kA = kRoot + 128, kB = kA + 128, kC = kB + 128, kMiniFat = 1024, kFat = 14 * 512;
    // Guards the table below: its offsets hit the intended fields only if the file has exactly
    // this layout.
    ASSERT_EQ(sound.size(), kFat + 512);

    // Each row overwrites four bytes of the sound file. Entry 7 of the FAT belongs to "b": the
    // value 4 makes its chain return to sector 4, and the end mark leaves it sectors 3 to 7, 2560
    // bytes for a stream of 5000. Where a field is narrower, the value repeats its neighbours:
    // 0x01010016 keeps the name length of 22 and changes the root's type from 5 to 1.
    const struct {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
        HRESULT result = STG_E_DOCFILECORRUPT;
    } cases[] = {
        {"signature", 0, 0, STG_E_INVALIDHEADER},
        {"sector size", 30, 0x6001F, STG_E_INVALIDHEADER},
        {"more FAT than file", 44, 0xFFFFFF},
        {"directory beyond the file", 48, 100},
        {"FAT beyond the file", 76, 100},
        {"loop in the directory's chain", kFat, 0},
        {"loop in a stream's chain", kFat + 4 * 7, 4},
        {"chain shorter than its stream", kFat + 4 * 7, 0xFFFFFFFE},
        {"loop in the mini FAT", kMiniFat + 4, 0},
        {"mini stream larger than its chain", kRoot + 120, 4096},
        {"no root", kRoot + 64, 0x01010016},
        {"sibling loop", kA + 68, 2},
        {"storage inside itself", kC + 76, 3},
        {"sibling beyond the directory", kA + 72, 4},
        {"stream beyond the file", kB + 120, 0x7FFFFFFF},
        {"stream on the sectors of the FAT", kB + 116, 13},
        {"two elements of one name", kA, 'B'},
    };
    QORStoragePtr root;
    for (const auto& damage : cases) {
        // Starting from a fresh copy keeps one row's damage out of the next.
        std::string bytes = sound;
        std::memcpy(&bytes[damage.offset], &damage.value, sizeof damage.value);
        EXPECT_EQ(QORStorage::OpenRootStg(MemoryLockBytes(bytes).Get(), STGM_READ, root), damage.result) << damage.what;
    }
    // The FAT is the last sector, so even the longest cut, 7676 of 7680 bytes, loses part of it.
    // Below 512 bytes the header itself is incomplete.
    for (std::size_t size = 0; size < sound.size(); size += 101) {
        EXPECT_EQ(QORStorage::OpenRootStg(MemoryLockBytes(sound.substr(0, size)).Get(), STGM_READ, root),
                  size < 512 ? STG_E_INVALIDHEADER : STG_E_DOCFILECORRUPT);
    }

    const TemporaryFolder folder;
    // Eight bytes suffice for S_OK, though opening such a file fails: the check looks at the
    // signature, not at the structure. A file of another kind gives S_FALSE rather than an error.
    EXPECT_EQ(QORIsStorageFile(folder.WriteFile("cut", sound.substr(0, 8))), S_OK);
    EXPECT_EQ(QORIsStorageFile(folder.WriteFile("text", "hello")), S_FALSE);
    EXPECT_EQ(QORIsStorageFile(folder.Path("missing")), STG_E_FILENOTFOUND);
}

TEST_F(CompoundFile, FollowsAModelThroughRandomOperations)
{
    const TemporaryFolder folder;
    EXPECT_EQ(S_OK, QORCreateFileILockBytes2(folder.Path("file"), m_bytes));
    const std::string folders[] = {"", "A/", "A/B/", "A storage whose name is far too long/"};
    const std::string names[] = {"x", "y", "\003z", "a stream whose name is also much too long"};
    // The sizes lie around the borders: empty, one full mini sector, and both sides of the cutoff
    // at 4096.
    const std::size_t sizes[] = {0, 1, 64, 700, 4095, 4096, 13000};
    // The fixed seed repeats the same operations in every run, so the step number in a failure is
    // enough to find it again.
    std::minstd_rand random(7);
    const auto pick = [&](const auto& choices) { return choices[random() % std::size(choices)]; };

    StorageTree model, committed;
    QORStoragePtr root = Open(STGM_READWRITE);
    for (unsigned step = 1; step <= 1500; ++step) {
        const std::string path = pick(folders), name = pick(names);
        std::vector<QORStoragePtr> opened;
        QORStorage* storage = root.get();
        // For "A/B/" this opens "A" and then "B" within it, creating what is absent, and enters
        // "A/" and "A/B/" in the model. It happens before every action, even one that destroys.
        // The vector keeps the parents open while a child is in use.
        for (std::size_t from = 0, slash; (slash = path.find('/', from)) != path.npos; from = slash + 1) {
            ASSERT_EQ(storage->OpenStorage(path.substr(from, slash - from), STGM_WRITE, opened.emplace_back()), S_OK);
            storage = opened.back().get();
            model[path.substr(0, slash + 1)];
        }

        const unsigned action = random() % 20;
        if (action < 10) {
            QORStreamPtr stream;
            ASSERT_EQ(storage->OpenStream(name, STGM_READWRITE, stream), S_OK);
            // The model replaces the whole content, so opening for STGM_READWRITE must start with
            // an empty stream; otherwise the tail of a longer predecessor would remain.
            std::string& content = model[path + name] = Noise(pick(sizes), step);
            EXPECT_EQ(S_OK, stream->Write(content.data(), content.size()));
            const std::size_t offset = pick(sizes);
            EXPECT_EQ(S_OK, stream->Seek(static_cast<std::int64_t>(offset), STREAM_SEEK_SET));
            EXPECT_EQ(S_OK, stream->Write("patch", 5));
            // A gap is filled with zeros in both: patching 64 bytes at offset 4096 gives 4101
            // bytes, 4032 of them zeros between the old content and the patch.
            content.resize(std::max(content.size(), offset + 5));
            content.replace(offset, 5, "patch");
            if (action < 4) {
                content.resize(pick(sizes));
                EXPECT_EQ(S_OK, stream->SetSize(content.size()));
            }
        } else if (action < 14) {
            EXPECT_EQ(storage->DestroyElement(name), model.erase(path + name) ? S_OK : STG_E_FILENOTFOUND);
        } else if (action < 15) {
            // The lower-case name must find "A" and take its whole subtree along. Not found is
            // allowed, since no step may have created it yet. The prefix "A/" spares the folder
            // whose long name also begins with A.
            const HRESULT destroyed = root->DestroyElement("a");
            EXPECT_TRUE(destroyed == S_OK || destroyed == STG_E_FILENOTFOUND) << destroyed;
            std::erase_if(model, [](const auto& element) { return element.first.starts_with("A/"); });
        } else if (action < 18) {
            ASSERT_EQ(root->Commit(), S_OK);
            committed = model;
        } else {
            // Releasing the root discards everything since the last commit, so the model goes back
            // to its copy from that time, which is empty before the first commit.
            root.reset();
            root = Open(STGM_READWRITE);
            model = committed;
        }
        // Comparing after each step stops the test at the operation that first went wrong.
        ASSERT_TRUE(TreeOf(*root) == model) << "step " << step;
    }
}

}  // namespace
}  // namespace varnholt::test
