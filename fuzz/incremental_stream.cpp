// A stream of successive increments and the table of their distances. The first byte gives the number of entries of
// the table, each 8 bytes little-endian; the rest is the stream. After each marker the next byte says how many bytes
// the reader takes of the increment. The walk must end after at most one step per entry, and once every increment
// was reached, one appended at the end must be found by a reader that knows its distance.

#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/platform/storage/QORStream.h"
#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/storage/services/QORTyxIncStream.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

/// Walks every increment that the table names, reading into each as its first byte says, and gives the number entered.
int Walk(QORStream& stream, const QORQuvArray<std::uint64_t>& positions, bool readBodies)
{
    if (FAILED(stream.Seek(0, STREAM_SEEK_SET)))
        std::abort();
    QORTyxIncStream reader(stream, STGM_READ, positions);
    QORStream* at = nullptr;
    int entered = 0;
    for (HRESULT result = reader.SeekToFirstIncrement(at); result == S_OK; result = reader.SeekToNextIncrement(at)) {
        if (at != &stream || ++entered > std::max(positions.Size(), 1))
            std::abort();
        std::uint8_t length = 0;
        std::size_t read = 0;
        std::vector<std::uint8_t> body(256);
        if (readBodies && SUCCEEDED(stream.Read(&length, 1, &read)) && read == 1)
            static_cast<void>(stream.Read(body.data(), length, &read));  // a body cut short is the input's
    }
    if (at)
        std::abort();  // a failure hands no stream back
    return entered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> input(data, size);
    if (input.empty())
        return 0;
    const std::size_t count = std::min<std::size_t>(input[0], (input.size() - 1) / 8);
    input = input.subspan(1);
    QORQuvArray<std::uint64_t> positions;
    for (std::size_t entry = 0; entry < count; ++entry, input = input.subspan(8)) {
        std::uint64_t distance = 0;
        for (int octet = 7; octet >= 0; --octet)
            distance = distance << 8 | input[octet];
        positions.Append(distance);
    }

    QORRef<QORILockBytes2> memory;
    QORStoragePtr storage;
    QORStreamPtr stream;
    if (FAILED(QORCreateMemILockBytes(memory)) || FAILED(QORStorage::OpenRootStg(memory.Get(), STGM_READWRITE, storage))
        || FAILED(storage->OpenStream("increments", STGM_READWRITE, stream))
        || FAILED(stream->Write(input.data(), input.size())))
        std::abort();

    const int entered = Walk(*stream, positions, true);

    // Appending a marker makes one more increment, which a walk that reached the last one also reaches.
    QORStream* at = nullptr;
    QORTyxIncStream writer(*stream, STGM_READWRITE, positions);
    if (FAILED(stream->Seek(0, STREAM_SEEK_END)) || writer.SeekToLastIncrement(at) != S_OK || at != stream.get())
        std::abort();
    if (entered == positions.Size() && entered > 0) {
        std::uint64_t last = 0;
        for (int index = 1; index < positions.Size(); ++index)
            last += positions[index];
        QORQuvArray<std::uint64_t> longer = positions;
        longer.Append(input.size() - last);
        if (Walk(*stream, longer, false) != entered + 1)
            std::abort();
    }
    return 0;
}
