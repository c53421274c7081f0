#include "varnholt/platform/system/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view kSeparators = "/\\";

struct SplitPath {
    std::string_view directory;
    std::string_view last;
};

bool HasZeroCharacter(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}

std::string_view WithoutTrailingSeparators(std::string_view text)
{
    return text.substr(0, text.find_last_not_of(kSeparators) + 1);
}

SplitPath Split(std::string_view path)
{
    const std::string_view root = varnholt::RootOf(path);
    const std::string_view rest = WithoutTrailingSeparators(path.substr(root.size()));
    if (rest.empty())
        return {root, root};

    const std::size_t lastStart = rest.find_last_of(kSeparators) + 1;
    const std::size_t innerLength = WithoutTrailingSeparators(rest.substr(0, lastStart)).size();
    return {path.substr(0, root.size() + innerLength), rest.substr(lastStart)};
}

std::string WorkingDirectory()
{
    char* directory = getcwd(nullptr, 0);
    std::string result = directory ? directory : "";
    std::free(directory);
    return result;
}

/// The components that remain of a relative text once "." and ".." have been applied; ".." stops at the root.
std::vector<std::string_view> ResolvedComponents(std::string_view text)
{
    std::vector<std::string_view> components;
    while (!text.empty()) {
        const std::string_view component = text.substr(0, text.find_first_of(kSeparators));
        text.remove_prefix(std::min(text.size(), component.size() + 1));
        if (component == "..") {
            if (!components.empty())
                components.pop_back();
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
    }
    return components;
}

std::string Normalised(std::string_view path)
{
    const std::string_view root = varnholt::RootOf(path);
    const char separator = root.ends_with('/') ? '/' : '\\';
    std::string result(path.starts_with("\\\\") ? "\\\\" : root);
    for (const std::string_view component : ResolvedComponents(path.substr(root.size()))) {
        if (!varnholt::IsPathSeparator(result.back()))
            result += separator;
        result += component;
    }
    return result;
}

}  // namespace

HRESULT QORSplitPathEx(std::string_view path, std::string& directory, std::string& last)
{
    if (HasZeroCharacter(path))
        return E_INVALIDARG;

    const SplitPath parts = Split(path);
    std::string lastCopy(parts.last);  // the path may live in one of the outputs
    directory = std::string(parts.directory);
    last = std::move(lastCopy);
    return S_OK;
}

HRESULT QORSplitPath(const QORUnicodeString& path, QORUnicodeString& directory, QORUnicodeString& last)
{
    std::string directoryBytes;
    std::string lastBytes;
    QOR_RETURN_IF_FAILED(QORSplitPathEx(path, directoryBytes, lastBytes));
    directory = std::move(directoryBytes);
    last = std::move(lastBytes);
    return S_OK;
}

HRESULT QORMakePath(QORUnicodeString& path, const QORUnicodeString& component)
{
    if (HasZeroCharacter(path) || HasZeroCharacter(component))
        return E_INVALIDARG;
    path = varnholt::JoinPath(path, component);
    return S_OK;
}

HRESULT QORGetRealPath(const QORUnicodeString& path, QORUnicodeString& realPath)
{
    const bool relative = varnholt::RootOf(path).empty();
    const std::string base = relative ? WorkingDirectory() : std::string();
    if (path.IsEmpty() || HasZeroCharacter(path) || (relative && base.empty())) {
        realPath = path;
        return E_INVALIDARG;
    }
    realPath = relative ? Normalised(varnholt::JoinPath(base, path)) : Normalised(path);
    return S_OK;
}

QORUnicodeString varnholt::RealPathOrSame(const QORUnicodeString& path)
{
    QORUnicodeString realPath;
    return SUCCEEDED(QORGetRealPath(path, realPath)) ? realPath : path;
}

HRESULT QORIsAbsolutePath(const QORUnicodeString& path)
{
    return varnholt::RootOf(path).empty() ? S_FALSE : S_OK;
}

HRESULT QORGetPrintablePath(const QORUnicodeString& path, QORUnicodeString& printable)
{
    printable = path;
    return S_OK;
}

HRESULT QORMakeLogicalPath(const QORUnicodeString& path, QORUnicodeString& logical)
{
    logical = path;
    return S_OK;
}

HRESULT CheckFileName(const QORUnicodeString& name)
{
    const auto isForbidden = [](char character) {
        return static_cast<unsigned char>(character) < ' '
               || std::string_view("/\\:*?\"<>|").find(character) != std::string_view::npos;
    };
    return name == "." || name == ".." || std::ranges::any_of(name.View(), isForbidden) ? E_INVALIDARG : S_OK;
}

QORUnicodeString QORQuvFilePath::GetFileName() const
{
    return varnholt::FileNameOf(m_path);
}

QORUnicodeString QORQuvFilePath::GetBaseName() const
{
    const std::string_view name = Split(m_path).last;
    return name.substr(0, name.rfind('.'));
}

namespace varnholt {

std::string_view RootOf(std::string_view path)
{
    if (!path.empty() && IsPathSeparator(path[0]))
        return path.substr(0, 1);

    const auto isLetter = [](char character) { return (character | 0x20) >= 'a' && (character | 0x20) <= 'z'; };
    const bool drive = path.size() >= 2 && isLetter(path[0]) && path[1] == ':';
    return drive && (path.size() == 2 || IsPathSeparator(path[2])) ? path.substr(0, 3) : std::string_view();
}

QORUnicodeString FileNameOf(const QORUnicodeString& path)
{
    return HasZeroCharacter(path) ? std::string_view() : Split(path).last;
}

QORUnicodeString DirectoryOf(const QORUnicodeString& path)
{
    return HasZeroCharacter(path) ? std::string_view() : Split(path).directory;
}

QORUnicodeString JoinPath(const QORUnicodeString& directory, const QORUnicodeString& name)
{
    const bool separated = !directory.IsEmpty() && IsPathSeparator(directory.View().back());
    return separated ? directory + name : directory + '/' + name;
}

QORUnicodeString WithNativeSeparators(const QORUnicodeString& path)
{
    std::string native = path.ToStdString();
    std::ranges::replace(native, '\\', '/');
    return native;
}

}  // namespace varnholt
