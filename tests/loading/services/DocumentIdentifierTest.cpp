#include "support/RepositoryTest.h"
#include "support/platform/FreshProcess.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"

namespace varnholt::test {
namespace {

using ToolBox = QORPLMDocEnvToolBox;

class DocumentIdentifier : public RepositoryTest {
protected:
    /// The text of a stream's identifier, which must lead back to its component.
    static std::string RoundTrip(const QORComponentId& component, const char* format, const char* role)
    {
        QORRef<QORIDocId> id;
        Require(ToolBox::GetDocIdFromComponentId(component, QORQuvKeyString(format), role, "fea", &id.Out()), "write");
        QORComponentId found;
        EXPECT_EQ(ToolBox::GetComponentIdFromDocId(id.Get(), found), S_OK);
        EXPECT_EQ(found, component);
        QORUnicodeString text;
        EXPECT_EQ(id->GetIdentifier(text), S_OK);
        return text.ToStdString();
    }
};

TEST_F(DocumentIdentifier, LeadsBackToItsComponentAndIsTheSameInEverySession)
{
    const struct {
        const char* format;
        const char* role;
        const char* tail;
        HRESULT isAuthoring;
    } cases[] = {
        {"1", "", "", S_OK},
        {"1", "ZYREXGub", "", S_OK},
        {"1", "EXTENDED", "_Authoring_EXTENDED_008090340", S_FALSE},
        {"2", "A", "_AuthoringVisu_A_001130340", S_FALSE},
    };
    const QORComponentId stored = NewReference("stored");
    const std::string digits = RoundTrip(stored, "1", "");
    ASSERT_EQ(digits.size(), 34u);

    const QORComponentId reopened = Reopen(stored);
    const auto remoteSpace = ProductStructure::InNewSpace("remote", "Dovrin", QORPLMSpaceCategory::Remote);
    const QORComponentId remote = remoteSpace.CreateRepresentation("remote");
    for (const auto& row : cases) {
        EXPECT_EQ(RoundTrip(reopened, row.format, row.role), digits + row.tail);
        const std::string prefixed = RoundTrip(remote, row.format, row.role);
        EXPECT_TRUE(prefixed.starts_with("[VRIM:")) << prefixed;
        EXPECT_EQ(ToolBox::IsAssociatedToAuthoringStreamDescriptor(prefixed), row.isAuthoring) << prefixed;
    }
}

TEST_F(DocumentIdentifier, DigitsThatOnlyLookLikeATailAreNone)
{
    EXPECT_EQ(ToolBox::IsAssociatedToAuthoringStreamDescriptor("1011111111111111111111111000000220"), S_OK);
}

TEST_F(DocumentIdentifier, RefusedInputIsAFailure)
{
    const QORComponentId component = NewReference("component");
    QORRef<QORIDocId> id;
    const auto write = [&](const char* format, const std::string& role, const char* extension) {
        return ToolBox::GetDocIdFromComponentId(component, QORQuvKeyString(format), role, extension, &id.Out());
    };
    EXPECT_EQ(write("0", "", "fea"), E_INVALIDARG);
    EXPECT_EQ(write("1", "", ""), E_INVALIDARG);
    EXPECT_EQ(write("2", std::string(990, 'r'), "fea"), E_INVALIDARG);
    EXPECT_FALSE(id);
}

TEST_F(DocumentIdentifier, HasNoTailAndIsStillReadWithoutMultipleStreams)
{
    EXPECT_IN_A_FRESH_PROCESS({
        setenv("NoPLMMultiRep", "1", 1);
        EXPECT_EQ(RoundTrip(NewReference("component"), "2", "A").size(), 34u);
    });
}

}  // namespace
}  // namespace varnholt::test
