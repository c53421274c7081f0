#include "support/StoredBytes.h"
#include "support/StreamsTest.h"
#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorSerializer.h"
#include "varnholt/streams/representations/QORTyxRepRefSerializer.h"

using namespace varnholt::test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

namespace stored = varnholt::test::stored;

class RepRefRecord : public StreamsTest {
protected:
    const Stream m_part{Key::Authoring(), "QORPart"};
    const Stream m_visu{Key::AuthoringVisu(), "vmz"};

    static QORBinary Bytes(const std::string& bytes)
    {
        return QORBinary(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }

    /// The record of one stream descriptor, whose form is the descriptor's own.
    static std::string RecordOf(const SD& sd)
    {
        QORStreamDefinition stream;
        Require(QORTyxStreamDescriptorSerializer::Serialize(sd, stream), "Serialize");
        const auto bytes = stream.GetMemoryBytes();
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }

    /// Version 2, worked out by hand around the records of the descriptors.
    static std::string Record(const char* mode, const std::vector<const SD*>& sds)
    {
        std::string record = "\x01" + stored::U16(2) + stored::Counted(mode) + stored::U32(sds.size());
        for (const SD* sd : sds)
            record += RecordOf(*sd);
        return record;
    }

    static QORTyxStreamDescriptorsMediator& MediatorOf(const Access& access) { return *access.GetMediator(); }

    static HRESULT Read(const Access& access, const std::string& record, QORUnicodeString& mode)
    {
        return MediatorOf(access).UnserializeRepRef(Bytes(record), mode);
    }

    static std::string Written(const Access& access)
    {
        QORBinary record;
        Require(MediatorOf(access).SerializeRepRef(record), "SerializeRepRef");
        return {record.begin(), record.end()};
    }
};

TEST_F(RepRefRecord, HoldsTheModeAndTheRecordOfEachStreamInTheirOrder)
{
    const Access access = Described({m_part, m_visu});
    const std::vector<const SD*> sds{access.GetSDByKey(Key::Authoring()), access.GetSDByKey(Key::AuthoringVisu())};
    EXPECT_EQ(Written(access), Record("PLM_Mode", sds));

    const Access empty = Described({});
    EXPECT_EQ(Written(empty), "\x01" + stored::U16(2) + stored::Counted("PLM_Mode") + stored::U32(0));
    QORUnicodeString mode;
    ASSERT_EQ(Read(empty, Written(empty), mode), S_OK);
    EXPECT_EQ(mode, "PLM_Mode");
    EXPECT_EQ(MediatorOf(empty).ApplyRepRef(true), S_OK);
    EXPECT_EQ(MediatorOf(empty).ApplyRepRef(true), E_FAIL) << "a record is applied once";
}

TEST_F(RepRefRecord, ARepresentationWithoutModeOrMainStreamIsWrittenInPLMMode)
{
    const Access access(Keep(Product().CreateRepresentation("bare")));
    ASSERT_EQ(access.CreateMediator(), S_OK);
    ASSERT_EQ(Add(access, m_visu), S_OK);
    QORUnicodeString mode;
    ASSERT_TRUE(FAILED(access.GetCurrentLoadingMode(mode)));
    EXPECT_EQ(Written(access), Record("PLM_Mode", {access.GetSDByKey(Key::AuthoringVisu())}));
}

TEST_F(RepRefRecord, TheFirstVersionIsReadToItsTrailer)
{
    const std::string record = "\x01" + stored::U16(1) + stored::Counted("QORTyxRepRefSerializer") + stored::Counted("")
                               + stored::Counted("AuthoringVisu_Mode") + stored::U32(0) + stored::U32(0xDEADBEEF)
                               + "next";
    QORStreamDefinition stream(record.data(), record.size());
    QORTyxRepRefSerializer serializer;
    QORUnicodeString mode;
    ASSERT_EQ(serializer.Deserialize(stream, mode), S_OK);
    EXPECT_TRUE(serializer.IsDeserialized());
    EXPECT_EQ(mode, "AuthoringVisu_Mode");
    EXPECT_EQ(stream.GetBytesLeft(), 4U);
}

TEST_F(RepRefRecord, ADamagedRecordIsRefusedAndLeavesNothingToApply)
{
    const Access source = Described({m_part, m_visu});
    const std::string good = Written(source);
    const Access access = Described({m_part, m_visu});

    struct Case {
        const char* what;
        std::string record;
        HRESULT expected;
    };
    std::vector<Case> cases{
        {"version 3", "\x01" + stored::U16(3) + good.substr(3), E_INVALIDARG},
        {"another tag", "\x01" + stored::U16(1) + stored::Counted("Other") + good.substr(3), E_INVALIDARG},
        {"a count beyond the bytes", good.substr(0, 15) + stored::U32(1000) + good.substr(19), E_FAIL},
    };
    for (std::size_t length = 0; length < good.size(); ++length)
        cases.push_back({"cut", good.substr(0, length), E_FAIL});

    for (const Case& one : cases) {
        SCOPED_TRACE(testing::Message() << one.what << " at " << one.record.size());
        QORUnicodeString mode = "unchanged";
        EXPECT_EQ(Read(access, one.record, mode), one.expected);
        EXPECT_EQ(mode, "unchanged");
        EXPECT_THAT(QORTyxRepRefSerializer::GetPendingRepRefs(), IsEmpty());
        EXPECT_EQ(MediatorOf(access).ApplyRepRef(true), E_FAIL);
    }
    EXPECT_EQ(Written(access), good) << "nothing that was half read stays";
}

TEST_F(RepRefRecord, EachReadStartsAfresh)
{
    const Access source = Described({m_part, {Key::AuthoringVisu(), "vmz", kStamp + 1}});
    const std::string record = Written(source);
    const Access access = Described({m_part, m_visu});
    QORUnicodeString mode;

    ASSERT_EQ(Read(access, record, mode), S_OK);
    EXPECT_EQ(Read(access, record.substr(0, record.size() - 1), mode), E_FAIL);
    EXPECT_EQ(MediatorOf(access).ApplyRepRef(true), E_FAIL) << "the failed read dropped the first record";

    ASSERT_EQ(Read(access, record, mode), S_OK);
    ASSERT_EQ(MediatorOf(access).ApplyRepRef(true), S_OK);
    ASSERT_EQ(Read(access, record, mode), S_OK);
    EXPECT_EQ(MediatorOf(access).ApplyRepRef(true), S_OK) << "a record read after another was applied";
    EXPECT_EQ(Written(access), record);
}

TEST_F(RepRefRecord, AnEntryThatFitsNoStreamFailsAndTheOthersAreApplied)
{
    const Stream extended{Authoring("EXTENDED", "a.txt"), "QORNonZYREXDocument"};
    const Access source = Described({m_part, extended, {Key::AuthoringVisu(), "vmz", kStamp + 1}});
    const Access access = Described({m_part, m_visu});
    QORUnicodeString mode;
    ASSERT_EQ(Read(access, Written(source), mode), S_OK);
    EXPECT_THAT(QORTyxRepRefSerializer::GetPendingRepRefs(), ElementsAre(access.GetMediator()));

    EXPECT_EQ(MediatorOf(access).ApplyRepRef(true), E_FAIL);
    EXPECT_EQ(access.GetSDByKey(Key::AuthoringVisu())->GetModificationStatus(),
              source.GetSDByKey(Key::AuthoringVisu())->GetModificationStatus());
}

}  // namespace
