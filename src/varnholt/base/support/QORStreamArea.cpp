#include "varnholt/base/support/QORStreamArea.h"

#include <algorithm>
#include <memory>

void* QORMultipleStreamArea::Get()
{
    std::uint32_t total = 0;
    Pieces pieces;
    if (FAILED(GetArea(total, pieces)))
        return nullptr;

    auto joined = std::make_unique<std::uint8_t[]>(total);
    std::size_t offset = 0;
    for (const auto& piece : pieces) {
        if (piece.size() > total - offset)
            return nullptr;
        std::ranges::copy(piece, joined.get() + offset);
        offset += piece.size();
    }
    length(total);
    FreeArea();
    return joined.release();
}
