#include "varnholt/platform/text/QORSysBuildFromUTF8.h"

#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/platform/text/Utf8.h"

[[nodiscard]] HRESULT QORSysBuildFromUTF8(std::span<const std::uint8_t> octets, QORUnicodeString& text, bool& converted)
{
    const std::string_view bytes(reinterpret_cast<const char*>(octets.data()), octets.size());
    converted = !varnholt::IsValidUtf8(bytes);
    text = converted ? QORUnicodeString::FromLatin1(bytes) : QORUnicodeString(bytes);
    return S_OK;
}
