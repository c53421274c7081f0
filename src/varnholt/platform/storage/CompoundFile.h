#pragma once

#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/StorageElement.h"

#include <memory>
#include <optional>
#include <vector>

namespace varnholt {

/// Ties a tree of elements to the lock bytes that it is read from and committed to.
class CompoundFile {
public:
    explicit CompoundFile(QORILockBytes& lockBytes);
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;
    ~CompoundFile();

    HRESULT Open(QORStorageMode mode, QORRootOpenMode openMode);
    const std::shared_ptr<StorageElement>& Root() const { return m_root; }
    std::optional<FileStamp> GetFileStamp() const { return FileStampOf(*m_lockBytes); }
    HRESULT Commit();
    HRESULT Close(bool abort);

private:
    std::u16string RootName() const;
    /// Loads what is still in the file, which is about to be written over.
    HRESULT LeaveSource();
    HRESULT WriteAndFlush();

    QORRef<QORILockBytes> m_lockBytes;
    const void* m_content;  ///< What a commit writes over, which other open files may be reading.
    LockBytesOpening m_opening;
    std::shared_ptr<ContentSource> m_source;
    std::shared_ptr<StorageElement> m_root;
    std::vector<std::weak_ptr<StorageElement>> m_streamsInFile;
    bool m_committed = false;
};

}  // namespace varnholt
