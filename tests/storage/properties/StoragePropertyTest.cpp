#include "support/StoredFiles.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace std::string_literals;
using namespace varnholt;
using namespace varnholt::test;

namespace {

const QORUuid kUuid(QORUuid::Octets{'u'});
const std::string kUuidBytes = "u" + std::string(15, '\0');
const std::string kHeader = "QORMNKORVELLIN-TRAMUSE\1";
const std::string kBegin = "\1\x12\0\0\0QORStorageProperty"s;
const std::string kTexts = "\3\x10\0\0\0QORUnicodeString\1\0\0\0T"s + "\3\x10\0\0\0QORUnicodeString\1\0\0\0U"s;
const std::string kEnd = "\xFF";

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

TEST(StorageProperty, ReadsEveryVersionOfTheRecord)
{
    struct Case {
        std::string body;
        QORStorageType type;
        QORUuid objectUuid;
        bool hasRootUuid;
    };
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
    const std::string older = kBegin + Int(1) + Int(2) + kTexts + Array(kUuidBytes);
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
    EXPECT_EQ(property->Save(storage.get()), S_OK);
    EXPECT_EQ(StreamsOf(*storage).size(), 1U);
}

TEST(StorageProperty, AStreamThatCannotBeMadeFailsTheSave)
{
    for (const char* blocked : {kStoragePropertyStreamName, kPropertySetsStreamName, kPreviewStreamName}) {
        const QORRef<QORStorageProperty> property = ContainerProperty();
        property->CreateDocBasicProperties();
        const QORStoragePtr storage = NewMemoryStorage();
        SubStorage(*storage, blocked);
        EXPECT_TRUE(FAILED(property->Save(storage.get()))) << blocked;
    }
}

}  // namespace
