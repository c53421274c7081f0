/*
 * Runs the file functions on real files in a folder that each test gets for itself, and checks
 * both the result codes and what is left on disk. Put creates a file and hands back its path,
 * which the tests pass on to the access, copy, search and numbered file calls. The walker test
 * also goes through an environment variable that lists folders.
 */
#include "varnholt/platform/system/Files.h"

#include "support/platform/TemporaryFolder.h"
#include "varnholt/platform/system/QORQuvConcatenationWalker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using varnholt::ReadWholeFile;

class Files : public testing::Test {
protected:
    QORUnicodeString Put(const char* name, const char* content = "") { return folder.WriteFile(name, content); }

    varnholt::test::TemporaryFolder folder;
};

TEST_F(Files, OnlyAnExistingFileIsDenied)
{
    const QORUnicodeString path = Put("f", "kept");
    EXPECT_EQ(_QORFileAccess(path, QORFileAccessMode::Write), S_OK);
    EXPECT_EQ(_QORFileAccess(folder.Path("none"), QORFileAccessMode::Write), varnholt::kFileNotFound);

    // Mode 0444 takes the write permission from the owner too. The copy below must then be refused
    // before it touches the target, which still reads "kept".
    chmod(path.ConvertToChar(), 0444);
    EXPECT_EQ(_QORFileAccess(path, QORFileAccessMode::Write), E_ACCESSDENIED);
    EXPECT_EQ(QORFCopy(Put("other"), path), E_ACCESSDENIED);
    EXPECT_EQ(ReadWholeFile(path), "kept");
}

TEST_F(Files, AZeroCharacterDoesNotCutAPathShort)
{
    // A C call would stop at the zero character and find "f", which exists; the whole name has to
    // count.
    EXPECT_FALSE(varnholt::IsRegularFile(Put("f") + '\0' + ".QORPart"));
}

TEST_F(Files, CopyReplacesTheTargetWithADistinctFile)
{
    const QORUnicodeString source = Put("source", "new");
    // The old content is longer than the new, so a copy that did not truncate would leave a tail
    // behind.
    const QORUnicodeString target = Put("target", "old and longer");
    EXPECT_EQ(QORFCopy(folder.Path("none"), target), varnholt::kFileNotFound);
    EXPECT_EQ(QORFCopy(source, target), S_OK);
    EXPECT_EQ(ReadWholeFile(target), "new");
    // Both files now hold "new", yet they are not identical: the question is whether two paths
    // lead to one file, not whether the contents agree.
    EXPECT_FALSE(QORIdenticaleFile(source, target));
    EXPECT_TRUE(QORIdenticaleFile(source, folder.Path("./source")));
}

TEST_F(Files, NumberedFilesTruncateOrAppendBytesUnchanged)
{
    const QORUnicodeString path = Put("log", "old");
    QORFileNumber file = 0;
    for (const char* mode : {"w", "a"}) {
        ASSERT_EQ(QORFOpen(path, mode, file), S_OK);
        EXPECT_EQ(QORFPuts(file, "line\r\n"), S_OK);
        EXPECT_EQ(QORFClose(file), S_OK);
    }
    EXPECT_EQ(ReadWholeFile(path), "line\r\nline\r\n");
    // The number is stale once closed and is refused.
    EXPECT_EQ(QORFPuts(file, "closed"), E_INVALIDARG);

    // Writes to /dev/full fail for lack of space. The text is still buffered when QORFPuts answers
    // S_OK, so the loss shows only in the result of QORFClose.
    ASSERT_EQ(QORFOpen("/dev/full", "w", file), S_OK);
    EXPECT_EQ(S_OK, QORFPuts(file, "lost"));
    EXPECT_EQ(QORFClose(file), varnholt::kDiskFull);
}

TEST_F(Files, FindPathTakesTheFirstFolderThatHoldsTheFile)
{
    const QORUnicodeString expected = Put("b/sub/f");
    Put("c/f");
    QORUnicodeString found;
    // Folder "a" does not exist and is passed over. "b\sub" is found despite its backslash and
    // wins over "c", which holds an "f" as well.
    EXPECT_EQ(QORFindPath("f", folder.Path("a") + ";" + folder.Path("b\\sub") + ";" + folder.Path("c"), found), S_OK);
    EXPECT_EQ(found, expected);
}

TEST_F(Files, TheWalkerGoesByFolderThenByName)
{
    for (const char* name : {"z/code/b.capa", "z/code/a.capa", "z/code/a.capa~", "y/code/0.capa", "y/code/dir.capa/x"})
        Put(name);
    // The missing folder and the empty entry between the two colons add nothing. "z" comes before
    // "y" because the list says so; only within a folder do names decide.
    setenv("A_PATH", (folder.Path("z") + ":" + folder.Path("missing") + "::" + folder.Path("y")).c_str(), 1);

    std::string names;
    for (const QORQuvFilePath& file : QORQuvConcatenationWalker("A_PATH", "code", "[.]capa$"))
        names += file.GetBaseName().View();
    // "a.capa~" fails the pattern's '$', and "dir.capa" fits it but is a directory.
    EXPECT_EQ(names, "ab0");
}
