/*
 * Covers the text side of files: splitting off extensions, turning absolute paths into relative
 * ones and back, and the two searches through configured folders. The path tests are pure string
 * work with Windows, POSIX and network forms mixed, so their files need not exist. The startup
 * search uses real files in a temporary folder and an environment variable, and the search order
 * test goes through the settings repository.
 */
#include "support/platform/TemporaryFolder.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/files/QORFileDocLocAdapter.h"
#include "varnholt/document/files/QORTyxPrivateDocPathServices.h"
#include "varnholt/document/files/SearchOrder.h"
#include "varnholt/platform/settings/QORSettingRepository.h"

#include <gmock/gmock.h>

#include <cstdlib>

using Paths = QORTyxPrivateDocPathServices;

TEST(FileNames, TheExtensionSkipsAVersionNumber)
{
    // A trailing number is skipped when another extension stands before it, so "p.QORPart.12"
    // gives QORPart, but it is the extension itself when nothing else is left, as in "p.12". A dot
    // in a folder name does not count.
    const std::pair<const char*, const char*> cases[] = {
        {"p.QORPart", "QORPart"}, {"p.QORPart.12", "QORPart"}, {"p.12", "12"},     {"p.", ""}, {"p", ""}, {".", ""},
        {"D:\\dir.b\\file", ""},  {"/my.dir/file.1", "1"},     {"a.tar.gz", "gz"},
    };
    for (const auto& [path, extension] : cases)
        EXPECT_EQ(GetFileExtensionName(path), extension) << path;

    int found[4] = {};
    // The name starts with one character of two bytes. Counted in characters, abc starts at 2 with
    // length 3 and 12 at 6 with length 2; counted in bytes the positions would be 3 and 7.
    GetFileNamePosExtAndRem("\xC3\xA9.abc.12", found[0], found[1], found[2], found[3]);
    EXPECT_THAT(found, testing::ElementsAre(2, 3, 6, 2)) << "positions count characters, not bytes";
}

TEST(DocumentPaths, APointedFileMovesWithThePointingOne)
{
    // The first row differs in case for drive and folder and must still find the common D:\a. Rows
    // four and five change between POSIX and Windows, so the result has to take the separators of
    // the moved pointing file.
    const struct {
        const char *pointing, *pointed, *relative, *movedPointing, *movedPointed;
    } cases[] = {
        {"D:\\a\\b\\asm", "d:\\A\\c\\p", "..\\c\\p", "D:\\x\\b\\asm", "D:\\x\\c\\p"},
        {"/a/asm", "/a/parts/p", "parts/p", "/x/y/asm", "/x/y/parts/p"},
        {"/a/asm", "/p", "../p", "/x/asm", "/p"},
        {"/asm", "/p", "p", "D:\\asm", "D:\\p"},
        {"D:\\a\\asm", "D:\\a\\parts\\p", "parts\\p", "/x/asm", "/x/parts/p"},
        {"\\\\srv\\share\\dir\\asm", "\\\\srv\\share\\p", "..\\p", "\\\\new\\s\\d\\asm", "\\\\new\\s\\p"},
    };
    for (const auto& expected : cases) {
        QORUnicodeString relative;
        QORUnicodeString absolute;
        EXPECT_EQ(Paths::GetRelativePath(expected.pointing, expected.pointed, relative), S_OK);
        EXPECT_EQ(relative, expected.relative);
        // Feeds the relative path just computed back in, so the two functions are checked against
        // each other as well as against the table.
        EXPECT_EQ(Paths::GetAbsolutePath(expected.movedPointing, relative, absolute), S_OK);
        EXPECT_EQ(absolute, expected.movedPointed);
    }
}

TEST(DocumentPaths, NoPathLeadsAcrossOrAboveARoot)
{
    QORUnicodeString path;
    // No relative path joins two drives, nor does an absolute path combine with one that is not.
    // Below, "../../p" needs two steps up while /a/asm has one folder above it.
    EXPECT_EQ(Paths::GetRelativePath("D:\\a\\asm", "E:\\a\\p", path), E_FAIL);
    EXPECT_EQ(Paths::GetRelativePath("/a/asm", "p", path), E_FAIL);
    EXPECT_EQ(Paths::GetAbsolutePath("/a/asm", "../../p", path), E_FAIL);
    EXPECT_EQ(Paths::GetAbsolutePath("D:\\asm", "..\\p", path), E_FAIL);
}

TEST(StartupLocator, SeeksTheSameSubFolderOfEachStartupFolder)
{
    const varnholt::test::TemporaryFolder folder;
    const std::string nested = folder.WriteFile("i2/startup/mat/duv.QORfct", "");
    const std::string direct = folder.WriteFile("i2/startup/top.QORfct", "");
    // Lies beside i1/startup, not in it, so a search that strays out of the startup folder would
    // wrongly find this one first.
    folder.WriteFile("i1/top.QORfct", "");
    setenv("QORStartupPath", (folder.Path("i1/startup") + ";" + folder.Path("i2/startup")).c_str(), 1);

    // What follows startup in the stored path is appended to each folder in turn: mat/duv.QORfct
    // is missing under i1/startup and found under i2/startup. An empty expectation stands for
    // E_FAIL with found left empty.
    const std::pair<const char*, std::string> cases[] = {
        {"X:\\a\\startup\\mat\\duv.QORfct", nested}, {"/a/startup/mat/duv.QORfct", nested},
        {"/a/startup/top.QORfct", direct},           {"startup/mat/duv.QORfct", ""},
        {"/a/startup/other/duv.QORfct", ""},
    };
    QORFileDocLocStartup locator;
    for (const auto& [stored, expected] : cases) {
        QORUnicodeString found;
        EXPECT_EQ(locator.GetNewPath(stored, "QORfct", found), expected.empty() ? E_FAIL : S_OK) << stored;
        EXPECT_EQ(found, expected);
    }
}

TEST(SearchOrder, FallsBackOnTheOlderSettingAndWritesBoth)
{
    QORSettingRepository& settings = *QORSettingRepository::GetRepository("SymbolicLinks");
    QORListValQORUnicodeString* read = nullptr;
    EXPECT_EQ(QORGetSearchOrderDirectories(&read), S_FALSE);

    // Fills the older setting alone, so the read has to fall back on it. The empty entry between
    // the two semicolons is dropped.
    settings.WriteSetting("FileLinkPath", QORString("/a;;/b"));
    ASSERT_EQ(QORGetSearchOrderDirectories(&read, true), S_OK);
    EXPECT_THAT(*std::unique_ptr<QORListValQORUnicodeString>(read), testing::ElementsAre("/a", "/b"));

    const QORListValQORUnicodeString folders{"/c", "/d"};
    // A folder name that contains the separator would be read back as two folders, so it is
    // refused before anything is written.
    const QORListValQORUnicodeString ambiguous{"/c;/d"};
    EXPECT_EQ(QORPutSearchOrderDirectories(&ambiguous), E_INVALIDARG);
    EXPECT_EQ(QORPutSearchOrderDirectories(&folders, true), S_OK);
    QORString older;
    QORUnicodeString current;
    settings.ReadSetting("FileLinkPath", older);
    settings.ReadSetting("Paths", current);
    EXPECT_EQ(older, "/c;/d;");
    EXPECT_EQ(current, "/c;/d;");

    // Comes last because the repository stays unavailable from here on.
    QORSettingRepository::SetAvailable("SymbolicLinks", false);
    EXPECT_EQ(QORPutSearchOrderDirectories(&folders), E_FAIL);
}
