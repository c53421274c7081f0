#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <string>
#include <string_view>

// Paths as text. Stored names come from any system, so "\" and "/" both separate and "D:" is a drive.
// An output may be the same object as an input.

/// Splits off the last component; separators after it are ignored. The directory has no trailing separator unless it is
/// a root, and is empty for a bare name. A root gives itself twice. E_INVALIDARG for a text with a zero character.
[[nodiscard]] HRESULT QORSplitPath(const QORUnicodeString& path, QORUnicodeString& directory, QORUnicodeString& last);

/// The same split for 8-bit text.
[[nodiscard]] HRESULT QORSplitPathEx(std::string_view path, std::string& directory, std::string& last);

/// Appends a component, after a "/" unless the path ends with a separator. An empty path thus becomes absolute.
[[nodiscard]] HRESULT QORMakePath(QORUnicodeString& path, const QORUnicodeString& component);

/// The absolute form of a path, without ".", ".." or doubled separators. The file need not exist and links are not
/// followed.
[[nodiscard]] HRESULT QORGetRealPath(const QORUnicodeString& path, QORUnicodeString& realPath);

/// S_OK for a path that begins at a root, else S_FALSE.
[[nodiscard]] HRESULT QORIsAbsolutePath(const QORUnicodeString& path);

/// The form of a path that is shown to a user, and the form that is kept in settings. Here both are the path itself.
[[nodiscard]] HRESULT QORGetPrintablePath(const QORUnicodeString& path, QORUnicodeString& printable);
[[nodiscard]] HRESULT QORMakeLogicalPath(const QORUnicodeString& path, QORUnicodeString& logical);

/// S_OK for a name that can stand for a file inside a folder on any system, and for the empty name; else E_INVALIDARG.
[[nodiscard]] HRESULT CheckFileName(const QORUnicodeString& name);

/// The path of a file, with its parts.
class QORQuvFilePath {
public:
    QORQuvFilePath() = default;
    explicit QORQuvFilePath(const QORUnicodeString& path)
        : m_path(path)
    {
    }

    const QORUnicodeString& GetPath() const { return m_path; }
    /// The name without its folder.
    QORUnicodeString GetFileName() const;
    /// The name without its folder and extension.
    QORUnicodeString GetBaseName() const;

private:
    QORUnicodeString m_path;
};

namespace varnholt {

constexpr bool IsPathSeparator(char32_t character)
{
    return character == '/' || character == '\\';
}

/// The root that a path begins with ("/", "D:\", "D:"); empty for a relative path.
std::string_view RootOf(std::string_view path);

/// The last component and the directory that QORSplitPath gives; empty when it fails.
QORUnicodeString FileNameOf(const QORUnicodeString& path);
QORUnicodeString DirectoryOf(const QORUnicodeString& path);

/// What QORGetRealPath makes of a path, or the path as it is when that fails.
QORUnicodeString RealPathOrSame(const QORUnicodeString& path);

/// What QORMakePath makes of the two.
QORUnicodeString JoinPath(const QORUnicodeString& directory, const QORUnicodeString& name);

/// The path with every "\" turned into "/".
QORUnicodeString WithNativeSeparators(const QORUnicodeString& path);

}  // namespace varnholt
