// Holds our compound files against independent readers and a writer of the published format.

#include "support/platform/Storages.h"
#include "support/platform/TemporaryFolder.h"
#include "varnholt/platform/storage/CompoundFileWriter.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace varnholt::test {
namespace {

/// Extracts every element, refusing any defect, after checking that each storage is an ordered red-black tree.
constexpr std::string_view kExtractScript = R"(
import olefile, os, sys
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_UNSURE)
def check(sid, low, high, under_red):
    if sid == olefile.NOSTREAM:
        return 0
    entry = ole.direntries[sid]
    key, red = (len(entry.name), entry.name.upper()), entry.color == 0
    assert low < key < high and not (red and under_red)
    height = check(entry.sid_left, low, key, red)
    assert height == check(entry.sid_right, key, high, red)
    return height + (not red)
def extract(storage, folder):
    os.makedirs(folder)
    check(storage.sid_child, (0, ''), (32, ''), True)
    for entry in storage.kids:
        path = os.path.join(folder, entry.name)
        if entry.entry_type == olefile.STGTY_STORAGE:
            extract(entry, path)
        else:
            open(path, 'wb').write(ole._open(entry.isectStart, entry.size).read())
extract(ole.root, sys.argv[2])
)";

// Keys ending in '/' are storages and carry no content; the other keys are streams. The caller
// picks how many streams share the storage "Many/", which sets how deep its red-black tree grows.
// The large stream fills 31250 sectors of 512 bytes, and these need 245 FAT sectors of 128
// entries, more than the 236 that the header and one DIFAT sector can list.
StorageTree VariedTree(int siblings)
{
    StorageTree tree = {{"A/", ""}, {"A/B/", ""}, {"A/B/deep", "three levels down"}, {"Empty/", ""}, {"Many/", ""}};
    // The sizes lie on and around the 64-byte mini sector, the 512-byte sector and the 4096-byte
    // limit from which a stream leaves the mini stream; size 0 owns no sector.
    for (const unsigned size : {0, 63, 64, 65, 511, 512, 4095, 4096, 4097})
        tree["A/size" + std::to_string(size)] = Noise(size, size + 1);
    // Names alternate between "T0" and "s1", so an order that minds case would differ from the
    // format's, which compares length first and then upper case. Lengths run from 0 to 149, so
    // some of these streams are empty and some span several mini sectors.
    for (int i = 0; i < siblings; ++i)
        tree[(i % 2 ? "Many/s" : "Many/T") + std::to_string(i)] = Noise(i % 150, i + 1);
    // More than 109 + 127 sectors of FAT: the list of them takes two DIFAT sectors.
    tree["large"] = Noise(16'000'000);
    return tree;
}

class OtherPrograms : public testing::Test {
protected:
    // True only for exit status 0. Output and errors land in "output" inside the folder, replaced
    // by each call, so a failed assertion can print them.
    bool Run(const std::string& command) const
    {
        return std::system(("cd '" + m_folder.Path() + "' && " + command + " >output 2>&1").c_str()) == 0;
    }

    // Gives an extracted folder the shape of a StorageTree: a directory gets a trailing '/' and no
    // content, so empty storages are compared too.
    StorageTree TreeOfFolder(std::string_view name) const
    {
        StorageTree tree;
        const std::string root = m_folder.Path(name);
        for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
            // Drops the root and the separator after it: "/t/python/A/B" under "/t/python" becomes
            // "A/B".
            const std::string path = item.path().native().substr(root.size() + 1);
            tree[item.is_directory() ? path + "/" : path] = item.is_directory() ? "" : ReadFile(item.path());
        }
        return tree;
    }

    // Expects the compound file to stand in the folder as "file". Call it once per test, as the
    // script's os.makedirs fails on a folder that exists. A failed ASSERT leaves only this helper,
    // and the calling test goes on.
    void ExpectOthersExtract(const StorageTree& expected) const
    {
        m_folder.WriteFile("extract.py", kExtractScript);
        ASSERT_TRUE(Run("/usr/bin/python3 extract.py file python")) << ReadFile(m_folder.Path("output"));
        EXPECT_TRUE(TreeOfFolder("python") == expected);
        ASSERT_TRUE(Run("7z x -tCompound -oarchiver file")) << ReadFile(m_folder.Path("output"));
        EXPECT_TRUE(TreeOfFolder("archiver") == expected);
    }

    TemporaryFolder m_folder;
    // Built from m_folder, so it must stay declared after it.
    const std::string m_file = m_folder.Path("file");
};

TEST_F(OtherPrograms, ExtractWhatWeWrite)
{
    const StorageTree tree = VariedTree(3000);
    ASSERT_EQ(SaveTree(m_file, tree), S_OK);
    ExpectOthersExtract(tree);
    EXPECT_TRUE(LoadTree(m_file) == tree);
}

TEST_F(OtherPrograms, ExtractWhatWeWriteWithLargeSectors)
{
    const StorageTree tree = {{"none", ""}, {"small", Noise(100)}, {"large", Noise(5'000'000)}};
    StorageElement root;
    for (const auto& [name, content] : tree) {
        const auto stream = std::make_shared<StorageElement>();
        stream->name = QORUnicodeString(name).ToUtf16();
        stream->type = STGTY_STREAM;
        EXPECT_EQ(S_OK, stream->content.Write(0, content.data(), content.size()));
        // Children are keyed by KeyOf, not by the plain name, so the name has to be set before
        // this line.
        root.children[StorageElement::KeyOf(stream->name)] = stream;
    }
    const QORRef<QORILockBytes2> memory = MemoryLockBytes();
    ASSERT_EQ(WriteCompoundFile(root, *memory, cfb::Version::LargeSectors), S_OK);
    // This is the same path as m_file, which the checks below read.
    m_folder.WriteFile("file", ContentOf(*memory));

    // Byte 26 is the low byte of the header's major version: 4 goes with 4096-byte sectors, 3 with
    // 512-byte ones.
    EXPECT_EQ(ReadFile(m_file)[26], 4);
    ExpectOthersExtract(tree);
    EXPECT_TRUE(LoadTree(m_file) == tree);
}

TEST_F(OtherPrograms, WriteWhatWeRead)
{
    const StorageTree tree = VariedTree(300);
    for (const auto& [path, content] : tree)
        path.ends_with('/') ? m_folder.MakeFolder("in/" + path) : m_folder.WriteFile("in/" + path, content);
    // The subshell enters "in" so that '*' expands to names relative to the root storage. The
    // redirection that Run appends is opened before that, so "output" stays out of the archived
    // folder.
    ASSERT_TRUE(Run("(cd in && gsf createole ../file *)")) << ReadFile(m_folder.Path("output"));
    EXPECT_TRUE(LoadTree(m_file) == tree);
}

}  // namespace
}  // namespace varnholt::test
