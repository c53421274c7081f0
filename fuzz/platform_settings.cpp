#include "varnholt/platform/settings/SettingsFile.h"

#include <cstdint>
#include <cstdlib>

// Whatever is read as a settings file must be written so that it reads the same again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = varnholt::SettingsFile::Parse({reinterpret_cast<const char*>(data), size});
    if (file && varnholt::SettingsFile::Parse(file->Format()) != file)
        std::abort();
    return 0;
}
