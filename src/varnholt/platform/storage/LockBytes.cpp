/*
 * Implements storage addressed by byte offset over two backings, a growing memory buffer and a
 * clone of a stream; both inherit a count of openings that neither consults when it reads or
 * writes. An opening object pairs each successful open with one close and remembers whether it was
 * for writing, which decides if an abort is passed on. Two functions work in sequence to tell
 * whether lock bytes share content: the first walks past forwarders to the owner, the second turns
 * that owner into a comparable address. The rest are factories and helpers that turn short
 * transfers into errors.
 */
#include "varnholt/platform/storage/LockBytes.h"

#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/storage/LockBytesBase.h"
#include "varnholt/platform/storage/QORILockBytes2Adapter.h"
#include "varnholt/platform/storage/QORStream.h"
#include "varnholt/platform/storage/StatusRecord.h"
#include "varnholt/platform/storage/StreamContent.h"

#include <algorithm>
#include <limits>
#include <new>
#include <typeinfo>
#include <utility>

QOR_DEFINE_CLASS(QORILockBytes2Adapter);

namespace varnholt {

namespace {

class MemoryLockBytes final : public LockBytesBase {
public:
    [[nodiscard]] HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* read) override
    {
        // Cutting the count first makes a read past the end a short success: with 10 bytes held, 5
        // asked for at offset 8 give 2.
        count = m_content.Available(offset, count);
        if (read)
            *read = count;
        return m_content.Read(offset, buffer, count);
    }

    [[nodiscard]] HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t count,
                                  std::size_t* written) override
    {
        const HRESULT result = m_content.Write(offset, buffer, count);
        if (written)
            *written = SUCCEEDED(result) ? count : 0;
        return result;
    }

    [[nodiscard]] HRESULT SetSize(std::uint64_t size) override { return m_content.Resize(size); }

    [[nodiscard]] HRESULT Stat(STATSTG* status, STATFLAG flag) override
    {
        return FillStatus(status, flag, {}, STGTY_LOCKBYTES, m_content.Size());
    }

private:
    StreamContent m_content;
};

// Adapts a stream, which has a current position, to calls that each name an offset. Each read and
// write seeks first, because the clone's position stays wherever the previous call left it.
class StreamLockBytes final : public LockBytesBase {
public:
    explicit StreamLockBytes(const QORStream& stream)
        : m_stream(stream.Clone())
    {
    }

    [[nodiscard]] HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* read) override
    {
        SeekTo(offset);
        return m_stream->Read(buffer, count, read);
    }

    [[nodiscard]] HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t count,
                                  std::size_t* written) override
    {
        SeekTo(offset);
        return m_stream->Write(buffer, count, written);
    }

    [[nodiscard]] HRESULT SetSize(std::uint64_t size) override { return m_stream->SetSize(size); }

    [[nodiscard]] HRESULT Stat(STATSTG* status, STATFLAG flag) override
    {
        QOR_RETURN_IF_FAILED(m_stream->Stat(status, flag));
        // The stream describes itself as a stream, so the type is overwritten after its own answer
        // has been filled in.
        status->type = STGTY_LOCKBYTES;
        return S_OK;
    }

    const void* ContentIdentity() const { return m_stream->GetContentIdentity(); }

private:
    void SeekTo(std::uint64_t offset)
    {
        // Seek takes a signed offset: 2^63 would turn negative in the cast, so anything above 2^63
        // - 1 is cut to that value.
        constexpr std::uint64_t kFarthest = std::numeric_limits<std::int64_t>::max();
        // A position from the start that is not negative is always taken.
        static_cast<void>(m_stream->Seek(static_cast<std::int64_t>(std::min(offset, kFarthest)), STREAM_SEEK_SET));
    }

    QORStreamPtr m_stream;
};

}  // namespace

HRESULT LockBytesBase::Open(QORStorageMode)
{
    ++m_openings;
    return S_OK;
}

HRESULT LockBytesBase::Close(bool)
{
    // Refusing an unmatched close also keeps the unsigned count from wrapping below zero, which
    // would make IsOpen true.
    if (!IsOpen())
        return STG_E_INVALIDHANDLE;
    --m_openings;
    return S_OK;
}

// An opening dropped unended is aborted, and has nothing left to report.
LockBytesOpening::~LockBytesOpening()
{
    static_cast<void>(Close(true));
}

HRESULT LockBytesOpening::Open(QORILockBytes2& lockBytes, QORStorageMode mode)
{
    static_cast<void>(Close(true));  // a former opening is aborted, as when it is dropped
    QOR_RETURN_IF_FAILED(lockBytes.Open(mode));
    // Set only once the open has succeeded, so a failed one leaves nothing for Close to end.
    m_lockBytes = QORRef<QORILockBytes2>(&lockBytes);
    m_writing = QORIsWriteMode(mode);
    return S_OK;
}

HRESULT LockBytesOpening::OpenToReplace(QORILockBytes2& lockBytes, QORStorageMode mode, const PosixFile* file)
{
    static_cast<void>(Close(true));  // a former opening is aborted, as when it is dropped
    // The qualifier is needed: inside this method the plain name finds the member, not the free
    // function.
    QOR_RETURN_IF_FAILED(file ? varnholt::OpenToReplace(lockBytes, mode, *file) : lockBytes.Open(mode));
    m_lockBytes = QORRef<QORILockBytes2>(&lockBytes);
    m_writing = QORIsWriteMode(mode);
    return S_OK;
}

HRESULT LockBytesOpening::Close(bool abort)
{
    // Emptied before the call, so the destructor after an explicit Close does nothing, and a close
    // that fails is not tried twice.
    const QORRef<QORILockBytes2> lockBytes = std::exchange(m_lockBytes, nullptr);
    // A reader has nothing to abort, and must not drop what a writer of the same lock bytes has written.
    return lockBytes ? lockBytes->Close(abort && m_writing) : S_OK;
}

namespace {

/// Whether the lock bytes are of a class of this layer that keeps content of its own. Those classes are final: their
/// type alone tells, at a fraction of the cost of a cast, which costs most where it fails.
bool OwnsItsContent(const QORILockBytes& lockBytes)
{
    const std::type_info& type = typeid(lockBytes);
    return type == typeid(StreamLockBytes) || type == typeid(MemoryLockBytes) || FileReadBy(lockBytes);
}

}  // namespace

const QORILockBytes& ContentOwnerOf(const QORILockBytes& lockBytes)
{
    const QORILockBytes* owner = &lockBytes;
    // Each turn goes one forwarder down; a class that is neither known here nor a forwarder counts
    // as its own owner. The chain must not loop back on itself.
    while (!OwnsItsContent(*owner)) {
        const auto* forwarder = dynamic_cast<const ForwardedContent*>(owner);
        if (!forwarder)
            break;
        owner = &forwarder->ContentOwner();
    }
    return *owner;
}

const void* ContentIdentityOf(const QORILockBytes& owner)
{
    // The class is final: its type alone tells, at a fraction of the cost of a cast.
    if (typeid(owner) != typeid(StreamLockBytes))
        return &owner;
    return static_cast<const StreamLockBytes&>(owner).ContentIdentity();
}

HRESULT ReadExactly(QORILockBytes& lockBytes, std::uint64_t offset, void* buffer, std::size_t count)
{
    std::size_t read = 0;
    QOR_RETURN_IF_FAILED(lockBytes.ReadAt(offset, buffer, count, &read));
    // A short read is a success for ReadAt and becomes a failure only here: 10 bytes asked for at
    // offset 4 of 12 give 8, and the buffer may then be partly filled.
    return read == count ? S_OK : STG_E_READFAULT;
}

HRESULT WriteExactly(QORILockBytes& lockBytes, std::uint64_t offset, const void* buffer, std::size_t count)
{
    std::size_t written = 0;
    QOR_RETURN_IF_FAILED(lockBytes.WriteAt(offset, buffer, count, &written));
    return written == count ? S_OK : STG_E_MEDIUMFULL;
}

}  // namespace varnholt

HRESULT QORCreateMemILockBytes(QORRef<QORILockBytes2>& lockBytes, std::span<const std::uint8_t> content)
{
    lockBytes = nullptr;
    auto created = QORMakeRef<varnholt::MemoryLockBytes>();
    // An empty span arrives here as a write of zero bytes whose pointer may be null, so the
    // content must accept that.
    QOR_RETURN_IF_FAILED(created->WriteAt(0, content.data(), content.size(), nullptr));
    lockBytes = created;
    return S_OK;
}

HRESULT QORCreateStreamILockBytes(QORStream& stream, QORRef<QORILockBytes2>& lockBytes)
{
    lockBytes = QORMakeRef<varnholt::StreamLockBytes>(stream);
    return S_OK;
}

HRESULT QORILockBytes2Services::GetSize(QORILockBytes& lockBytes, std::uint64_t& size)
{
    size = 0;
    STATSTG status;
    // Without the name, the status carries no allocated string that would have to be freed here.
    QOR_RETURN_IF_FAILED(lockBytes.Stat(&status, STATFLAG_NONAME));
    size = status.cbSize;
    return S_OK;
}

HRESULT QORILockBytes2Services::ToMemory(QORILockBytes2& lockBytes, std::unique_ptr<std::uint8_t[]>& buffer,
                                         std::size_t& size)
{
    buffer.reset();
    size = 0;

    // Ends on every return path below. As it is opened for reading, its destructor's abort reaches
    // the lock bytes as a plain close.
    varnholt::LockBytesOpening opening;
    QOR_RETURN_IF_FAILED(opening.Open(lockBytes, STGM_READ));
    std::uint64_t contentSize = 0;
    QOR_RETURN_IF_FAILED(GetSize(lockBytes, contentSize));

    // Empty content still yields a non-null array of length zero, so null here means only that
    // memory ran out.
    std::unique_ptr<std::uint8_t[]> content(new (std::nothrow) std::uint8_t[contentSize]);
    if (!content)
        return STG_E_INSUFFICIENTMEMORY;
    // Content that shrank since its size was taken fails here instead of leaving uninitialised
    // bytes at the end of the array.
    QOR_RETURN_IF_FAILED(varnholt::ReadExactly(lockBytes, 0, content.get(), contentSize));

    buffer = std::move(content);
    size = contentSize;
    return S_OK;
}
