/*
 * Checks that settings keep their values, types, locks and administrator defaults across a save
 * and a reload, and that a damaged file is dropped whole. The fixture gives the repository a user
 * and an admin folder inside a temporary folder; naming these folders again stands for a restart,
 * after which reads are expected to come from the files. A test that needs a certain file on disk
 * has the fixture write it and restart in one step.
 */
#include "support/platform/TemporaryFolder.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/settings/QORSettingRepository.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/text/QORString.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

class Settings : public testing::Test {
protected:
    void SetUp() override { Restart(); }

    void Restart() { QORSettingRepository::SetFolders(folder.Path("user"), folder.Path("admin")); }

    void PutFile(const std::string& owner, const std::string& content)
    {
        folder.WriteFile(owner + "/Test.settings", content);
        Restart();
    }

    int Integer(const char* name)
    {
        // No test stores -99, so a read that leaves the variable alone cannot pass for a stored
        // value.
        int value = -99;
        repository.ReadSetting(name, value);
        return value;
    }

    varnholt::test::TemporaryFolder folder;
    QORSettingRepository& repository = *QORSettingRepository::GetRepository("Test");
};

TEST_F(Settings, WhatIsSavedSurvivesARestart)
{
    const std::vector<QORUnicodeString> texts = {"D:\\a", "", "two\nlines\t\xC3\xA9"};
    repository.WriteSetting("Count", -3);
    repository.WriteSetting("Name", QORString("plain"));
    EXPECT_EQ(repository.WriteSetting("List", texts), 3);
    EXPECT_EQ(S_OK, repository.Lock("Count"));
    ASSERT_EQ(repository.SaveRepository(), S_OK);
    // Comes after the save, so it may show neither in the file below nor among the three
    // attributes counted after the restart.
    repository.WriteSetting("Unsaved", 1);

    // The entries stand in the order of their names, not of the writes: List was written last but
    // comes before Name. A tab separates the texts of a list, so the empty second text shows as
    // two tabs in a row, and a backslash, line break or tab inside a text is escaped.
    EXPECT_EQ(varnholt::ReadWholeFile(folder.Path("user/Test.settings")),
              "varnholt-settings 1\ninteger\tCount\t-3\ntext\tList\tD:\\\\a\t\ttwo\\nlines\\t\xC3\xA9\n"
              "string\tName\tplain\nlock\tCount\nend\n");
    Restart();
    std::vector<QORUnicodeString> read;
    EXPECT_EQ(repository.ReadSetting("List", read), 3);
    EXPECT_EQ(read, texts);
    EXPECT_EQ(Integer("Count"), -3);
    EXPECT_TRUE(repository.IsLocked("Count"));
    EXPECT_EQ(repository.GetAttributes().size(), 3u);
}

TEST_F(Settings, ASaveReplacesTheWholeFileAndLeavesNothingBeside)
{
    repository.WriteSetting("Count", 1);
    ASSERT_EQ(repository.SaveRepository(), S_OK);
    std::ifstream reader(folder.Path("user/Test.settings"));  // opened on the old file, which must stay whole

    repository.WriteSetting("Count", 22);
    ASSERT_EQ(repository.SaveRepository(), S_OK);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "varnholt-settings 1\ninteger\tCount\t1\nend\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("user")), {}), 1);
    Restart();
    EXPECT_EQ(Integer("Count"), 22);
}

TEST_F(Settings, TheTwoTextTypesAreDistinct)
{
    repository.WriteSetting("Name", QORString("plain"));
    QORUnicodeString text = "untouched";
    EXPECT_LT(repository.ReadSetting("Name", text), 0);
    EXPECT_EQ(text, "untouched");
}

TEST_F(Settings, RollbackReturnsToTheLastCommit)
{
    repository.WriteSetting("Count", 1);
    repository.Commit();
    repository.WriteSetting("Count", 2);
    repository.Rollback();
    EXPECT_EQ(Integer("Count"), 1);
}

TEST_F(Settings, TheAdministratorGivesDefaultsAndLocks)
{
    PutFile("user", "varnholt-settings 1\ninteger\tFixed\t1\ninteger\tFree\t2\nend\n");
    PutFile("admin", "varnholt-settings 1\ninteger\tFixed\t10\ninteger\tFree\t20\nlock\tFixed\nend\n");
    EXPECT_EQ(repository.WriteSetting("Fixed", 5), 0);
    EXPECT_EQ(repository.Unlock("Fixed"), E_ACCESSDENIED);
    EXPECT_EQ(Integer("Fixed"), 10);
    // Without a lock the user's 2 wins over the administrator's 20, until the reset drops it.
    EXPECT_EQ(Integer("Free"), 2);
    repository.ResetToAdminValue("Free");
    EXPECT_EQ(Integer("Free"), 20);
}

TEST_F(Settings, ADamagedFileReadsAsEmptyAndIsLogged)
{
    // Each ending spoils the file in one way: no end line, a number that is none, an unknown
    // escape, a name given twice, text after the end. The line for A is well formed, so an empty
    // repository shows that one bad line costs the whole file.
    for (const char* rest : {"", "integer\tB\tx\nend\n", "text\tB\t\\q\nend\n", "integer\tA\t2\nend\n", "end\nmore"}) {
        int lines = 0;
        const varnholt::LogListener listener([&](const varnholt::LogRecord&) { ++lines; });
        PutFile("user", std::string("varnholt-settings 1\ninteger\tA\t1\n") + rest);
        EXPECT_TRUE(repository.GetAttributes().empty()) << rest;
        EXPECT_EQ(lines, 1) << rest;
    }
}

TEST_F(Settings, LiveUnderTheConfigurationFolderByDefault)
{
    setenv("XDG_CONFIG_HOME", (folder.Path("config")).c_str(), 1);
    QORSettingRepository::SetFolders({});
    ASSERT_EQ(repository.SaveRepository(), S_OK);
    EXPECT_TRUE(varnholt::IsRegularFile(folder.Path("config/varnholt/Test.settings")));
    EXPECT_EQ(QORSettingRepository::GetRepository("../Test"), nullptr);
}
