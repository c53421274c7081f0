#include "varnholt/base/extensions/QORFactoryToken.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::DeclareFactoryTokens({reinterpret_cast<const char*>(data), size});
    QORFactoryToken::RemoveAll();
    return 0;
}
