#include "varnholt/platform/binary/MarshalArchive.h"

#include "varnholt/platform/binary/QORMarshal.h"

#include <limits>
#include <memory>
#include <utility>

namespace varnholt {
namespace {

/// A save writes an archive for each record of each storage, one after the other: the memory of the last one closed
/// serves the next, up to this size.
constexpr std::size_t kLargestKeptArchive = std::size_t{64} * 1024;

/// The archives open on this thread. Each value that is marshalled finds its archive by number, mostly the one that
/// was found last, which is kept at hand.
struct OpenArchives {
    std::unordered_map<int, std::unique_ptr<MarshalArchive>> byNumber;
    int lastNumber = 0;
    int foundNumber = 0;  ///< never a number that is given
    MarshalArchive* found = nullptr;
    std::unique_ptr<MarshalArchive> spare;  ///< written and closed, emptied for the next archive to be written
};

thread_local OpenArchives t_openArchives;

int Register(std::unique_ptr<MarshalArchive> archive)
{
    OpenArchives& open = t_openArchives;
    do
        open.lastNumber = open.lastNumber % std::numeric_limits<int>::max() + 1;
    while (open.byNumber.contains(open.lastNumber));
    open.byNumber.emplace(open.lastNumber, std::move(archive));
    return open.lastNumber;
}

}  // namespace

int MarshalArchive::OpenForWriting()
{
    std::unique_ptr<MarshalArchive> archive = std::move(t_openArchives.spare);
    if (!archive)
        archive = std::make_unique<MarshalArchive>();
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
    OpenArchives& open = t_openArchives;
    if (open.foundNumber == number)
        open.foundNumber = 0;
    auto closing = open.byNumber.extract(number);
    if (!closing)
        return;
    std::unique_ptr<MarshalArchive> archive = std::move(closing.mapped());
    archive->records.clear();
    archive->recordOfObject.clear();
    if (archive->reading || open.spare || !archive->bytes.EmptyInMemory(kLargestKeptArchive))
        return;
    archive->depth = 0;
    open.spare = std::move(archive);
}

MarshalArchive* MarshalArchive::Find(int number)
{
    OpenArchives& open = t_openArchives;
    if (number == open.foundNumber && number != 0)
        return open.found;
    const auto found = open.byNumber.find(number);
    if (found == open.byNumber.end())
        return nullptr;
    open.foundNumber = number;
    return open.found = found->second.get();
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
