#include "varnholt/platform/binary/MarshalArchive.h"

#include "varnholt/platform/binary/QORMarshal.h"

#include <limits>
#include <memory>
#include <utility>

namespace varnholt {
namespace {

thread_local std::unordered_map<int, std::unique_ptr<MarshalArchive>> t_openArchives;

int Register(std::unique_ptr<MarshalArchive> archive)
{
    thread_local int lastNumber = 0;
    do
        lastNumber = lastNumber % std::numeric_limits<int>::max() + 1;
    while (t_openArchives.contains(lastNumber));
    t_openArchives.emplace(lastNumber, std::move(archive));
    return lastNumber;
}

}  // namespace

int MarshalArchive::OpenForWriting()
{
    auto archive = std::make_unique<MarshalArchive>();
    archive->bytes.WriteBytes(kMagic.data(), kMagic.size())
        .WriteByte(QORMarshal::kMachineType)
        .WriteBytes(QORMarshal::kSignature.data(), QORMarshal::kSignature.size())
        .WriteByte(kVersion);
    return Register(std::move(archive));
}

int MarshalArchive::OpenForReading(std::span<const std::uint8_t> buffer)
{
    auto archive = std::make_unique<MarshalArchive>();
    archive->reading = true;
    archive->bytes.SetStream(QORWQuvBinaryStream::CreateMemoryStream(buffer.data(), buffer.size()));
    if (QORMarshal::HasSignature(buffer))
        static_cast<void>(archive->SeekFirstValue());  // a header that is wrong fails the stream, and each read after
    return Register(std::move(archive));
}

void MarshalArchive::Close(int number)
{
    // Out of the table first: an object that dies with the archive may open another.
    const auto closing = t_openArchives.extract(number);
}

MarshalArchive* MarshalArchive::Find(int number)
{
    const auto found = t_openArchives.find(number);
    return found == t_openArchives.end() ? nullptr : found->second.get();
}

MarshalArchive* MarshalArchive::FindWriting(int number)
{
    MarshalArchive* archive = Find(number);
    return archive && !archive->reading ? archive : nullptr;
}

MarshalArchive* MarshalArchive::FindReading(int number)
{
    MarshalArchive* archive = Find(number);
    return archive && archive->reading ? archive : nullptr;
}

bool MarshalArchive::SeekFirstValue()
{
    bytes.AbsoluteSeek(0);
    if (hasHeader) {
        const std::span<const std::uint8_t> buffer = bytes.GetMemoryBytes();
        if (buffer.size() >= kHeaderSize && QORMarshal::HasSignature(buffer) && buffer[kHeaderSize - 1] == kVersion) {
            machineType = buffer[kMagic.size()];
            bytes.AbsoluteSeek(kHeaderSize);
        } else {
            bytes.FailRead();
        }
    }
    if (machineType != QORMarshal::kMachineType)
        bytes.FailRead();
    return !bytes.Failed();
}

}  // namespace varnholt
