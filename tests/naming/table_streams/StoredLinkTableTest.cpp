/*
 * Spells out, octet by octet, the two stream layouts in which a document's links can be stored,
 * and compares them with what the link table reads and writes. Older and Newer compose a tree
 * holding one stream. The StoredLinkTable tests either put such a tree into a storage, read it
 * into m_table and render the symbols as short texts, or save a sample table and compare the
 * streams that result. The ContainerTable tests treat the numbering of containers in the same way;
 * there the order of the GetContainerId calls decides the ids.
 */
#include "support/SessionTest.h"
#include "support/StoredBytes.h"
#include "support/platform/Reports.h"
#include "support/platform/Storages.h"
#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/names/QORNameServices.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/naming/table_streams/QORContainerTable.h"
#include "varnholt/naming/table_streams/StoredSymbols.h"
#include "varnholt/platform/components/ProductStructure.h"

#include <ranges>

namespace varnholt::test {
namespace {

using namespace stored;
using namespace std::literals;
using testing::ElementsAre;
using Parameters = QORDocumentProperty::MarshallingParameters;

// The stream names start with the octet 3. An octal escape ends after three digits at the latest,
// so the letter that follows is not drawn into it.
const std::string kOlder = "\003QORDocumentProperty", kNewer = "\003PLMComplementaryData";
// Passed to Marshalling, this selects the older layout; a null pointer in its place gives the
// newer one.
constexpr Parameters kTova1{Parameters::Tova1};

// Packs four parts into one id, of which the callers vary just the file. EXPECT_EQ is used because
// the fatal ASSERT form does not compile in a function that returns a value.
std::string DocId(std::string_view file)
{
    _SEQUENCE_octet sequence;
    EXPECT_EQ(QORAssembleDocIdSequence(sequence, AsOctets("\1"), AsOctets("File"), AsOctets("QORPart"), AsOctets(file)),
              S_OK);
    return std::string(AsChars(sequence));
}

// The hint names the same file for all symbols, so two names made here differ only in their UUID
// and locator.
std::string Name(std::string_view uuid, std::string_view locator = "ZYREX")
{
    const _SEQUENCE_octet hint = QORAssembleHint_B(QORGetDocIdId(), AsOctets(DocId("b.QORPart")), {}, {});
    return std::string(AsChars(QORAssembleName_B(AsOctets(uuid), {}, AsOctets(locator), hint)));
}

// The older generation.

std::string Object(std::string_view className, const std::string& fields)
{
    // An object is the octet 1, its counted class name, its fields and a closing 0xFF. Objects
    // nest: the name inside a symbol is a complete object of its own.
    return "\1" + Counted(className) + fields + "\xFF";
}

std::string Symbol(std::string_view name, unsigned toSave = 0, unsigned count = 1, unsigned saveCount = 0)
{
    // This is version 2 of the record. Version 1 stops after the second number behind the name and
    // so carries no counts.
    return Object("QORSymbolProperty", U32(2) + Object("QOROctetArray", Counted(name)) + U32(toSave) + U32(0)
                                           + U32(count) + U16(saveCount) + U16(0));
}

// From version 1 on, rest starts with the symbol of the table's own document, which count leaves
// out. The counted symbols follow, and after them their indexes in the same order.
StorageTree Older(unsigned version, unsigned count, const std::string& rest)
{
    return {{kOlder, "QORMNKORVELLIN-TRAMUSE\1" + Object("QORDocumentProperty", U32(version) + U32(count) + rest)}};
}

// The newer generation.

struct Record {
    // Has to stay ahead of name, whose default is computed from it: a record given only the uuid
    // "v" also gets a name with "v".
    std::string uuid = "u";
    std::uint32_t index = 1;
    // The record's version comes first. Version 1 adds a letter, D for the table's own document or
    // R for a link; versions 2 and 3 have none.
    std::string head = U16(3) + U16(2);
    // Y or N tells whether the pointed document is to be saved; the link count in four octets and
    // the save count in two follow.
    std::string state = "N" + U32(1) + U16(0);
    std::uint32_t relationId = 0;
    // The leading empty text is the relation type, which only version 3 of a record has.
    std::string metaData = Counted("") + Counted("Default") + Counted("Reference");
    std::string name = CompleteName(uuid, "", "ZYREX", DocId("b.QORPart"));
};

StorageTree Newer(const std::vector<Record>& records)
{
    // The leading 1 announces numbers with the low octet first. The four characters after it, the
    // stream version and the number of records complete the header.
    std::string bytes = "\1#*CD" + U16(1) + U32(static_cast<std::uint32_t>(records.size()));
    for (const Record& record : records) {
        bytes += record.head + U32(record.index) + record.state + record.name;
        bytes += U32(record.relationId) + record.metaData;
    }
    return {{kNewer, bytes}};
}

class StoredLinkTable : public SessionTest {
protected:
    static QORStoragePtr StorageWith(const StorageTree& streams)
    {
        QORStoragePtr storage;
        EXPECT_EQ(S_OK, QORStorage::OpenRootStg(MemoryLockBytes().Get(), STGM_READWRITE, storage));
        WriteTree(*storage, streams);
        return storage;
    }

    static StorageTree StreamsOf(QORStorage& storage)
    {
        StorageTree streams;
        ReadTree(storage, streams);
        return streams;
    }

    void TearDown() override
    {
        // The fixture's members outlive TearDown, so the table has to be released here, while the
        // session of the base class still stands.
        m_table.Reset();
        SessionTest::TearDown();
    }

    // The result tells the generations apart: S_OK for a table in the older layout, S_FALSE for
    // one in the newer. Both count as success, which is why checks for refusal use FAILED and not
    // a comparison with S_OK.
    HRESULT Read(const StorageTree& streams, const QORComponentId& component = {})
    {
        const HRESULT result = QORDocumentProperty::Unmarshalling(component, _SEQUENCE_octet(AsOctets(Name("d"))),
                                                                  *StorageWith(streams), m_table.Out());
        // A failed read must also empty m_table when an earlier read had filled it, so no
        // half-read or outdated table stays behind.
        EXPECT_EQ(SUCCEEDED(result), static_cast<bool>(m_table));
        // Once reading has ended, well or badly, no table may still be announced as the one being
        // opened.
        EXPECT_FALSE(QORDocumentProperty::GiveOpeningDocProp());
        return result;
    }

    /// "index uuid count/save count", with a star when the pointed document is to be saved.
    std::vector<std::string> Symbols() const
    {
        // Index 7, UUID "v", three links, a save count of two and a document to save give "7 v
        // 3/2*". The table must have been read, hence the ASSERT before most calls.
        std::vector<std::string> symbols;
        for (QORSymbolProperty* symbol : m_table->GetSymbols()) {
            const _SEQUENCE_octet name = symbol->GetName_B();
            symbols.push_back(std::to_string(symbol->GetIndex()) + " "
                              + std::string(AsChars(QORLinkSequenceName(name).GetUUID())) + " "
                              + std::to_string(symbol->GetCount(QORLinkCountKind::Persistent)) + "/"
                              + std::to_string(symbol->GetSaveCount(QORLinkCountKind::Persistent))
                              + (symbol->GetPointedToSave() ? "*" : ""));
        }
        return symbols;
    }

    static void AddSymbol(QORDocumentProperty& table, const std::string& name, int index, bool toSave, int count,
                          int saveCount)
    {
        // The symbol goes in without an index and gets its own afterwards, which allows gaps such
        // as the one between 2 and 7.
        QORSymbolProperty* symbol = table.InjectSymbolProperty(
            QORLinkSequenceName(AsOctets(name)), QORTyxRelationMetaData::GetDefaultRelationMetaData(), toSave,
            QORDocumentProperty::InsertMode::InsertWithoutIndex);
        symbol->SetIndex(index);
        RestoreCounts(*symbol, count, saveCount);
    }

    /// Two symbols in use, and between them one that is to be cleaned.
    static QORDocumentProperty& SampleTable()
    {
        QORDocumentProperty& table = *NewDocument().GetDocumentProperty(true);
        AddSymbol(table, Name("u"), 1, false, 1, 0);
        // With no link left, this symbol must be missing from both layouts. The expected streams
        // therefore hold u and v only, and v keeps index 7 instead of moving up.
        AddSymbol(table, Name("unused"), 2, false, 0, 0);
        AddSymbol(table, Name("v"), 7, true, 3, 2);
        return table;
    }

    /// The name of the table's own document, which a save outside any component keeps as a record of its own.
    static Record OwnRecord(const QORDocumentProperty& table)
    {
        const _SEQUENCE_octet name = QORSymbolicLink::create(table.GetDocument())->GetName_B(QORNameKind{});
        const QORLinkSequenceName own(name);
        // The own document is written as version 1 with the letter D, index 0 and no links, even
        // when the links beside it are version 2 or 3. On reading it becomes the table's last name
        // and not a symbol.
        return {.index = 0,
                .head = U16(1) + U16(2) + "D",
                .state = "N" + U32(0) + U16(0),
                .metaData = Counted("") + Counted(""),
                .name = CompleteName(AsChars(own.GetUUID()), "", AsChars(own.GetType()), AsChars(own.GetDocId()), "")};
    }

    // Matches the third symbol of SampleTable: index 7, to be saved, three links, save count two.
    const Record m_second{.uuid = "v", .index = 7, .state = "Y" + U32(3) + U16(2)};
    QORRef<QORDocumentProperty> m_table;
};

TEST_F(StoredLinkTable, EachGenerationReplacesTheOtherAndARequestHoldsForOneSave)
{
    QORDocumentProperty& table = SampleTable();
    const std::string own(AsChars(QORSymbolicLink::create(table.GetDocument())->GetName_B(QORNameKind{})));
    // Three symbols are stored under a count of 2, as the own one in front is not counted. The
    // indexes 1 and 7 stand together at the end.
    const StorageTree older =
        Older(2, 2, Symbol(own, 0, 0) + Symbol(Name("u")) + Symbol(Name("v"), 1, 3, 2) + U32(1) + U32(7));
    // Here the own document is counted: three records, the own one last.
    const StorageTree newer = Newer({{}, m_second, OwnRecord(table)});

    const QORStoragePtr storage = StorageWith({{kNewer, "stale"}, {"\003PLMRelations", "stale"}});
    // The request lives in the table's parameters and is used up by the first save. The second
    // call passes the same parameters, yet must write the newer layout.
    table.InitMarshallingParameters()->format = Parameters::Tova1;
    EXPECT_EQ(table.Marshalling({}, *storage, table.GetMarshallingParameters()), S_OK);
    // The whole tree is compared, so this also proves that both stale streams of the newer
    // generation are gone.
    EXPECT_EQ(StreamsOf(*storage), older);

    // Adds two further streams that belong to the older generation. The next save has to remove
    // them together with the older table written above.
    WriteTree(*storage, {{"\003QORTPODocumentProperty", "stale"}, {"\003LinkHandles", "stale"}});
    EXPECT_EQ(table.Marshalling({}, *storage, table.GetMarshallingParameters()), S_OK);
    EXPECT_EQ(StreamsOf(*storage), newer);

    ASSERT_EQ(Read(older), S_OK);
    EXPECT_THAT(Symbols(), ElementsAre("1 u 1/0", "7 v 3/2*"));
    EXPECT_EQ(AsChars(m_table->GetLastName()), own);
    // With both streams present the newer one wins: S_FALSE shows which was read, and the
    // unreadable older text does no harm.
    ASSERT_EQ(Read({*newer.begin(), {kOlder, "not read"}}), S_FALSE);
    EXPECT_THAT(Symbols(), ElementsAre("1 u 1/0", "7 v 3/2*"));
    // Passing false asks for a link factory without making one, so this shows that reading alone
    // creates none.
    EXPECT_FALSE(m_table->GetLinkFactory(false) || m_table->Get(1)->ToClean());
}

TEST_F(StoredLinkTable, AFailedSaveKeepsTheOtherGeneration)
{
    // A storage of the stream's name keeps the stream from being opened.
    QORDocumentProperty& table = SampleTable();
    for (const auto& [blocked, other] : {std::pair(kOlder, kNewer), std::pair(kNewer, kOlder)}) {
        // A name that ends in a slash makes WriteTree create a storage rather than a stream.
        const StorageTree streams = {{blocked + "/", ""}, {other, "the only table"}};
        const QORStoragePtr storage = StorageWith(streams);
        EXPECT_EQ(table.Marshalling({}, *storage, blocked == kOlder ? &kTova1 : nullptr), E_FAIL);
        // The other generation may be removed only after the table's own stream could be opened;
        // otherwise a failed save would destroy the only table there is.
        EXPECT_EQ(StreamsOf(*storage), streams);
    }
}

TEST_F(StoredLinkTable, TheOlderGenerationReportsEveryNameThatItCannotStore)
{
    QORDocumentProperty& table = SampleTable();
    AddSymbol(table, Name("id", "QORPLMIDLocator"), 8, false, 1, 0);
    AddSymbol(table, Name("o", "VOLocator"), 9, false, 1, 0);
    const QORStoragePtr storage = StorageWith({});
    const LogCapture log;
    EXPECT_EQ(table.Marshalling({}, *storage, &kTova1), E_FAIL);
    // Both locators must appear in the log, so the save may not stop at the first name it cannot
    // store.
    EXPECT_TRUE(log.Contains("PLMIDLocator is not supported") && log.Contains("VOLocator is not supported"));
    // The refusal must come before a stream is left in the storage, not even an empty one.
    EXPECT_EQ(StreamsOf(*storage), StorageTree());
}

TEST_F(StoredLinkTable, ReadsTheEarlierVersionsOfItsRecords)
{
    // A symbol record of version 1, which ends before the counts.
    const std::string firstVersion =
        Object("QORSymbolProperty", U32(1) + Object("QOROctetArray", Counted(Name("u"))) + U32(0) + U32(0));
    ASSERT_EQ(Read(Older(1, 2, Symbol(Name("d")) + firstVersion + Symbol(Name("v"), 0, 3, 5) + U32(4) + U32(5))), S_OK);
    // The record without counts is taken as one link with a save count of one. For v the stored
    // save count 5 exceeds its 3 links and is lowered to 3.
    EXPECT_THAT(Symbols(), ElementsAre("4 u 1/1", "5 v 3/3"));
    EXPECT_FALSE(m_table->IsLastVersion());
    // Version 0 is accepted as long as it holds no symbols; the damaged cases below include one
    // that does.
    EXPECT_EQ(Read(Older(0, 0, "")), S_OK);

    const std::string noType = Counted("Default") + Counted("Reference");
    // The D and R records share index 1 without a clash, because the own document is not entered
    // among the symbols. Two links with one index would be refused.
    ASSERT_EQ(Read(Newer({{.uuid = "own", .head = U16(1) + U16(2) + "D", .metaData = noType},
                          {.head = U16(1) + U16(2) + "R", .metaData = noType},
                          {.uuid = "v", .index = 2, .head = U16(2) + U16(2), .metaData = noType}})),
              S_FALSE);
    EXPECT_THAT(Symbols(), ElementsAre("1 u 1/0", "2 v 1/0"));
    EXPECT_EQ(AsChars(m_table->GetLastName()), Name("own"));
}

TEST_F(StoredLinkTable, ARecordIsReadInTheByteOrderThatItsStreamNames)
{
    // High octet first: 0x0102 becomes 1, 2. The casts drop the upper bits, so u32 can pass its
    // whole value for the lower half.
    const auto u16 = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    const auto u32 = [&](std::uint32_t value) { return u16(value >> 16) + u16(value); };
    const auto counted = [&](std::string_view bytes) {
        return u32(static_cast<std::uint32_t>(bytes.size())).append(bytes);
    };
    // The packed parts of a name keep their own order.
    const std::string name = "e" + u16(2) + u16(1) + counted("v") + counted("") + counted("ZYREX")
                             + counted(DocId("b.QORPart")) + counted("") + counted("") + counted(U16(0));
    // The s suffix is essential: as a plain literal this text would end at its first octet, the 0
    // that announces the high octet first.
    const std::string bigEndian = "\0#*CD"s + u16(1) + u32(1) + u16(3) + u16(2) + u32(7) + "Y" + u32(3) + u16(2) + name
                                  + u32(0) + counted("") + counted("Default") + counted("Reference");

    ASSERT_EQ(Read({{kNewer, bigEndian}}), S_FALSE);
    EXPECT_THAT(Symbols(), ElementsAre("7 v 3/2*"));
}

TEST_F(StoredLinkTable, SavingBackToAReleaseBefore418LeavesOutTheRelationType)
{
    QORTyxGetDwcProperty()->SetActive(true);
    // Release 417 still gets records of version 2. From 418 on, and for a text that names no such
    // release, version 3 is written.
    for (const auto& [release, version] : {std::pair("ZYREXV6R417", 2u), {"ZYREXV6R418", 3u}, {"other", 3u}}) {
        EXPECT_EQ(QORTyxGetDwcProperty()->SetTargetRelease(release), S_OK);
        const std::string type = version == 3 ? Counted("") : "";
        Record first{.head = U16(version) + U16(2), .metaData = type + Counted("Default") + Counted("Reference")};
        Record second = m_second;
        // Both links change version together, while OwnRecord stays at version 1 for all three
        // releases.
        second.head = first.head;
        second.metaData = first.metaData;

        const QORStoragePtr storage = StorageWith({});
        QORDocumentProperty& table = SampleTable();
        EXPECT_EQ(table.Marshalling({}, *storage, nullptr), S_OK);
        EXPECT_EQ(StreamsOf(*storage).at(kNewer), Newer({first, second, OwnRecord(table)}).at(kNewer)) << release;
        // Whichever version was written, the table must be readable again.
        EXPECT_EQ(Read(StreamsOf(*storage)), S_FALSE);
    }
}

TEST_F(StoredLinkTable, ADamagedTableIsRefusedWhole)
{
    const std::string own = Symbol(Name("d")), symbol = Symbol(Name("u")), other = Symbol(Name("v"));
    // A version 1 symbol whose name object can be replaced by anything, to damage the name alone.
    const auto symbolWith = [](const std::string& name, unsigned embedded = 0) {
        return Object("QORSymbolProperty", U32(1) + name + U32(0) + U32(embedded));
    };
    // Most cases break one rule and are otherwise well formed. In "own symbol again" the octet 2
    // refers back to object 1, counting the table as 0 and its own symbol as 1, so a valid
    // reference is refused for what it points to. ~0u is -1 when read as signed, and 1u << 31 is
    // one more than the largest int. Lengths and counts far beyond the stream must fail rather
    // than be believed.
    const std::pair<const char*, StorageTree> cases[] = {
        {"symbols in version 0", Older(0, 1, symbol)},
        {"negative count", Older(2, ~0u, own)},
        {"null symbol", Older(2, 1, own + "\0"s + U32(1))},
        {"own symbol again", Older(2, 1, own + "\2" + U32(1) + U32(1))},
        {"table inside the table", Older(2, 0, Object("QORDocumentProperty", U32(0) + U32(0)))},
        {"symbol as a name", Older(2, 0, symbolWith(symbol))},
        {"negative length", Older(2, 0, symbolWith(Object("QOROctetArray", U32(~0u))))},
        {"length beyond the stream", Older(2, 0, symbolWith(Object("QOROctetArray", U32(1 << 30))))},
        {"embedded", Older(2, 0, symbolWith(Object("QOROctetArray", Counted("x")), 1))},
        {"index 0", Older(2, 1, own + symbol + U32(0))},
        {"indexes that descend", Older(2, 2, own + symbol + other + U32(2) + U32(1))},
        {"byte order", {{kNewer, "\7#*CD" + U16(1) + U32(0)}}},
        {"magic", {{kNewer, "\1#*XX" + U16(1) + U32(0)}}},
        {"stream version", {{kNewer, "\1#*CD" + U16(2) + U32(0)}}},
        {"four billion records", {{kNewer, "\1#*CD" + U16(1) + U32(~0u)}}},
        {"record version", Newer({{.head = U16(4) + U16(2)}})},
        {"record type",
         Newer({{.head = U16(1) + U16(2) + "X", .metaData = Counted("Default") + Counted("Reference")}})},
        {"neither Y nor N", Newer({{.state = "?" + U32(1) + U16(0)}})},
        {"negative links", Newer({{.state = "N" + U32(~0u) + U16(0)}})},
        {"index twice", Newer({{}, {.uuid = "v"}})},
        {"index beyond an int", Newer({{.index = 1u << 31}})},
        {"undeclared role", Newer({{.metaData = Counted("") + Counted("Nobody") + Counted("Knows")}})},
    };
    for (const auto& [what, streams] : cases)
        EXPECT_TRUE(FAILED(Read(streams))) << what;

    for (const StorageTree& sound : {Older(2, 1, own + symbol + U32(1)), Newer({{}})}) {
        const auto& [name, bytes] = *sound.begin();
        // The whole table has to be readable first; only then does a failure below come from the
        // cut.
        ASSERT_TRUE(SUCCEEDED(Read(sound)));
        // Tries lengths 0, 3, 6 and so on, all shorter than the stream, so a table that ends early
        // is refused wherever the end falls.
        for (std::size_t size = 0; size < bytes.size(); size += 3)
            EXPECT_TRUE(FAILED(Read({{name, bytes.substr(0, size)}}))) << size;
    }

    QORDocument& document = NewDocument();
    document.GetDocumentProperty(true)->remove();
    ASSERT_FALSE(document.GetDocumentProperty(false));
    // Both records have index 1, so the failure comes only after the first was read. The document
    // must not keep that first link, as the empty table below shows.
    EXPECT_EQ(QORDocumentProperty::Unmarshalling({}, document, *StorageWith(Newer({{}, {}})), m_table.Out()), E_FAIL);
    EXPECT_EQ(document.GetDocumentProperty(true)->GetNbRoot(), 0);
}

TEST_F(StoredLinkTable, WhetherAMissingStreamIsAnErrorDependsOnTheComponent)
{
    const ProductStructure structure = ProductStructure::Authoring();
    const QORComponentId representation = structure.CreateRepresentation("shape");
    EXPECT_EQ(Read({}), kNoLinkTable);
    EXPECT_EQ(Read({}, representation), kNoLinkTable);
    EXPECT_EQ(Read(Newer({}), representation), S_FALSE);
    // Checked before the last read, so that the one incident found below must come from the
    // product reference.
    EXPECT_THAT(IncidentKeys(), ElementsAre());

    EXPECT_EQ(Read({}, structure.CreateReference("product")), STG_E_FILENOTFOUND);
    EXPECT_THAT(IncidentKeys(), ElementsAre("CannotUnstreamLinks"));
}

class ContainerTable : public SessionTest {
protected:
    static HRESULT Read(QORContainerTable& table, unsigned count, const std::string& bytes)
    {
        // The count is a separate argument and is not part of these bytes, whereas Marshalling
        // writes it in front of the entries.
        QORTyxStreamHelper stream(QORWQuvBinaryStream::CreateMemoryStream(bytes.data(), bytes.size()));
        return table.UnMarshalling(count, stream);
    }

    static std::string BytesOf(QORContainerTable& table)
    {
        QORTyxStreamHelper stream;
        EXPECT_EQ(table.Marshalling(stream), S_OK);
        return std::string(AsChars(stream.GetMemoryBytes()));
    }

    static std::string Entry(unsigned id, const QORIContainer_var& container)
    {
        return U32(id) + Counted(AsChars(QORSymbolicLink::create(container.Get())->GetUUID()));
    }
};

TEST_F(ContainerTable, IdsSurviveAReadingAndThoseOfDeadContainersAreNotGivenAgain)
{
    // Returning true from IsNull makes the container count as dead.
    struct Dead : QORIContainer {
        QORMemberSequence ListMembers(const char*) override { return {}; }
        int ListMembersHere(const char*, QORMemberSequence&) override { return 0; }
        bool IsNull() const override { return true; }
    };
    QORDocument& document = NewDocument();
    const QORIContainer_var a = &AddData(document, "A", ""), c = &AddData(document, "C", ""),
                            d = &AddData(document, "D", "");
    QORContainerTable written(document), read(document);
    EXPECT_EQ(written.GetContainerId(a.Get()), 1u);
    EXPECT_EQ(written.GetContainerId(QORMakeRef<Dead>().Get()), 2u);
    EXPECT_EQ(written.GetContainerId(c.Get()), 3u);
    EXPECT_EQ(written.GetContainerId(a.Get()), 1u);
    const std::string entries = Entry(1, a) + Entry(3, c);
    // The dead container used up id 2 but is not written: two entries remain, and C keeps id 3.
    EXPECT_EQ(BytesOf(written), U32(2) + entries);

    ASSERT_EQ(Read(read, 3, entries + U32(2) + Counted("gone")), S_OK);
    // The entry stored as 2 after 3 does not ascend and comes back as 4, the next free id. Its
    // unknown UUID is still written, since no container has been looked for yet.
    EXPECT_EQ(BytesOf(read), U32(3) + entries + U32(4) + Counted("gone"));
    // Id 2 was never written, and nothing has the UUID of id 4: both are reported when the containers are looked for.
    const LogCapture log;
    EXPECT_EQ(read.GetContainerId(c.Get()), 3u);
    const std::string printed = log.Text();
    // Splitting at the message yields one piece more than there are messages, so 3 pieces mean two
    // reports, for ids 2 and 4.
    EXPECT_EQ(std::ranges::distance(std::views::split(printed, "This container should have been destroyed"sv)), 3);
    // Ids 2 and 4 have no living container, yet the new one gets 5.
    EXPECT_EQ(read.GetContainerId(d.Get()), 5u);
    EXPECT_EQ(BytesOf(read), U32(3) + entries + Entry(5, d));
}

TEST_F(ContainerTable, ADamagedSectionLeavesItUnused)
{
    QORContainerTable table(NewDocument());
    // Read as signed, this id is -1 and is refused although the entry is complete.
    EXPECT_EQ(Read(table, 1, U32(~0u) + Counted("uuid")), E_FAIL);
    // One whole entry is followed by half an id. The entry that could be read must not stay in the
    // table either.
    EXPECT_TRUE(FAILED(Read(table, ~0u, U32(1) + Counted("uuid") + U16(2))));
    EXPECT_TRUE(table.IsUnused());
}

TEST_F(ContainerTable, EachIdThatWasNotWrittenIsReportedOnce)
{
    QORDocument& document = NewDocument();
    const QORIContainer_var a = &AddData(document, "A", ""), b = &AddData(document, "B", "");
    QORContainerTable table(document);
    ASSERT_EQ(Read(table, 2, Entry(3, a) + Entry(7, b)), S_OK);
    const LogCapture log;
    EXPECT_EQ(table.GetContainerId(b.Get()), 7u);
    const std::string printed = log.Text();
    std::size_t reports = 0;
    // Moving one position past each match keeps find from returning the same one again.
    for (std::size_t at = 0; (at = printed.find("should have been destroyed", at)) != std::string::npos; ++at)
        ++reports;
    // The highest id is 7 and two ids were written, which leaves 7 - 2 = 5 gaps.
    EXPECT_EQ(reports, 5u) << "ids 1, 2, 4, 5 and 6";
}

}  // namespace
}  // namespace varnholt::test
