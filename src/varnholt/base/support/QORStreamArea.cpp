#include "varnholt/base/support/QORStreamArea.h"

#include <algorithm>
#include <memory>

void* QORMultipleStreamArea::Get()
{
    std::uint32_t total = 0;
    std::uint32_t count = 0;
    std::uint32_t* lengthsGiven = nullptr;
    void** buffersGiven = nullptr;
    if (FAILED(GetArea(total, count, lengthsGiven, buffersGiven)))
        return nullptr;
    const std::unique_ptr<std::uint32_t[]> lengths(lengthsGiven);
    const std::unique_ptr<void*[]> buffers(buffersGiven);
    if (count != 0 && (!lengths || !buffers))
        return nullptr;

    auto joined = std::make_unique<std::uint8_t[]>(total);
    std::uint32_t offset = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (lengths[i] > total - offset || (lengths[i] != 0 && !buffers[i]))
            return nullptr;
        std::copy_n(static_cast<const std::uint8_t*>(buffers[i]), lengths[i], joined.get() + offset);
        offset += lengths[i];
    }
    length(total);
    static_cast<void>(FreeArea());  // E_NOTIMPL unless the pieces are the derived class's to free
    return joined.release();
}
