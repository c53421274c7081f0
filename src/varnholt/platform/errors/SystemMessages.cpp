/*
 * Translates a result code into a fixed English sentence by a linear search through a constant
 * table. The views returned point at string literals, so they stay valid for the whole run.
 */
#include "varnholt/platform/errors/SystemMessages.h"

#include <cstdint>

namespace {

struct SystemMessage {
    std::uint32_t code;
    std::string_view text;
};

constexpr SystemMessage kMessages[] = {
    {0x80030002, "The file could not be found."},
    {0x80030003, "The folder could not be found."},
    {0x80030005, "Access was denied."},
    {0x80030006, "The file is not open."},
    {0x8003001D, "The file could not be written."},
    {0x8003001E, "The file could not be read."},
    {0x80030020, "The file is in use by someone else."},
    {0x80030021, "The file is locked."},
    {0x80030050, "The file already exists."},
    {0x80030070, "There is not enough room on the disk."},
    {0x800300FB, "The file is not a compound file."},
    {0x800300FC, "The name is not valid."},
    {0x800300FF, "The access mode is not valid."},
    {0x80030109, "The compound file is damaged."},
    {0x8007000E, "There is not enough memory."},
};

}  // namespace

std::string_view FormatMessageW(HRESULT code)
{
    for (const SystemMessage& message : kMessages) {
        // The codes in the table have the top bit set, which makes them negative in a signed
        // HRESULT: 0x80030002 is -2147287038 there. The cast compares both sides as unsigned.
        if (message.code == static_cast<std::uint32_t>(code))
            return message.text;
    }
    return {};
}
