// The streams that describe a storage. The first byte chooses which one the rest stands for: the record of the storage
// property, the property sets, or the preview. Sets that were read must be written and read back.

#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

#include <cstdlib>
#include <iostream>
#include <iterator>

using namespace varnholt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr const char* kStreams[] = {kStoragePropertyStreamName, kPropertySetsStreamName, kPreviewStreamName};
    if (size == 0)
        return 0;
    const LogListener quiet([](const LogRecord&) {});
    std::cout.setstate(std::ios::failbit);

    QORRef<QORILockBytes2> memory;
    QORStoragePtr storage;
    QORCreateMemILockBytes(memory);
    QORStorage::OpenRootStg(memory.Get(), STGM_READWRITE, storage);
    QORPropertySet withPreview;
    withPreview.create("QORPreview");
    withPreview.save(storage.get());

    QORStreamPtr stream;
    storage->OpenStream(kStreams[data[0] % std::size(kStreams)], STGM_READWRITE, stream);
    stream->Write(data + 1, size - 1);
    QORMakeRef<QORStorageProperty>()->Load(storage.get());

    if (QORPropertySet sets; sets.load(storage.get(), QORPropertySet::LoadMode::Whole) == S_OK) {
        QORPropertySet again;
        if (sets.save(storage.get()) != S_OK || again.load(storage.get(), QORPropertySet::LoadMode::Whole) != S_OK
            || again.size() != sets.size())
            std::abort();
    }
    return 0;
}
