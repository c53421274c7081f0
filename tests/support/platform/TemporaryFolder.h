#pragma once

#include <string>
#include <string_view>

namespace varnholt::test {

/// A fresh folder that is deleted, with all in it, at the end of the scope.
class TemporaryFolder {
public:
    TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    const std::string& Path() const { return m_path; }
    std::string Path(std::string_view relative) const;

    /// Both make the folders on the way and return the whole path.
    std::string MakeFolder(std::string_view relative) const;
    std::string WriteFile(std::string_view relative, std::string_view content) const;

private:
    std::string m_path;
};

/// The content of a file; empty when there is none.
std::string ReadFile(const std::string& path);

}  // namespace varnholt::test
