/*
 * Writes and reads compound files as maps from path to content, and makes the lock bytes and the
 * data that storage tests need. SaveTree opens a root on lock bytes, fills it through WriteTree,
 * commits and closes it; LoadTree opens a root and walks it through ReadTree. The HRESULT
 * functions stop at the first failure, while those that return a value report failures to the
 * running test.
 */
#include "support/platform/Storages.h"

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace varnholt::test {
namespace {

// Goes down one storage for each slash. "A/B" opens storage A and then writes stream B in it; "A/"
// opens A and ends with an empty path, so its content is ignored.
HRESULT WriteElement(QORStorage& storage, std::string_view path, const std::string& content)
{
    if (path.empty())
        return S_OK;
    if (const std::size_t slash = path.find('/'); slash != path.npos) {
        QORStoragePtr child;
        QOR_RETURN_IF_FAILED(storage.OpenStorage(path.substr(0, slash), STGM_READWRITE, child));
        return WriteElement(*child, path.substr(slash + 1), content);
    }
    QORStreamPtr stream;
    QOR_RETURN_IF_FAILED(storage.OpenStream(path, STGM_READWRITE, stream));
    return stream->Write(content.data(), content.size());
}

}  // namespace

HRESULT WriteTree(QORStorage& storage, const StorageTree& tree)
{
    for (const auto& [path, content] : tree)
        QOR_RETURN_IF_FAILED(WriteElement(storage, path, content));
    return S_OK;
}

HRESULT ReadTree(QORStorage& storage, StorageTree& tree, const std::string& prefix)
{
    STATSTG status;
    // Only the first call passes true, which starts the enumeration; the later ones go on from
    // there.
    for (bool first = true; storage.EnumElements(&status, first) == S_OK; first = false) {
        const std::string name = status.TakeName().ToStdString();
        if (status.type == STGTY_STORAGE) {
            QORStoragePtr child;
            QOR_RETURN_IF_FAILED(storage.OpenStorage(name, STGM_READ, child));
            // Makes the entry even if nothing is in the storage, so that an empty one shows in the
            // tree too.
            tree[prefix + name + "/"];
            QOR_RETURN_IF_FAILED(ReadTree(*child, tree, prefix + name + "/"));
            continue;
        }
        QORStreamPtr stream;
        std::vector<std::uint8_t> bytes;
        QOR_RETURN_IF_FAILED(storage.OpenStream(name, STGM_READ, stream));
        QOR_RETURN_IF_FAILED(stream->ReadToEnd(bytes));
        EXPECT_EQ(bytes.size(), status.cbSize);
        tree[prefix + name] = AsChars(bytes);
    }
    return S_OK;
}

HRESULT SaveTree(QORILockBytes& lockBytes, const StorageTree& tree)
{
    QORStoragePtr root;
    QOR_RETURN_IF_FAILED(QORStorage::OpenRootStg(&lockBytes, STGM_READWRITE, root, QORSTGM_FULLSAVE));
    QOR_RETURN_IF_FAILED(WriteTree(*root, tree));
    QOR_RETURN_IF_FAILED(root->Commit());
    // The pointer gives the root up before Close, so that its destructor has nothing left to do
    // and the result of Close reaches the caller.
    return root.release()->Close();
}

HRESULT SaveTree(const std::string& path, const StorageTree& tree)
{
    QORRef<QORILockBytes2> file;
    QOR_RETURN_IF_FAILED(QORCreateFileILockBytes2(path, file));
    return SaveTree(*file, tree);
}

StorageTree LoadTree(const std::string& path)
{
    QORStoragePtr root;
    StorageTree tree;
    EXPECT_EQ(QORStorage::OpenRootStg(path, STGM_READ, root), S_OK) << path;
    // Without a root there is nothing to read, and S_OK keeps the failure above from being
    // reported twice.
    EXPECT_EQ(root ? ReadTree(*root, tree) : S_OK, S_OK) << path;
    return tree;
}

QORRef<QORILockBytes2> MemoryLockBytes(std::string_view content)
{
    QORRef<QORILockBytes2> lockBytes;
    EXPECT_EQ(QORCreateMemILockBytes(lockBytes, AsOctets(content)), S_OK);
    return lockBytes;
}

std::string ContentOf(QORILockBytes2& lockBytes)
{
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t size = 0;
    EXPECT_EQ(QORILockBytes2Services::ToMemory(lockBytes, buffer, size), S_OK);
    return std::string(AsChars({buffer.get(), size}));
}

std::string Noise(std::size_t size, unsigned seed)
{
    std::minstd_rand random(seed);
    std::string bytes(size, '\0');
    // Takes bits 8 to 15 of each random number as the byte. The same seed gives the same bytes
    // again.
    for (char& byte : bytes)
        byte = static_cast<char>(random() >> 8);
    return bytes;
}

}  // namespace varnholt::test
