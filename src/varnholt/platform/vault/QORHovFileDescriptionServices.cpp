/*
 * Writes and reads the small streams that stand for local files. Creating one either points at the
 * given file or first copies it into the vault, then serialises the address in memory and copies
 * the result to the target. Reading goes the other way: the signature separates descriptions from
 * ordinary content, and only then are size, version and fields checked. `WriteDescription` and
 * `ReadDescription` have to agree on the order of the fields.
 */
#include "varnholt/platform/vault/QORHovFileDescriptionServices.h"

#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/PosixFile.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/platform/vault/VaultFiles.h"

#include <array>
#include <string>
#include <vector>

using FD::FileDescriptionBehavior;
using namespace varnholt;

namespace {

constexpr std::array<char, 8> kSignature = {'\x89', 'Q', 'O', 'R', 'F', 'D', '\r', '\n'};
constexpr std::uint16_t kVersion = 1;
// 65536 bytes, a limit that the writer and the reader share.
constexpr std::uint64_t kLargestDescription = std::uint64_t{64} * 1024;

// The behaviors run from 1 to 3 without a gap, so a range check is enough; it also judges the raw
// byte read from a stream.
bool IsKnown(FileDescriptionBehavior behavior)
{
    return behavior >= FileDescriptionBehavior::LockedCopy && behavior <= FileDescriptionBehavior::Reference;
}

[[nodiscard]] HRESULT WriteDescription(const QORHovUrl& pointed, FileDescriptionBehavior behavior,
                                       std::string_view ownerId, QORILockBytes2& target)
{
    QORWQuvBinaryStream stream;
    stream.WriteBytes(kSignature.data(), kSignature.size()).WriteUShort(kVersion);
    stream.WriteByte(static_cast<std::uint8_t>(behavior));
    stream.WriteCounted(pointed.GetProtocol().View()).WriteCounted(pointed.GetLocation().View());
    stream.WriteCounted(pointed.GetText()).WriteCounted(ownerId);
    QOR_RETURN_IF_FAILED(stream.GetResult());
    // Refused here because `GetPointedUrl` would report a larger description as corrupt.
    if (stream.GetMemoryBytes().size() > kLargestDescription)
        return E_INVALIDARG;

    // The description is complete in memory before the target is touched, so a failure up to here
    // leaves the old content in place.
    QORRef<QORILockBytes2> description;
    QOR_RETURN_IF_FAILED(QORCreateMemILockBytes(description, stream.GetMemoryBytes()));
    return QORHovUrlAndStreamManager::CopyILB2ToILB2(description.Get(), &target);
}

[[nodiscard]] HRESULT ReadDescription(const std::vector<std::uint8_t>& bytes, QORHovUrl& pointed)
{
    QORWQuvBinaryStream stream(QORWQuvBinaryStream::CreateMemoryStream(bytes.data(), bytes.size()));
    std::uint16_t version = 0;
    std::uint8_t behavior = 0;
    std::string protocol, location, text, ownerId;
    // The caller has already compared the signature, so reading starts at the version behind it.
    stream.AbsoluteSeek(kSignature.size()).ReadUShort(version).ReadByte(behavior);
    stream.ReadCounted(protocol).ReadCounted(location).ReadCounted(text).ReadCounted(ownerId);
    // One check after all the reads covers each of them. The owner is read only to prove that the
    // field is there; it is not handed out.
    if (stream.Failed() || version != kVersion || !IsKnown(FileDescriptionBehavior{behavior}) || protocol.empty())
        return STG_E_DOCFILECORRUPT;
    pointed = QORHovUrl(protocol, location, text);
    return S_OK;
}

}  // namespace

HRESULT QORHovFileDescriptionServices::CreateFileDescription(const QORHovUrl& url, FileDescriptionBehavior behavior,
                                                             QORILockBytes2& target, const QORUnicodeString* ownerId)
{
    if (!IsKnown(behavior))
        return E_INVALIDARG;
    const std::string_view owner = ownerId ? ownerId->View() : std::string_view();

    if (behavior == FileDescriptionBehavior::Reference) {
        std::uint64_t size = 0;
        // The size is not used: the call serves to fail before the target is written when the
        // file's size cannot be had.
        QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::GetStreamSize(url, size));
        return WriteDescription(url, behavior, owner, target);
    }

    // A working file is deleted with its document, so the description gets a copy of its own.
    const QORHovUrl copy(QORHovUrl::FileProtocol(), "LocalStorage", RandomFileName() + "/" + FileNameOf(url.GetText()));
    std::string copyPath;
    // Resolved before copying, so that the clean-up below already has its path.
    QOR_RETURN_IF_FAILED(vault::GetFileOf(copy, copyPath));
    QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::CopyUrlToUrl(url, copy));
    const HRESULT result = WriteDescription(copy, behavior, owner, target);
    if (FAILED(result))
        static_cast<void>(vault::RemoveFile(copyPath));  // on the way out of a failure, whose result is the answer
    return result;
}

HRESULT QORHovFileDescriptionServices::GetPointedUrl(const QORHovUrl& url, QORHovUrl& pointed)
{
    std::string path;
    const HRESULT found = vault::GetFileOf(url, path);
    // Cleared only after `url` is resolved, since both parameters may be the same object.
    pointed = {};
    QOR_RETURN_IF_FAILED(found);
    QORRef<QORILockBytes2> content;
    QOR_RETURN_IF_FAILED(QORCreateFileILockBytes2(path, content));
    return GetPointedUrl(*content, pointed);
}

HRESULT QORHovFileDescriptionServices::GetPointedUrl(QORILockBytes2& content, QORHovUrl& pointed)
{
    pointed = {};
    LockBytesOpening reading;
    QOR_RETURN_IF_FAILED(reading.Open(content, STGM_READ));
    // Zeroed so that bytes which a short read does not fill cannot match the signature; such
    // content counts as ordinary.
    std::array<char, kSignature.size()> start{};
    QOR_RETURN_IF_FAILED(content.ReadAt(0, start.data(), start.size(), nullptr));
    if (start != kSignature)
        return S_OK;

    std::uint64_t size = 0;
    QOR_RETURN_IF_FAILED(QORILockBytes2Services::GetSize(content, size));
    // Checked before the buffer is allocated, so the content's size cannot demand more than the
    // limit.
    if (size > kLargestDescription)
        return STG_E_DOCFILECORRUPT;
    std::vector<std::uint8_t> bytes(size);
    QOR_RETURN_IF_FAILED(ReadExactly(content, 0, bytes.data(), bytes.size()));
    return ReadDescription(bytes, pointed);
}
