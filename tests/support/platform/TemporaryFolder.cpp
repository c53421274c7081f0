/*
 * Makes a folder of its own under the system's temporary folder, resolves relative paths in it and
 * removes it when the object dies.
 */
#include "support/platform/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace varnholt::test {

TemporaryFolder::TemporaryFolder()
    : m_path(fs::temp_directory_path() / "varnholt-XXXXXX")
{
    // Replaces the six X in place, so m_path names the folder only after this call.
    if (!mkdtemp(m_path.data()))
        throw std::runtime_error("cannot make " + m_path);
}

TemporaryFolder::~TemporaryFolder()
{
    // With an error code the removal does not throw on a file system error, as a destructor must
    // not.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::string TemporaryFolder::Path(std::string_view relative) const
{
    // The argument must not start with a slash: the operator would then drop the folder.
    return fs::path(m_path) / relative;
}

std::string TemporaryFolder::MakeFolder(std::string_view relative) const
{
    fs::create_directories(Path(relative));
    return Path(relative);
}

std::string TemporaryFolder::WriteFile(std::string_view relative, std::string_view content) const
{
    const fs::path path = Path(relative);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string ReadFile(const std::string& path)
{
    std::ostringstream content;
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

}  // namespace varnholt::test
