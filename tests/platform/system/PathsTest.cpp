/*
 * Checks how paths are split, joined and made absolute, and which names pass as plain file names.
 * Slashes, backslashes, drives and shares are all covered, and the paths need not exist.
 */
#include "varnholt/platform/system/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(Paths, SplitTakesBothSeparatorsAndKeepsRoots)
{
    const struct {
        const char *path, *directory, *last;
    } cases[] = {
        {"/a/b/c.x", "/a/b", "c.x"}, {"D:\\a\\c.x", "D:\\a", "c.x"},
        {"D:\\a/c", "D:\\a", "c"},   {"/a", "/", "a"},
        {"D:\\a", "D:\\", "a"},      {"/", "/", "/"},
        {"D:\\", "D:\\", "D:\\"},    {"a", "", "a"},
        {"a//b/", "a", "b"},         {"", "", ""},
        {"a:b", "", "a:b"},
    };
    for (const auto& expected : cases) {
        QORUnicodeString directory = expected.path;
        QORUnicodeString last;
        // The first argument is also the output for the directory, so the input must be read
        // before it is overwritten. The table shows that a root is its own last part, that doubled
        // and trailing separators vanish, and that a colon alone does not split.
        ASSERT_EQ(QORSplitPath(directory, directory, last), S_OK);
        EXPECT_EQ(directory, expected.directory) << expected.path;
        EXPECT_EQ(last, expected.last) << expected.path;
    }
}

TEST(Paths, JoinAddsOneSeparator)
{
    EXPECT_EQ(varnholt::JoinPath("a", "b"), "a/b");
    EXPECT_EQ(varnholt::JoinPath("D:\\", "b"), "D:\\b");
    // An empty folder still gets the separator, so the result is a path from the root and not a
    // relative one.
    EXPECT_EQ(varnholt::JoinPath("", "b"), "/b");
}

TEST(Paths, RealPathIsLexicalAndAbsolute)
{
    // ".." is resolved in the text alone, as "/no/such" need not exist. It cannot climb above the
    // root, and a relative path starts from the current directory.
    const std::pair<std::string, std::string> cases[] = {
        {"/no/such/../where/./f", "/no/where/f"},
        {"/../..//f/", "/f"},
        {"D:\\a\\..\\b/f", "D:\\b\\f"},
        {"\\\\srv\\share\\.\\f", "\\\\srv\\share\\f"},
        {"x/../f", std::filesystem::current_path() / "f"},
    };
    for (const auto& [path, expected] : cases) {
        QORUnicodeString real;
        EXPECT_EQ(QORGetRealPath(path, real), S_OK);
        EXPECT_EQ(real, expected);
    }
}

TEST(Paths, AFileNameCannotLeaveItsFolder)
{
    for (const char* name : {"", "part one.QORPart", ".hidden"})
        EXPECT_EQ(CheckFileName(name), S_OK) << name;
    // "C:x" is refused for its colon although it has no separator, and a control character is
    // refused as well.
    for (const char* name : {"..", "a/b", "a\\b", "C:x", "a\nb"})
        EXPECT_EQ(CheckFileName(name), E_INVALIDARG) << name;
}
