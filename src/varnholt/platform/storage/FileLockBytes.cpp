#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/LockBytesBase.h"
#include "varnholt/platform/storage/PosixFile.h"
#include "varnholt/platform/storage/QORILockBytes2Adapter.h"
#include "varnholt/platform/storage/StatusRecord.h"
#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/platform/text/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace varnholt {
namespace {

/// The file of lock bytes whose opening on this thread, for writing, replaces all of their content.
thread_local const PosixFile* t_replaced = nullptr;

class FileLockBytes final : public LockBytesBase {
public:
    explicit FileLockBytes(std::string path)
        : m_path(std::move(path))
    {
    }

    [[nodiscard]] HRESULT Open(QORStorageMode mode) override
    {
        return Open(mode, QORIsWriteMode(mode) && t_replaced == &m_published);
    }

    [[nodiscard]] HRESULT Close(bool abort) override
    {
        QOR_RETURN_IF_FAILED(LockBytesBase::Close(abort));
        if (abort)
            static_cast<void>(Purge());  // a purge cannot fail
        if (IsOpen())
            return S_OK;

        // A failure to create the file sticks, and the publication answers it.
        if (m_toBeCreated && !Content().IsOpen())
            static_cast<void>(Record(CreateReplacement()));
        const HRESULT result = Publish();
        static_cast<void>(Purge());  // a purge cannot fail
        m_published = {};
        m_writable = false;
        m_unread = false;
        m_checked.reset();
        m_openedSize.reset();
        return result;
    }

    [[nodiscard]] HRESULT Flush() override { return IsOpen() ? Publish() : STG_E_INVALIDHANDLE; }

    [[nodiscard]] HRESULT Purge() override
    {
        m_replacement.Discard();
        m_writeFailure = S_OK;
        m_toBeCreated = false;
        return S_OK;
    }

    [[nodiscard]] HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* read) override
    {
        std::size_t done = 0;
        const HRESULT result = IsOpen() ? Content().ReadAt(offset, buffer, count, done) : STG_E_INVALIDHANDLE;
        if (read)
            *read = done;
        return result;
    }

    [[nodiscard]] HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t count,
                                  std::size_t* written) override
    {
        const HRESULT result =
            Change(kEverything, [&](PosixFile& file) { return file.WriteAt(offset, buffer, count); });
        if (written)
            *written = SUCCEEDED(result) ? count : 0;
        return result;
    }

    [[nodiscard]] HRESULT SetSize(std::uint64_t size) override
    {
        // A replacement that this call begins for no content is empty already.
        const bool begins = !m_replacement.IsPending();
        return Change(size, [&](PosixFile& file) { return begins && size == 0 ? S_OK : file.SetSize(size); });
    }

    const PosixFile& Published() const { return m_published; }

    [[nodiscard]] HRESULT Stat(STATSTG* status, STATFLAG flag) override
    {
        // The opening looked at the file a moment ago, and the one who opens lock bytes looks at them next.
        const std::optional<std::uint64_t> opened = std::exchange(m_openedSize, std::nullopt);
        std::uint64_t size = opened.value_or(0);
        if (!opened || !IsOpen() || m_replacement.IsPending())
            QOR_RETURN_IF_FAILED(IsOpen() ? Content().GetSize(size) : GetSizeOnDisk(size));
        const std::u16string name = flag & STATFLAG_NONAME ? std::u16string() : Utf8ToUtf16(m_path);
        return FillStatus(status, flag, name, STGTY_LOCKBYTES, size);
    }

private:
    static constexpr std::uint64_t kEverything = std::numeric_limits<std::uint64_t>::max();

    /// An opening that replaces the content leaves the file unread, until an opening that reads comes.
    [[nodiscard]] HRESULT Open(QORStorageMode mode, bool replacing)
    {
        const bool writing = QORIsWriteMode(mode);
        bool found = false;
        if (writing) {
            ReplacementFile::Target checked;
            QOR_RETURN_IF_FAILED(ReplacementFile::CheckWritable(m_path, &checked));
            found = checked.exists;
            m_checked = std::move(checked);
        }
        const bool unread = !IsOpen() || m_unread;
        if (unread && !replacing) {
            std::uint64_t size = 0;
            const HRESULT result = m_published.OpenForReading(m_path, &size);
            if (FAILED(result) && !(writing && result == STG_E_FILENOTFOUND))
                return result;
            m_openedSize = SUCCEEDED(result) ? std::optional(size) : std::nullopt;
        }
        m_unread = unread && replacing;
        m_writable = m_writable || writing;
        if (writing)
            m_toBeCreated = m_unread ? !found : !m_published.IsOpen();
        return LockBytesBase::Open(mode);
    }

    PosixFile& Content() { return m_replacement.IsPending() ? m_replacement.File() : m_published; }

    [[nodiscard]] HRESULT GetSizeOnDisk(std::uint64_t& size) const
    {
        struct stat status;
        if (::stat(m_path.c_str(), &status) != 0)
            return StorageResultOf(errno, STG_E_READFAULT);
        size = static_cast<std::uint64_t>(status.st_size);
        return S_OK;
    }

    /// Applies a change that needs the first `kept` bytes of the present content.
    template <class Function>
    [[nodiscard]] HRESULT Change(std::uint64_t kept, Function change)
    {
        if (!IsOpen())
            return STG_E_INVALIDHANDLE;
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        QOR_RETURN_IF_FAILED(m_writeFailure);
        if (!m_replacement.IsPending())
            QOR_RETURN_IF_FAILED(Record(StartReplacement(kept)));
        return Record(change(m_replacement.File()));
    }

    [[nodiscard]] HRESULT StartReplacement(std::uint64_t kept)
    {
        std::uint64_t size = 0;
        if (kept != 0)  // a save that writes the whole file anew sets its size to nothing first
            QOR_RETURN_IF_FAILED(m_published.GetSize(size));
        QOR_RETURN_IF_FAILED(CreateReplacement());

        size = std::min(size, kept);
        std::vector<std::uint8_t> block(std::min<std::uint64_t>(size, kCopyBlockSize));
        for (std::uint64_t offset = 0; offset < size; offset += block.size()) {
            std::size_t read = 0;
            QOR_RETURN_IF_FAILED(m_published.ReadAt(offset, block.data(), block.size(), read));
            QOR_RETURN_IF_FAILED(m_replacement.File().WriteAt(offset, block.data(), read));
        }
        return S_OK;
    }

    /// The first replacement after the check of an opening takes the file as the check found it; a later one, after a
    /// flush published the first, looks again.
    [[nodiscard]] HRESULT CreateReplacement()
    {
        return m_replacement.Create(m_path, std::exchange(m_checked, std::nullopt));
    }

    /// What is published is read from then on, as the file that the lock bytes hold.
    [[nodiscard]] HRESULT Publish()
    {
        if (!m_replacement.IsPending())
            return m_writeFailure;
        const HRESULT result = Record(m_replacement.Publish(m_published));
        m_unread = m_unread && !m_published.IsOpen();  // a failed sync of the folder comes after the rename
        return result;
    }

    /// A failure sticks, so that a caller who overlooks it cannot publish content with a hole in it.
    [[nodiscard]] HRESULT Record(HRESULT result)
    {
        if (FAILED(result)) {
            m_replacement.Discard();
            m_writeFailure = result;
            m_toBeCreated = false;
        }
        return result;
    }

    std::string m_path;
    PosixFile m_published;
    ReplacementFile m_replacement;
    std::optional<ReplacementFile::Target> m_checked;  ///< What the check of the opening for writing found.
    std::optional<std::uint64_t> m_openedSize;  ///< The size that the opening saw, until the first look after it.
    HRESULT m_writeFailure = S_OK;
    bool m_writable = false;
    bool m_unread = false;       ///< Open only to replace the content: the file was checked, and not read.
    bool m_toBeCreated = false;  ///< A missing file that is opened for writing comes to exist, even if it stays empty.
};

}  // namespace

HRESULT OpenToReplace(QORILockBytes2& lockBytes, QORStorageMode mode, const PosixFile& file)
{
    // Forwarders pass the opening on to the lock bytes that read the file, which learn here what it is for.
    struct Replacing {
        const PosixFile* const outer;
        ~Replacing() { t_replaced = outer; }  // also when memory runs out on the way
    } const replacing{std::exchange(t_replaced, &file)};
    return lockBytes.Open(mode);
}

const PosixFile* FileReadBy(const QORILockBytes& owner)
{
    // The class is final: its type alone tells, at a fraction of the cost of a cast.
    return typeid(owner) == typeid(FileLockBytes) ? &static_cast<const FileLockBytes&>(owner).Published() : nullptr;
}

}  // namespace varnholt

HRESULT QORCreateFileILockBytes2(const QORUnicodeString& path, QORRef<QORILockBytes2>& lockBytes)
{
    lockBytes = nullptr;
    if (path.IsEmpty() || path.View().find('\0') != std::string_view::npos)
        return STG_E_INVALIDNAME;
    lockBytes = QORMakeRef<varnholt::FileLockBytes>(path.ToStdString());
    return S_OK;
}
