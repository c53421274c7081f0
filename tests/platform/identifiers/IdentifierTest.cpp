/*
 * Checks the stored form of identifiers, the inheritance of types, and activation switches.
 * Identity and Simple build identifiers from repeated octets, and StoredForm writes the expected
 * block by hand, so that writing and reading are each compared with something independent of the
 * other. Paths of several elements are written and read back through an actor that changes them on
 * the way.
 */
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/identifiers/QORPLMID_STREAM.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"

#include <gmock/gmock.h>

namespace {

// Fills the whole identity with one octet, which makes it easy to recognise in a stored block.
QORPLMID_Any Identity(std::uint8_t fill)
{
    QORPLMID_Any::Octets octets;
    octets.fill(fill);
    return QORPLMID_Any(octets);
}

QORPLMID_Simple Simple(std::uint8_t physical, const QORUnicodeString& type = "T")
{
    QORPLMID_Simple simple;
    // A failure leaves it null, as a test of the limits wants.
    static_cast<void>(QORPLMID_Simple_Builder::GeneratePLMID("R", {QORPLMRepositoryLocation::kBinaryFormat, {7, 8}},
                                                             type, Identity(physical), Identity(0x22), Identity(0x33),
                                                             simple));
    return simple;
}

// Builds what Simple(0x11) is stored as after the given header: ten octets for repository,
// location and type, then three identities of 16. With a header of one octet that makes 59.
QORBinary StoredForm(QORBinary header)
{
    // The letters are turned into int because a braced list in a range-for needs elements of one
    // type.
    for (const std::uint8_t octet : {1, 0, 1, int{'R'}, 0, 2, 7, 8, 1, int{'T'}})
        header.Append(octet);
    for (const std::uint8_t fill : {0x11, 0x22, 0x33})
        header.Items().insert(header.Items().end(), 16, fill);
    return header;
}

TEST(Identifier, IsStoredAsWorkedOutByHand)
{
    QORBinary block;
    ASSERT_EQ(QORPLMID_STREAM_BINARY::Stream(Simple(0x11), block), S_OK);
    EXPECT_EQ(block, StoredForm({104}));
    ASSERT_EQ(QORPLMID_STREAM::StreamBinary(Simple(0x11), block), S_OK);
    EXPECT_EQ(block, StoredForm({105, 17}));

    QORPLMID read;
    ASSERT_EQ(QORPLMID_STREAM_BINARY::Unstream(block, read), S_OK);
    EXPECT_EQ(read, Simple(0x11));
    EXPECT_EQ(read.GetLastElement().GetMajorId(), Identity(0x33));
    EXPECT_THAT(read.GetLastElement().GetRepositoryLocation().octets, testing::ElementsAre(7, 8));
    // An empty block is valid and reads as the null identifier.
    EXPECT_EQ(QORPLMID_STREAM_BINARY::Unstream({}, read), S_OK);
    EXPECT_TRUE(read.IsNull());
}

TEST(Identifier, RefusesABlockThatIsCutOrTooLong)
{
    QORBinary block = StoredForm({104});
    QORPLMID read;
    // Starts at 1 because an empty block is no error. Each shorter piece, from 1 to 58 octets, is
    // refused.
    for (std::size_t size = 1; size < block.size(); ++size)
        EXPECT_EQ(QORPLMID_STREAM_BINARY::Unstream({block.data(), size}, read), E_FAIL) << size;
    block.Append(0);
    EXPECT_EQ(QORPLMID_STREAM_BINARY::Unstream(block, read), E_FAIL);
    EXPECT_EQ(QORPLMID_STREAM_BINARY::Unstream(StoredForm({105, 18}), read), E_FAIL);
    EXPECT_TRUE(read.IsNull());
}

TEST(Identifier, NeverOutgrowsTheRoomThatALinkNameHasForIt)
{
    QORBinary block;
    EXPECT_EQ(S_OK, QORPLMID_STREAM::StreamBinary(Simple(1, std::string(195, 't')), block));
    // With a type of one letter the block has 2 + 10 + 48 = 60 octets; 194 more letters make 254.
    // One letter beyond that, and no identifier is generated at all.
    EXPECT_EQ(block.size(), QORPLMID_STREAM_BINARY::kLargestSimpleSize);
    EXPECT_TRUE(Simple(1, std::string(196, 't')).IsNull());
}

TEST(Identifier, LetsAnActorChangeEachElementOfAPath)
{
    struct Actor : QORPLMIDCompatibilityActor {
        HRESULT Adapt(QORUnicodeString& repository, QORPLMTypeH& type, const QORPLMID_Any& physical) override
        {
            repository = "Other";
            // The answer depends on the physical identity, which shows that the actor is called
            // with each element's own.
            type = physical == Identity(1) ? "First" : "Second";
            return S_OK;
        }
    } actor;

    QORPLMID path;
    ASSERT_EQ(path.DefineComplex({Simple(1), Simple(2)}), S_OK);
    QORBinary block;
    EXPECT_EQ(S_OK, QORPLMID_STREAM_BINARY::Stream(path, block));
    QORPLMID read;
    ASSERT_EQ(QORPLMID_STREAM::UnstreamBinary(block, read, &actor), S_OK);
    // Elements count from 1, and the type of the whole path is that of its last element.
    EXPECT_EQ(read.GetElementAt(1).GetType(), QORPLMTypeH("First"));
    EXPECT_EQ(read.GetType(), QORPLMTypeH("Second"));
    // IsEqual disregards the repository and type that the actor changed, while the comparison
    // operators do not.
    EXPECT_TRUE(read.IsEqual(path));
    EXPECT_NE(read, path);
    EXPECT_EQ(read.Compare(path), -path.Compare(read));
}

TEST(Types, InheritFromTheirParent)
{
    ASSERT_EQ(varnholt::DefinePLMType({.name = "Pipe", .parent = PLMType_CorePort, .modeler = "Piping"}), S_OK);
    ASSERT_EQ(varnholt::DefinePLMType({.name = "OurPipe", .parent = "Pipe", .customized = true}), S_OK);
    // The name is taken, and it cannot be defined again under another parent.
    EXPECT_EQ(varnholt::DefinePLMType({.name = "Pipe", .parent = PLMType_CoreInstance}), E_INVALIDARG);
    EXPECT_EQ(varnholt::DefinePLMType({.name = "Orphan", .parent = "Nothing"}), E_INVALIDARG);

    QORUnicodeString modeler;
    QORPLMTypeH base;
    EXPECT_EQ(S_OK, QORPLMTypeDescriptor::GetModelerName("OurPipe", modeler));
    // For a customized type this gives the type it was derived from.
    EXPECT_EQ(S_OK, QORPLMTypeDescriptor::GetBrevType("OurPipe", base));
    EXPECT_EQ(modeler, "Piping");
    EXPECT_EQ(base.GetName(), "Pipe");
    EXPECT_EQ(QORPLMTypeDescriptor::IsKindOf("OurPipe", PLMType_CorePort), S_OK);
    // S_FALSE also counts as success for SUCCEEDED, so callers have to compare with S_OK.
    EXPECT_EQ(QORPLMTypeDescriptor::IsKindOf("Pipe", "OurPipe"), S_FALSE);
    EXPECT_EQ(QORPLMTypeProtectedDescriptor::IsMatchingCoreBehavior("OurPipe", 0xC0), S_OK);
    EXPECT_EQ(QORPLMTypeProtectedDescriptor::IsMatchingCoreBehavior("OurPipe", 56), S_FALSE);
}

TEST(Switches, TakeAnOverrideBeforeOrAfterTheirRegistration)
{
    using Toolbox = QORPLMIdentificationAccessToolbox;
    Toolbox::OverrideActivation("Early", false);
    Toolbox::OverrideActivation("Fixed", false);
    Toolbox::InitOther(4, 9);
    // The override made before registration wins over the default of true.
    EXPECT_FALSE(Toolbox::AddActivationStatus(0, true, "Early", 9));
    EXPECT_FALSE(Toolbox::AddActivationStatus(1, false, "Late", 9));
    // The last argument shuts out overrides, so the default holds despite the one made above.
    EXPECT_TRUE(Toolbox::AddActivationStatus(2, true, "Fixed", 9, false));

    Toolbox::OverrideActivation("Late", true);
    EXPECT_TRUE(Toolbox::_IsActivated(1, 9));
    // Nothing was registered under this number, which reads as not activated.
    EXPECT_FALSE(Toolbox::_IsActivated(3, 9));
}

}  // namespace
