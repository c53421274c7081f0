#include "varnholt/platform/system/Resources.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <dlfcn.h>
#include <filesystem>

namespace varnholt {
namespace {

std::string FindResourceFolder()
{
    Dl_info library{};
    if (dladdr(reinterpret_cast<void*>(&FindResourceFolder), &library) == 0)
        return {};
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::canonical(library.dli_fname, ignored).parent_path();
    return (folder / VARNHOLT_RESOURCES_FROM_LIBRARY).lexically_normal();
}

}  // namespace

const std::string& ResourceFolder()
{
    static const std::string* const folder = varnholt::NeverFreed<std::string>(FindResourceFolder());
    return *folder;
}

}  // namespace varnholt
