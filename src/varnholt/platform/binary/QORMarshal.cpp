/*
 * Gives typed reading and writing on an archive that is known by its number. Each operation looks
 * the archive up again through Bytes(), among those being read or those being written according to
 * the mode, and does nothing to it when none is found. An object that opened an archive closes it,
 * while one built on an existing number merely attaches, which lets marshallers make short-lived
 * QORMarshal objects inside a record. Errors are not returned by the operators; callers ask
 * Failed() after a chain.
 */
#include "varnholt/platform/binary/QORMarshal.h"

#include "varnholt/platform/binary/MarshalArchive.h"
#include "varnholt/platform/collections/QORUuid.h"

#include <algorithm>
#include <utility>

using varnholt::MarshalArchive;

bool QORMarshal::HasSignature(std::span<const std::uint8_t> buffer)
{
    // The size is tested first, because subspan is undefined beyond the end of the buffer.
    return buffer.size() >= kSignatureOffset + kSignature.size()
           && std::ranges::equal(buffer.subspan(kSignatureOffset, kSignature.size()), kSignature);
}

QORMarshal::QORMarshal(QORMarshalMode mode)
    : m_mode(mode)
{
}

QORMarshal::QORMarshal(QORMarshalMode mode, int archive)
    : m_mode(mode)
{
    GetMarshalArchive(archive);
}

QORMarshal::~QORMarshal()
{
    CloseArchiving();
}

int QORMarshal::OpenArchiving()
{
    if (m_mode != QORMarshalMode::Archive)
        return 0;
    // Opening again closes the archive that this object opened before.
    CloseArchiving();
    return m_archive = m_openedArchive = MarshalArchive::OpenForWriting();
}

int QORMarshal::OpenMemoryBuffer(std::span<const std::uint8_t> buffer)
{
    if (m_mode != QORMarshalMode::Memory)
        return 0;
    CloseArchiving();
    return m_archive = m_openedArchive = MarshalArchive::OpenForReading(buffer);
}

void QORMarshal::CloseArchiving()
{
    // The exchange leaves 0 behind, so a second close, such as the destructor's, does nothing. An
    // archive that was only attached is not closed.
    if (m_openedArchive != 0)
        MarshalArchive::Close(std::exchange(m_openedArchive, 0));
}

bool QORMarshal::GetMarshalArchive(int archive)
{
    m_archive = archive;
    return Bytes() != nullptr;
}

QORWQuvBinaryStream* QORMarshal::Bytes() const
{
    const bool reads = m_mode == QORMarshalMode::Read || m_mode == QORMarshalMode::Memory;
    MarshalArchive* archive = reads ? MarshalArchive::FindReading(m_archive) : MarshalArchive::FindWriting(m_archive);
    return archive ? &archive->bytes : nullptr;
}

void QORMarshal::InitHeader()
{
    if (MarshalArchive* archive = MarshalArchive::FindReading(m_archive)) {
        archive->hasHeader = false;
        archive->machineType = 0;
        archive->bytes.AbsoluteSeek(0);
    }
}

void QORMarshal::SetMachineType(int machineType)
{
    if (MarshalArchive* archive = MarshalArchive::FindReading(m_archive))
        archive->machineType = machineType;
}

std::size_t QORMarshal::FlushBufferLength() const
{
    const MarshalArchive* archive = MarshalArchive::FindWriting(m_archive);
    // A record that was begun and never ended could not be read back.
    if (!archive || archive->bytes.Failed() || archive->depth != 0)
        return 0;
    const std::size_t length = archive->bytes.GetMemoryBytes().size();
    // An archive that holds just its header has no value in it and counts as empty.
    return length > MarshalArchive::kHeaderSize ? length : 0;
}

std::vector<std::uint8_t> QORMarshal::FlushMarshalBuffer(std::int64_t length) const
{
    const std::span<const std::uint8_t> bytes = MarshalledBytes();
    // The length is an upper limit: of 100 bytes, 40 gives 40 and 500 gives 100. A length of -1
    // becomes the largest unsigned value and gives all 100.
    const std::size_t count = std::min(bytes.size(), static_cast<std::size_t>(length));
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::span<const std::uint8_t> QORMarshal::MarshalledBytes() const
{
    const std::size_t count = FlushBufferLength();
    // This is a view into the archive's memory, good only until the archive is written to or
    // closed; FlushMarshalBuffer makes a copy.
    return count == 0 ? std::span<const std::uint8_t>() : Bytes()->GetMemoryBytes().first(count);
}

QORMarshal& QORMarshal::operator<<(std::int32_t value)
{
    if (QORWQuvBinaryStream* bytes = Bytes())
        bytes->WriteInt(value);
    return *this;
}

QORMarshal& QORMarshal::operator>>(std::int32_t& value)
{
    // Cleared first, so that the caller gets 0 when there is no archive.
    value = 0;
    if (QORWQuvBinaryStream* bytes = Bytes())
        bytes->ReadInt(value);
    return *this;
}

QORMarshal& QORMarshal::operator<<(std::int16_t value)
{
    if (QORWQuvBinaryStream* bytes = Bytes())
        bytes->WriteShort(value);
    return *this;
}

QORMarshal& QORMarshal::operator>>(std::int16_t& value)
{
    value = 0;
    if (QORWQuvBinaryStream* bytes = Bytes())
        bytes->ReadShort(value);
    return *this;
}

QORMarshal& QORMarshal::operator<<(std::uint8_t value)
{
    if (QORWQuvBinaryStream* bytes = Bytes())
        bytes->WriteByte(value);
    return *this;
}

QORMarshal& QORMarshal::operator>>(std::uint8_t& value)
{
    value = 0;
    if (QORWQuvBinaryStream* bytes = Bytes())
        bytes->ReadByte(value);
    return *this;
}

QORMarshal& QORMarshal::operator<<(const QORUuid& uuid)
{
    return Write(uuid.get().data(), QORUuid::kSize);
}

QORMarshal& QORMarshal::operator>>(QORUuid& uuid)
{
    QORUuid::Octets octets;
    // The octets start uninitialised; without an archive Read fills them with zeros.
    Read(octets.data(), octets.size());
    uuid = QORUuid(octets);
    return *this;
}

QORMarshal& QORMarshal::Write(const void* octets, std::size_t count)
{
    if (QORWQuvBinaryStream* bytes = Bytes())
        bytes->WriteBytes(octets, count);
    return *this;
}

QORMarshal& QORMarshal::Read(void* octets, std::size_t count)
{
    if (QORWQuvBinaryStream* bytes = Bytes())
        bytes->ReadBytes(octets, count);
    else
        std::fill_n(static_cast<std::uint8_t*>(octets), count, 0);
    return *this;
}

std::size_t QORMarshal::GetOctetsLeft() const
{
    const QORWQuvBinaryStream* bytes = Bytes();
    // A missing archive has nothing left, so loops that run on this count end.
    return bytes ? bytes->GetBytesLeft() : 0;
}

bool QORMarshal::Failed() const
{
    const QORWQuvBinaryStream* bytes = Bytes();
    // A missing archive counts as failed, so one test covers a bad number and a broken stream;
    // QORUnmarshalCreateAg relies on this.
    return !bytes || bytes->Failed();
}
