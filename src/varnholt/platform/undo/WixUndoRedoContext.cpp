/*
 * Packs four enumerations into the one word of a context; the argument's type picks the `BitOf`
 * overload and so the range of bits.
 */
#include "varnholt/platform/undo/WixUndoRedoContext.h"

#include "varnholt/platform/errors/Assertions.h"

namespace {

/// Where one set lies among the 32 bits.
struct BitSet {
    unsigned first;
    unsigned count;

    std::uint32_t BitOf(auto enumerator) const
    {
        const auto value = static_cast<std::uint32_t>(enumerator);
        QOR_ASSERT_TEXT(value <= count, "0");
        // Value 1 takes the first bit of its set: `Initial` gives bit 9 + 1 - 1 = 9, or 0x200.
        return value == 0 ? 0 : 1u << (first + value - 1);
    }
};

// The sets adjoin and fill all 32 bits, so none can grow without a wider word.
constexpr BitSet kStatus{0, 9};
constexpr BitSet kTransactionType{9, 8};
constexpr BitSet kBehavior{17, 7};
constexpr BitSet kRequest{24, 8};

}  // namespace

std::uint32_t WixUndoRedoContext::BitOf(WixTransactionStatus value)
{
    return kStatus.BitOf(value);
}

std::uint32_t WixUndoRedoContext::BitOf(WixCommandTransactionType value)
{
    return kTransactionType.BitOf(value);
}

std::uint32_t WixUndoRedoContext::BitOf(WixCommandBehaviorType value)
{
    return kBehavior.BitOf(value);
}

std::uint32_t WixUndoRedoContext::BitOf(WixCommandRequestType value)
{
    return kRequest.BitOf(value);
}
