/*
 * Parses the input as a message catalog and expands the text found under "Key", then expands the
 * raw input itself, with "{1}" as one of the parameters.
 */
#include "varnholt/platform/errors/MessageCatalog.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using varnholt::MessageCatalog;
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::string parameters[] = {"one", "{1}"};

    const MessageCatalog catalog = MessageCatalog::Parse(content);
    if (const std::string* text = catalog.Find("Key"))
        MessageCatalog::Expand(*text, parameters);
    MessageCatalog::Expand(content, parameters);
    return 0;
}
