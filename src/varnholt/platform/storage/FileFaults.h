#pragma once

#include "varnholt/platform/object/Result.h"

#include <functional>
#include <string>

namespace varnholt {

/// The steps at which work on a file can fail. A commit is its writes, then `Sync`, `Rename` and `SyncFolder`.
enum class FileOperation { OpenForReading, OpenForWriting, Read, Write, Sync, Rename, SyncFolder };

/// While it lives, every step on a file of the storage layer, the vault or the cache first asks its function, and
/// fails with the answer when that is a failure. It lets tests meet a full disk or a locked file.
class FileFaults {
public:
    using Function = std::function<HRESULT(FileOperation operation, const std::string& path)>;

    explicit FileFaults(Function function);
    /// Makes every step of one kind fail.
    FileFaults(FileOperation failing, HRESULT result);
    FileFaults(const FileFaults&) = delete;
    FileFaults& operator=(const FileFaults&) = delete;
    ~FileFaults();

    [[nodiscard]] static HRESULT Check(FileOperation operation, const std::string& path);

private:
    Function m_function;
    const FileFaults* m_previous;
};

}  // namespace varnholt
