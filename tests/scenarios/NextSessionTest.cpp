// An application ends its session and starts another in the same process: what the first made, found or kept does
// not change what the second sees or does.

#include "support/ForeignDeclarations.h"
#include "support/StreamsTest.h"
#include "support/platform/ScopedSwitches.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace varnholt::test {
namespace {

class NextSession : public StreamsTest {
protected:
    NextSession()
    {
        m_folder.WriteFile("install/code/NonZYREXStreamDescriptor/Office.ExtDefinition",
                           "Extensions[sheet;SHEET] RegisteredAs[sheet] Inherits[NonZYREXDocument]\n");
    }

    /// The late types that a representation gives to a declared foreign file and to an undeclared one.
    std::vector<std::string> TypesOfForeignStreams()
    {
        const Access access = Described({{Key::Authoring(), "QORPart"}});
        std::vector<std::string> types;
        for (const char* name : {"plan.sheet", "notes.memo"}) {
            const char* extension = std::strrchr(name, '.') + 1;
            Require(Add(access, {Authoring("EXTENDED", name), extension}), "PrivAddStreamDescriptor");
            types.push_back(access.GetSDByKey(Authoring("EXTENDED", name))->GetLateType().ToStdString());
        }
        return types;
    }

    // The next session of the process reads its declarations, exporters and rules from the installation again.
    const ScopedVariable m_installPath{"QORInstallPath", m_folder.Path("install").c_str()};
};

TEST_F(NextSession, TypesForeignFilesAsTheFirstDid)
{
    const std::vector<std::string> first = TypesOfForeignStreams();
    EXPECT_EQ(first, (std::vector<std::string>{"NonZYREXDocument", "QORNonZYREXDocument"}));
    const std::vector<std::string> declared = ForeignDeclarations();
    EXPECT_THAT(declared, testing::IsSupersetOf({"sheet:sheet:NonZYREXDocument:Office:1",
                                                 "memo:memo:QORNonZYREXDocument:RuntimeDeclaration:1"}));

    // The declarations made the types of both files; the next session declares them again as the first did.
    RestartSession();
    EXPECT_EQ(TypesOfForeignStreams(), first);
    EXPECT_EQ(ForeignDeclarations(), declared);
}

}  // namespace
}  // namespace varnholt::test
