/*
 * Checks storage properties, whose records hold a type, two texts and one or two uuids in a stream
 * beside the property sets. Small helpers build the expected bytes piece by piece; tests compare
 * them with what a save leaves in a memory storage or a file, or load them to see which records
 * are accepted. The longest tests save many properties in turn, change fields between saves, and
 * make allocations or writes fail, to show that output kept from one save does not turn up in
 * another that needs different bytes.
 */
#include "support/SessionTest.h"
#include "support/StoredFiles.h"
#include "support/platform/FailingAllocations.h"
#include "support/platform/Reports.h"
#include "varnholt/host/modeler/DataContainer.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

#include <algorithm>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;
using namespace varnholt;
using namespace varnholt::test;

namespace {

const QORUuid kUuid(QORUuid::Octets{'u'});
const std::string kUuidBytes = "u" + std::string(15, '\0');
// Saves write this mark at the start. Loads take a record with or without it: ContainerProperty
// reads one without, and other tests read one with it.
const std::string kHeader = "QORMNKORVELLIN-TRAMUSE\1";
// The 0x12 is the length of the name after it, 18 characters; in kTexts 0x10 likewise stands
// before a name of 16.
const std::string kBegin = "\1\x12\0\0\0QORStorageProperty"s;
const std::string kTexts = "\3\x10\0\0\0QORUnicodeString\1\0\0\0T"s + "\3\x10\0\0\0QORUnicodeString\1\0\0\0U"s;
const std::string kEnd = "\xFF";

// Gives a four-byte number with the low byte first. Just that byte can be set, so it serves values
// up to 255.
std::string Int(char value)
{
    return value + "\0\0\0"s;
}

std::string Array(const std::string& octets)
{
    return "\1\x0D\0\0\0QOROctetArray"s + Int(static_cast<char>(octets.size())) + octets + kEnd;
}

QORRef<QORStorageProperty> Read(const std::string& record)
{
    const QORStoragePtr storage = NewMemoryStorage();
    PutStream(*storage, kStoragePropertyStreamName, record);
    const auto property = QORMakeRef<QORStorageProperty>();
    return SUCCEEDED(property->Load(storage.get())) ? property : nullptr;
}

// 12 is the version of the record and 3 the type byte of a container. Such a record carries one
// uuid, while a document's carries a second one for its root container.
QORRef<QORStorageProperty> ContainerProperty()
{
    return Read(kBegin + Int(12) + "\3" + kTexts + kUuidBytes + kEnd);
}

TEST(StorageProperty, WritesItsRecordAndNoStreamForMissingSets)
{
    const QORStoragePtr storage = NewMemoryStorage();
    ASSERT_EQ(ContainerProperty()->Save(storage.get()), S_OK);
    const std::string record = kHeader + kBegin + Int(12) + "\3" + kTexts + kUuidBytes + kEnd;
    EXPECT_EQ(StreamsOf(*storage), (Streams{{kStoragePropertyStreamName, record}}));
}

std::string Text(const std::string& text)
{
    return "\3\x10\0\0\0QORUnicodeString"s + Int(static_cast<char>(text.size())) + text;
}

/// The record of the stream, as a save wrote it into a new storage.
std::string SavedRecord(QORStorageProperty& property)
{
    const QORStoragePtr storage = NewMemoryStorage();
    EXPECT_EQ(property.Save(storage.get()), S_OK);
    return StreamsOf(*storage)[kStoragePropertyStreamName];
}

/// Storage properties of documents, which carry a link table.
using StorageRecords = SessionTest;

TEST_F(StorageRecords, AreWrittenWithTheFieldsOfTheirPropertyAsTheyAreAtEachSave)
{
    const QORUuid other(QORUuid::Octets{'v'});
    const std::string otherBytes = "v" + std::string(15, '\0');
    const std::string nullBytes(16, '\0');
    struct Row {
        QORStorageType type;
        std::string objectType;
        std::string userId;
        QORUuid uuid;
        std::optional<QORUuid> root;
        // What stands between the version and the end mark: the type's byte, the two texts and the
        // uuid. A document adds its root uuid, or sixteen zero bytes when none was set, as in the
        // last row. The zero byte for Unset needs the s suffix, since a plain literal would add
        // nothing.
        std::string body;
    };
    // Each row but the first changes one field of one before it.
    const Row rows[] = {
        {QORStorageType::Container, "T", "U", kUuid, {}, "\3" + kTexts + kUuidBytes},
        {QORStorageType::File, "T", "U", kUuid, {}, "\1" + kTexts + kUuidBytes},
        {QORStorageType::SubDocument, "T", "U", kUuid, {}, "\4" + kTexts + kUuidBytes},
        {QORStorageType::Unset, "T", "U", kUuid, {}, "\0"s + kTexts + kUuidBytes},
        {QORStorageType::Container, "T", "U", other, {}, "\3" + kTexts + otherBytes},
        {QORStorageType::Container, "TT", "U", kUuid, {}, "\3" + Text("TT") + Text("U") + kUuidBytes},
        {QORStorageType::Container, "T", "UU", kUuid, {}, "\3" + Text("T") + Text("UU") + kUuidBytes},
        {QORStorageType::Container, "T", "", kUuid, {}, "\3" + Text("T") + Text("") + kUuidBytes},
        {QORStorageType::Document, "P", "P_1", kUuid, kUuid, "\2" + Text("P") + Text("P_1") + kUuidBytes + kUuidBytes},
        {QORStorageType::Document, "P", "P_1", kUuid, other, "\2" + Text("P") + Text("P_1") + kUuidBytes + otherBytes},
        {QORStorageType::Document, "P", "P_1", other, other, "\2" + Text("P") + Text("P_1") + otherBytes + otherBytes},
        {QORStorageType::Document, "P", "P_1", kUuid, {}, "\2" + Text("P") + Text("P_1") + kUuidBytes + nullBytes},
    };
    const QORRef<QORDocumentProperty> linkTable(NewDocument().GetDocumentProperty(true));
    const auto fill = [&](QORStorageProperty& property, const Row& row) {
        property.SetStorageType(row.type);
        property.SetDocumentProperty(linkTable.Get());
        property.SetObjectType(row.objectType.c_str());
        property.SetObjectUserId(row.userId.c_str());
        property.SetObjectUuid(row.uuid);
        // Comes after the type is set, because a container's property refuses a root uuid with
        // E_FAIL. A row without one makes no call, so a root set earlier stays.
        EXPECT_EQ(row.root ? property.SetRootContainerUuid(*row.root) : S_OK, S_OK);
    };
    const auto expected = [](const Row& row) { return kHeader + kBegin + Int(12) + row.body + kEnd; };

    // Each in a property of its own, saved twice after every other one: no record passes for another.
    std::vector<QORRef<QORStorageProperty>> properties;
    for (const Row& row : rows)
        fill(*properties.emplace_back(QORMakeRef<QORStorageProperty>()), row);
    // Goes through all 144 ordered pairs of the 12 rows. For two different rows, saving one, the
    // other and both again puts each record right after a different one, where a kept record that
    // was matched too loosely would show.
    for (std::size_t first = 0; first < std::size(rows); ++first) {
        for (std::size_t second = 0; second < std::size(rows); ++second) {
            for (const std::size_t index : {first, second, first, second})
                EXPECT_EQ(SavedRecord(*properties[index]), expected(rows[index])) << first << " then " << second;
        }
    }
    // Many more properties than a save writes for a small document, in one order and the other.
    std::vector<QORRef<QORStorageProperty>> many;
    // The number becomes the first octet of the uuid, the one thing that tells these records
    // apart; numbers up to 199 fit in that octet.
    for (std::uint8_t number = 0; number < 200; ++number) {
        const QORRef<QORStorageProperty>& property = many.emplace_back(QORMakeRef<QORStorageProperty>());
        fill(*property, {QORStorageType::Container, "T", "U", QORUuid(QORUuid::Octets{number, 1}), {}, {}});
    }
    for (const bool reversed : {false, true, false}) {
        for (std::size_t i = 0; i < many.size(); ++i) {
            const std::size_t number = reversed ? many.size() - 1 - i : i;
            const std::string uuidBytes = std::string{static_cast<char>(number), '\1'} + std::string(14, '\0');
            EXPECT_EQ(SavedRecord(*many[number]), kHeader + kBegin + Int(12) + "\3" + kTexts + uuidBytes + kEnd)
                << number;
        }
    }
    // One property that changes between its saves, without a root-container uuid while it is no document's.
    const QORRef<QORStorageProperty> changing = QORMakeRef<QORStorageProperty>();
    for (const Row& row : rows) {
        // Leaves out the last row: it expects a null root uuid, but the row before it has set one,
        // and fill has no step that takes it back.
        if (row.root || row.type != QORStorageType::Document) {
            fill(*changing, row);
            EXPECT_EQ(SavedRecord(*changing), expected(row)) << &row - rows;
            EXPECT_EQ(SavedRecord(*changing), expected(row)) << &row - rows;
        }
    }
}

// A save that runs out of memory while it writes the record of other fields leaves no record to pass for theirs.
TEST_F(StorageRecords, AfterASaveThatRanOutOfMemoryAreWrittenWithTheFieldsOfTheirProperty)
{
    const QORRef<QORDocumentProperty> linkTable(NewDocument().GetDocumentProperty(true));
    const auto property = [&](const char* objectType) {
        const QORRef<QORStorageProperty> made = QORMakeRef<QORStorageProperty>();
        made->SetStorageType(QORStorageType::Container);
        made->SetDocumentProperty(linkTable.Get());
        made->SetObjectType(objectType);
        made->SetObjectUserId("U");
        made->SetObjectUuid(kUuid);
        return made;
    };
    const QORRef<QORStorageProperty> first = property("T");
    const QORRef<QORStorageProperty> second = property("A type of a name too long to be kept in place");
    const std::string firstRecord = kHeader + kBegin + Int(12) + "\3" + kTexts + kUuidBytes + kEnd;
    const std::string secondRecord = kHeader + kBegin + Int(12) + "\3"
                                     + Text("A type of a name too long to be kept in place") + Text("U") + kUuidBytes
                                     + kEnd;
    const QORStoragePtr storage = NewMemoryStorage();
    bool ranOut = true;
    // Each pass hands a higher number to FailingAllocations, until one completes in which nothing
    // failed. An exception skips the assignment to ranOut, which then stays true, so the loop goes
    // on.
    for (int failing = 1; ranOut; ++failing) {
        // Enough saves of the other fields for their record to take the place of the first's, until one fails.
        try {
            const FailingAllocations failure(failing);
            // Stops at the first save that fails: a later one that succeeded could replace what
            // the failed one left behind, and the checks would miss it.
            bool saved = SUCCEEDED(first->Save(storage.get()));
            for (int save = 0; saved && save < 10; ++save)
                saved = SUCCEEDED(second->Save(storage.get()));
            ranOut = failure.HasFailed();
        } catch (const std::bad_alloc&) {
        }
        // Saves first, then second, then first again, so that whichever record was left behind
        // meets the property it does not belong to.
        EXPECT_EQ(SavedRecord(*first), firstRecord) << failing;
        EXPECT_EQ(SavedRecord(*second), secondRecord) << failing;
        EXPECT_EQ(SavedRecord(*first), firstRecord) << failing;
    }
}

TEST_F(StorageRecords, OfADocumentReportAtEachSaveATypeAndAUserIdentifierThatDisagree)
{
    const QORRef<QORDocumentProperty> linkTable(NewDocument().GetDocumentProperty(true));
    // An identifier of QORPart or QORPart_1 agrees with the type QORPart. Other does not and is
    // reported, yet the record is still written with it.
    for (const auto& [userId, reported] : {std::pair("QORPart_1", false), {"QORPart", false}, {"Other", true}}) {
        const QORRef<QORStorageProperty> property = QORMakeRef<QORStorageProperty>();
        property->SetStorageType(QORStorageType::Document);
        property->SetObjectType("QORPart");
        property->SetObjectUserId(userId);
        property->SetObjectUuid(kUuid);
        property->SetDocumentProperty(linkTable.Get());
        ASSERT_EQ(property->SetRootContainerUuid(kUuid), S_OK);
        for (int save = 0; save < 3; ++save) {
            // Cleared before each save, so that the count belongs to that save alone. The second
            // and third must report again although no field has changed.
            ClearIncidents();
            EXPECT_EQ(SavedRecord(*property), kHeader + kBegin + Int(12) + "\2" + Text("QORPart") + Text(userId)
                                                  + kUuidBytes + kUuidBytes + kEnd);
            EXPECT_EQ(std::ranges::count(IncidentKeys(), "InvalidStreamHeader"), reported ? 1 : 0) << userId << save;
        }
    }
    // The last row ends on a reported save, whose incident would otherwise be left behind after
    // the test.
    ClearIncidents();
}

/// Containers of data in documents, whose storages a save writes from their user identifier and project flags.
class ContainerStorages : public SessionTest {
protected:
    // The flags outlive the test that turns them off, so they are put back here, even when that
    // test stops at a failed assertion.
    ~ContainerStorages() override { ActiveFlags = 1; }

    /// The record and the property sets of the container's storage in the file, which must hold them and its data.
    static std::pair<std::string, std::string> StoredOf(const std::string& path, DataContainer& container)
    {
        const std::string uuid = container.GetUuid()->UUID_to_chaine();
        const std::string storage = "ZYREX1/" + uuid + "/";
        Streams streams = StreamsOfFile(path);
        std::erase_if(streams, [&](const auto& stream) { return !stream.first.starts_with(storage); });
        std::vector<std::string> names;
        for (const auto& [name, bytes] : streams)
            names.push_back(name.substr(storage.size()));
        EXPECT_THAT(names,
                    testing::UnorderedElementsAre("Cont_" + uuid, kStoragePropertyStreamName, kPropertySetsStreamName));
        return {streams[storage + kStoragePropertyStreamName], streams[storage + kPropertySetsStreamName]};
    }

    /// Those that a save of the container writes as it is now, worked out from its fields.
    static std::pair<std::string, std::string> ExpectedOf(DataContainer& container)
    {
        const std::string uuid(reinterpret_cast<const char*>(container.GetUuid()->get().data()), 16);
        // Both texts of the record are the class name. The container's user identifier is in the
        // HostContainer set instead, so changing it alters the property sets and leaves the record
        // as it was.
        const std::string record =
            kHeader + kBegin + Int(12) + "\3" + Text(container.IsA()) + Text(container.IsA()) + uuid + kEnd;
        QORWQuvBinaryStream sets;
        sets.SetEndianness(QORQuvEndianness::Little);
        // Counts one set, HostContainer, or two with QORProjectFlags when the flags are on, so
        // turning them off changes this number as well as the end of the stream.
        sets.WriteByte(1).WriteUShort(1).WriteSize(ActiveFlags != 0 ? 2 : 1);
        sets.WriteString("HostContainer")
            .WriteSize(1)
            .WriteString("UserId")
            .WriteCORBAAny(CORBAAny(container.GetUserId()));
        if (ActiveFlags != 0)
            sets.WriteString("QORProjectFlags")
                .WriteSize(1)
                .WriteString("ProjectFlags")
                .WriteCORBAAny(CORBAAny(CORBAAny::Type::Flags));
        const std::span<const std::uint8_t> bytes = sets.GetMemoryBytes();
        return {record, std::string(bytes.begin(), bytes.end())};
    }
};

TEST_F(ContainerStorages, HoldTheUserIdentifierAndProjectFlagsOfTheirContainerAsTheyAreAtEachSave)
{
    // Pointers, because the row that opens the file again puts a new document and container in
    // their place; the lambdas capture both by reference and so follow the change.
    QORDocument* document = &NewDocument();
    DataContainer* container = &AddData(*document, "A", "a");
    AddData(*document, "Other", "o");
    const std::string relative = "a.QORPart";
    const std::string path = SaveAs(*document, relative);
    // The rows build on each other: the identifier goes from A to B, back to A, then to a long
    // one, C, D, E and F. C is set while the flags are off, so turning them on must bring back
    // their set beside the new identifier.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"none", [] {}},
        {"another user identifier", [&] { container->SetUserId("B"); }},
        {"the first again", [&] { container->SetUserId("A"); }},
        {"one too long for a short text", [&] { container->SetUserId("A user identifier of many characters"); }},
        {"another uuid",
         [&] {
             container->SetUuid(QORUuid(QORUuid::Octets{'n', 'e', 'w'}));
         }},
        {"project flags off", [&] { ActiveFlags = 0; }},
        {"another user identifier without project flags", [&] { container->SetUserId("C"); }},
        {"project flags on again", [&] { ActiveFlags = 1; }},
        {"the data", [&] { Require(container->SetData(QORBinary(AsOctets("b"))), "SetData"); }},
        {"a save under another name before another user identifier",
         [&] {
             SaveAs(*document, "elsewhere/a.QORPart");
             container->SetUserId("D");
         }},
        {"a save that failed at its write before another user identifier",
         [&] {
             container->SetUserId("E");
             // The fault lasts until the lambda ends, so this save fails while those of the loop
             // after it go through and write E.
             const FileFaults fullDisk(FileOperation::Write, STG_E_MEDIUMFULL);
             EXPECT_TRUE(FAILED(QORDocumentServices::SaveAs(*document, path)));
         }},
        {"an open of the file",
         [&] {
             RestartSession();
             document = &Open(relative);
             // E is in the file by now: the loop saved it after the failed attempt, and once more
             // just before this row.
             container = DataContainer::Open(*document, "E");
             ASSERT_TRUE(container);
         }},
        {"another user identifier after the open", [&] { container->SetUserId("F"); }},
    };
    for (const auto& [change, make] : changes) {
        SCOPED_TRACE(change);
        SaveAs(*document, relative);  // one that the next may repeat
        make();
        for (int save = 0; save < 2; ++save) {
            SaveAs(*document, relative);
            EXPECT_EQ(StoredOf(path, *container), ExpectedOf(*container));
        }
    }
}

// A save that runs out of memory while it writes a container's storage leaves nothing to pass for what it writes.
TEST_F(ContainerStorages, AfterASaveThatRanOutOfMemoryHoldTheUserIdentifierOfTheirContainer)
{
    QORDocument& document = NewDocument();
    DataContainer& container = AddData(document, "A", "a");
    const auto saved = [&] {
        const QORStoragePtr storage = NewMemoryStorage();
        EXPECT_EQ(container.Save(storage.get(), true), S_OK);
        const Streams streams = StreamsOf(*storage);
        const auto sets = streams.find(kPropertySetsStreamName);
        // The text matches no expected bytes, so a missing stream fails the comparison.
        return sets == streams.end() ? "no property sets"s : sets->second;
    };
    const auto expected = [&] { return ExpectedOf(container).second; };
    bool ranOut = true;
    for (int failing = 1; ranOut; ++failing) {
        static_cast<void>(saved());  // one that the next may repeat
        // Odd passes set B and even ones A, so the identifier always differs from the one just
        // saved, and sets kept from that save are wrong for the save that may fail.
        container.SetUserId(failing % 2 == 0 ? "A" : "B");
        try {
            const FailingAllocations failure(failing);
            const QORStoragePtr storage = NewMemoryStorage();
            static_cast<void>(container.Save(storage.get(), true));
            ranOut = failure.HasFailed();
        } catch (const std::bad_alloc&) {
        }
        EXPECT_EQ(saved(), expected()) << failing;
        EXPECT_EQ(saved(), expected()) << failing;
    }
}

TEST(StorageProperty, ReadsEveryVersionOfTheRecord)
{
    struct Case {
        std::string body;
        QORStorageType type;
        QORUuid objectUuid;
        bool hasRootUuid;
    };
    // Version 99 is read like 12, and a type byte of 7 becomes a document. The rows of versions 0,
    // 1 and 5 store the type in four bytes, and those of 0 and 1 hold uuids as octet arrays. The
    // null in place of a uuid in version 5 and the array of five octets in version 0 both give the
    // null uuid.
    const Case cases[] = {
        {Int(12) + "\2" + kTexts + kUuidBytes + kUuidBytes, QORStorageType::Document, kUuid, true},
        {Int(99) + "\1" + kTexts + kUuidBytes, QORStorageType::File, kUuid, false},
        {Int(12) + "\7" + kTexts + kUuidBytes, QORStorageType::Document, kUuid, false},
        {Int(1) + Int(2) + kTexts + Array(kUuidBytes) + Array(kUuidBytes), QORStorageType::Document, kUuid, true},
        {Int(5) + Int(3) + kTexts + "\0"s, QORStorageType::Container, QORUuid::Null(), false},
        {Int(0) + Int(2) + kTexts + Array("short"), QORStorageType::Document, QORUuid::Null(), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(&row - cases);
        const QORIStorageProperty_var property = Read(kHeader + kBegin + row.body + kEnd);
        ASSERT_TRUE(property);
        EXPECT_EQ(property->GetStorageType(), row.type);
        EXPECT_EQ(property->GetObjectType() + property->GetObjectUserId(), "TU");
        EXPECT_EQ(property->GetObjectUuid(), row.objectUuid);
        QORUuid root = QORUuid::Null();
        EXPECT_EQ(property->GetRootContainerUuid(root), row.hasRootUuid ? S_OK : E_FAIL);
        EXPECT_EQ(root, row.hasRootUuid ? kUuid : QORUuid::Null());
    }
}

TEST(StorageProperty, RefusesDamagedRecords)
{
    // Stops where the root uuid of a version 1 document has to follow; three of the cases put a
    // null, an empty array or something else in its place.
    const std::string older = kBegin + Int(1) + Int(2) + kTexts + Array(kUuidBytes);
    // None of these has the opening mark, but ContainerProperty shows that a load does not need
    // it, so it is the rest that is refused. The fourth is a version 12 document, type byte 2,
    // with one uuid where two are needed.
    const std::string cases[] = {
        "",
        "short",
        Array(kUuidBytes),
        kBegin + Int(12) + "\2" + kTexts + kUuidBytes + kEnd,
        older + "\0"s + kEnd,
        older + Array("") + kEnd,
        older + "\2\0\0\0\0"s + kEnd,
        kBegin + Int(12) + "\3" + "\1\3\0\0\0Odd"s + kEnd,
    };
    for (const std::string& record : cases)
        EXPECT_FALSE(Read(record)) << &record - cases;
}

TEST(StorageProperty, IsReadOnlyOnceAndDuplicatesWithoutItsSets)
{
    const QORRef<QORStorageProperty> property = ContainerProperty();
    const QORStoragePtr other = NewMemoryStorage();
    PutRecord(*other, QORStorageType::File, "Other", "Other");
    // Answers S_OK without taking over the other record: the copy made below still has the type T.
    EXPECT_EQ(property->Load(other.get()), S_OK);
    EXPECT_EQ(property->SetRootContainerUuid(kUuid), E_FAIL);

    QORIProperty_var set;
    ASSERT_EQ(property->CreatePropertySet("S", set), S_OK);
    const QORRef<QORStorageProperty> copy = property->Duplicate();
    EXPECT_EQ(copy->GetObjectType(), "T");
    EXPECT_EQ(copy->GetPropertySet("S", set), E_FAIL);

    const QORRef<QORStorageProperty> document =
        Read(kHeader + kBegin + Int(12) + "\2" + kTexts + kUuidBytes + kUuidBytes + kEnd);
    ASSERT_TRUE(document);
    QORUuid root = QORUuid::Null();
    EXPECT_EQ(document->Duplicate()->GetRootContainerUuid(root), S_OK);
    EXPECT_EQ(root, kUuid);
}

TEST(StorageProperty, RemovingTheLastSetRemovesItFromTheStorage)
{
    const QORRef<QORStorageProperty> property = ContainerProperty();
    const QORStoragePtr storage = NewMemoryStorage();
    property->CreateDocBasicProperties();
    EXPECT_EQ(S_OK, property->Save(storage.get()));
    ASSERT_EQ(StreamsOf(*storage).size(), 3U);

    EXPECT_EQ(S_OK, property->RemovePropertySet("QORPreview"));
    EXPECT_EQ(S_OK, property->RemovePropertySet("QORSummaryInformation"));
    // Saves into the same storage as before, so the two streams of the earlier save must be taken
    // out and not merely left unwritten.
    EXPECT_EQ(property->Save(storage.get()), S_OK);
    EXPECT_EQ(StreamsOf(*storage).size(), 1U);
}

TEST(StorageProperty, AStreamThatCannotBeMadeFailsTheSave)
{
    for (const char* blocked : {kStoragePropertyStreamName, kPropertySetsStreamName, kPreviewStreamName}) {
        const QORRef<QORStorageProperty> property = ContainerProperty();
        // Without these sets a save would write the record alone, and blocking the other two names
        // would prove nothing.
        property->CreateDocBasicProperties();
        const QORStoragePtr storage = NewMemoryStorage();
        // A storage under the same name takes the place that the stream needs, so the stream
        // cannot be created.
        SubStorage(*storage, blocked);
        EXPECT_TRUE(FAILED(property->Save(storage.get()))) << blocked;
    }
}

}  // namespace
