// The streams that describe a storage. The first byte chooses which one the rest stands for: the record of the storage
// property, the property sets, or the preview. Sets that were read must be written and read back. The same bytes are
// also read as a stream header with texts, and as a table of increments.

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"
#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/properties/QORStorageProperty.h"
#include "varnholt/storage/services/QORTyxIncStream.h"

#include <cstdlib>
#include <iostream>
#include <iterator>

using namespace varnholt;

namespace {

void ReadHeaderAndTexts(const std::uint8_t* data, std::size_t size)
{
    QORStreamDefinition stream(data, size);
    for (stream.ReadHeader(); !stream.Failed();) {
        char* text = nullptr;
        stream.ReadString(text);
        delete[] text;
    }
}

void WalkIncrements(QORStream& stream, const std::uint8_t* data, std::size_t size)
{
    QORQuvArray<std::uint64_t> distances;
    QORStreamDefinition table(data, size);
    for (std::int16_t distance = 0; !table.ReadShort(distance).Failed();)
        distances.Append(static_cast<std::uint64_t>(distance));

    if (FAILED(stream.Seek(0, STREAM_SEEK_SET)))
        std::abort();
    QORTyxIncStream increments(stream, STGM_READ, distances);
    QORStream* increment = nullptr;
    for (HRESULT found = increments.SeekToFirstIncrement(increment); found == S_OK;)
        found = increments.SeekToNextIncrement(increment);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr const char* kStreams[] = {kStoragePropertyStreamName, kPropertySetsStreamName, kPreviewStreamName};
    if (size == 0)
        return 0;
    const LogListener quiet([](const LogRecord&) {});
    std::cout.setstate(std::ios::failbit);

    QORRef<QORILockBytes2> memory;
    QORStoragePtr storage;
    if (FAILED(QORCreateMemILockBytes(memory)))
        std::abort();
    if (FAILED(QORStorage::OpenRootStg(memory.Get(), STGM_READWRITE, storage)))
        std::abort();
    QORPropertySet withPreview;
    withPreview.create("QORPreview");
    if (FAILED(withPreview.save(storage.get())))
        std::abort();

    QORStreamPtr stream;
    if (FAILED(storage->OpenStream(kStreams[data[0] % std::size(kStreams)], STGM_READWRITE, stream)))
        std::abort();
    if (FAILED(stream->Write(data + 1, size - 1)))
        std::abort();
    static_cast<void>(QORMakeRef<QORStorageProperty>()->Load(storage.get()));  // damaged properties may not be read
    static_cast<void>(QORTyxXmlTraces::DumpAsZYREXStructure("fuzz", storage.get(), "/dev/null"));  // damage may stop it
    ReadHeaderAndTexts(data + 1, size - 1);
    WalkIncrements(*stream, data + 1, size - 1);

    if (QORPropertySet sets; sets.load(storage.get(), QORPropertySet::LoadMode::Whole) == S_OK) {
        QORPropertySet again;
        // A preview without its values has nothing to write, which the save answers with S_FALSE.
        if (FAILED(sets.save(storage.get())) || again.load(storage.get(), QORPropertySet::LoadMode::Whole) != S_OK
            || again.size() != sets.size())
            std::abort();
    }
    return 0;
}
