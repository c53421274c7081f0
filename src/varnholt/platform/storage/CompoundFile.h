#pragma once

#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/StorageElement.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnholt {

/// Ties a tree of elements to the lock bytes that it is read from and committed to.
class CompoundFile {
public:
    explicit CompoundFile(QORILockBytes& lockBytes);
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;
    ~CompoundFile();

    [[nodiscard]] HRESULT Open(QORStorageMode mode, QORRootOpenMode openMode);
    const std::shared_ptr<StorageElement>& Root() const { return m_root; }
    /// The version of the file read, while lock bytes made by QORCreateFileILockBytes2 are open under it.
    std::optional<FileStamp> GetFileStamp() const;
    /// The name under which that file was opened or last published; null where there is none.
    const std::string* GetFilePath() const;
    [[nodiscard]] HRESULT Commit();
    [[nodiscard]] HRESULT Close(bool abort);

private:
    CompoundFile(QORILockBytes& lockBytes, const QORILockBytes& owner);
    /// Loads what is still in the file, which is about to be written over.
    [[nodiscard]] HRESULT LeaveSource();
    [[nodiscard]] HRESULT WriteAndFlush();

    QORRef<QORILockBytes> m_lockBytes;
    const void* m_content;    ///< What a commit writes over, which other open files may be reading.
    const PosixFile* m_file;  ///< The file that `m_lockBytes` read, if they read one.
    LockBytesOpening m_opening;
    std::shared_ptr<ContentSource> m_source;
    std::shared_ptr<StorageElement> m_root;
    std::vector<std::weak_ptr<StorageElement>> m_streamsInFile;
    bool m_committed = false;
};

}  // namespace varnholt
