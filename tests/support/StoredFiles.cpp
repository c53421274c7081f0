/*
 * Builds and reads compound storages in memory or on disk, one stream or record at a time. The
 * helpers report through GoogleTest checks instead of exceptions, so after a failed step the
 * caller still runs on, perhaps with a null storage or an empty map.
 */
#include "support/StoredFiles.h"

#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

#include <gtest/gtest.h>

namespace varnholt::test {

QORStoragePtr NewMemoryStorage()
{
    QORStoragePtr root;
    EXPECT_EQ(QORStorage::OpenRootStg(MemoryLockBytes().Get(), STGM_READWRITE, root), S_OK);
    return root;
}

QORStoragePtr SubStorage(QORStorage& parent, const std::string& name)
{
    QORStoragePtr storage;
    EXPECT_EQ(parent.OpenStorage(name, STGM_READWRITE, storage), S_OK);
    return storage;
}

void PutStream(QORStorage& storage, const std::string& name, const std::string& bytes)
{
    // A tree with a single entry writes just this stream. The assertion leaves only this function,
    // not the test that called it.
    ASSERT_EQ(WriteTree(storage, {{name, bytes}}), S_OK);
}

void PutRecord(QORStorage& storage, QORStorageType type, const std::string& objectType, const std::string& userId,
               const QORUuid& objectUuid)
{
    const auto property = QORMakeRef<QORStorageProperty>();
    property->SetStorageType(type);
    property->SetObjectType(objectType);
    property->SetObjectUserId(userId);
    property->SetObjectUuid(objectUuid);
    if (type == QORStorageType::Document) {  // which alone keeps one
        EXPECT_EQ(S_OK, property->SetRootContainerUuid(QORUuid()));
    }
    QORStreamPtr stream;
    ASSERT_EQ(storage.OpenStream(kStoragePropertyStreamName, STGM_READWRITE, stream), S_OK);
    ASSERT_EQ(property->SaveInStream(stream.get()), S_OK);
}

void EditFile(const std::string& path, const std::function<void(QORStorage&)>& edit)
{
    QORStoragePtr root;
    // When the file does not open, neither the edit nor the commit runs.
    ASSERT_EQ(QORStorage::OpenRootStg(path, STGM_READWRITE, root), S_OK);
    edit(*root);
    // Reached once the edit has returned; an edit that throws skips the commit.
    ASSERT_EQ(root->Commit(), S_OK);
}

Streams StreamsOf(QORStorage& storage)
{
    Streams streams;
    EXPECT_EQ(ReadTree(storage, streams), S_OK);
    // Paths that end in '/' stand for storages: "ZYREX1/" is dropped, while "ZYREX1/Data" stays.
    std::erase_if(streams, [](const auto& element) { return element.first.ends_with('/'); });
    return streams;
}

Streams StreamsOfFile(const std::string& path)
{
    QORStoragePtr root;
    EXPECT_EQ(QORStorage::OpenRootStg(path, STGM_READ, root), S_OK);
    // A file that does not open has already failed the expectation, and gives an empty map.
    return root ? StreamsOf(*root) : Streams();
}

}  // namespace varnholt::test
