#include "support/SessionTest.h"
#include "varnholt/base/extensions/QORFactoryToken.h"

using namespace varnholt::test;
using testing::ElementsAre;

namespace {

std::vector<std::string> FactoriesOf(const char* objectName)
{
    std::vector<std::string> names;
    const std::unique_ptr<QORListPtrQORFactoryToken> tokens(QORFactoryToken::GetTokensFromObject(objectName));
    for (const QORFactoryToken* token : *tokens)
        names.push_back(token->GetFactory().ToStdString());
    return names;
}

TEST(FactoryDeclarations, AreReadUpToTheFirstMalformedLine)
{
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"# comment\n\n  Bolt \t Maker  ignored\nNut Other\n", {"Maker"}},
        {"Bolt A\nBolt B\nBolt A\n", {"B", "A"}},
        {"Bolt A\r\n", {"A\r"}},
        {"Bolt A\nBolt B", {"A"}},
        {"Bolt A\nBolt\nBolt B\n", {"A"}},
    };
    for (const auto& [declarations, factories] : cases) {
        varnholt::DeclareFactoryTokens(declarations);
        EXPECT_EQ(FactoriesOf("Bolt"), factories) << declarations;
        QORFactoryToken::RemoveAll();
        EXPECT_EQ(QORFactoryToken::GetHead(), nullptr);
    }
}

using FactoryTokens = SessionTest;

TEST_F(FactoryTokens, ComeFromEveryFolderAndAreReadAgainInTheNextSession)
{
    m_folder.WriteFile("first/a.fact", "Bolt Forge\n");
    m_folder.WriteFile("first/a.fact.old", "Bolt Stale\n");
    m_folder.WriteFile("second/b.fact", "Bolt Lathe\n");
    setenv("QORDictionaryPath", (m_folder.Path("first") + ":" + m_folder.Path("second")).c_str(), 1);
    EXPECT_THAT(FactoriesOf("Bolt"), ElementsAre("Forge", "Lathe"));

    m_folder.WriteFile("second/b.fact", "Bolt Mill\n");
    EXPECT_THAT(FactoriesOf("Bolt"), ElementsAre("Forge", "Lathe"));
    RestartSession();
    EXPECT_THAT(FactoriesOf("Bolt"), ElementsAre("Forge", "Mill"));
}

}  // namespace
