#include "varnholt/document/files/FileNames.h"

#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/system/Files.h"

namespace {

constexpr std::size_t kNone = std::string_view::npos;

struct NameEnding {
    std::size_t extension = kNone;  ///< Both are the offset after a dot.
    std::size_t remainder = kNone;

    std::size_t ExtensionLength(std::string_view path) const
    {
        return (remainder == kNone ? path.size() : remainder - 1) - extension;
    }
};

/// The last dot of the file part. A dot that begins the text starts no extension.
std::size_t FindDot(std::string_view path)
{
    const std::size_t found = path.find_last_of("./\\");
    return found != kNone && found > 0 && path[found] == '.' ? found : kNone;
}

NameEnding FindEnding(std::string_view path)
{
    const std::size_t dot = FindDot(path);
    if (dot == kNone)
        return {};

    const std::string_view tail = path.substr(dot + 1);
    const bool isVersion = !tail.empty() && tail.find_first_not_of("0123456789") == kNone;
    const std::size_t earlierDot = isVersion ? FindDot(path.substr(0, dot)) : kNone;
    return earlierDot == kNone ? NameEnding{dot + 1} : NameEnding{earlierDot + 1, dot + 1};
}

}  // namespace

void GetFileNamePosExtAndRem(const QORUnicodeString& path, int& extensionPosition, int& extensionLength,
                             int& remainderPosition, int& remainderLength)
{
    const auto characters = [&path](std::size_t offset, std::size_t bytes) {
        return QORUnicodeString(path.View().substr(offset, bytes)).GetLengthInChar();
    };
    const NameEnding ending = FindEnding(path);
    extensionPosition = ending.extension == kNone ? -1 : characters(0, ending.extension);
    extensionLength = ending.extension == kNone ? 0 : characters(ending.extension, ending.ExtensionLength(path));
    remainderPosition = ending.remainder == kNone ? -1 : characters(0, ending.remainder);
    remainderLength = ending.remainder == kNone ? 0 : characters(ending.remainder, kNone);
}

QORUnicodeString GetFileExtensionName(const QORUnicodeString& path)
{
    const NameEnding ending = FindEnding(path);
    if (ending.extension == kNone)
        return {};
    return path.View().substr(ending.extension, ending.ExtensionLength(path));
}

HRESULT IsCatalogType(const QORUnicodeString* type)
{
    if (!type)
        return E_FAIL;
    return *type == "feat" || *type == "QORfct" ? S_OK : S_FALSE;
}

QORUnicodeString BuildNameFromUuid(const QORUuid& uuid)
{
    return uuid.UUID_to_chaine();
}

std::size_t QORwcslen(const unsigned short* text)
{
    std::size_t length = 0;
    while (text && text[length] != 0)
        ++length;
    return length;
}

int QORTyxIsFileReadOnly(const QORUnicodeString& path)
{
    const HRESULT access = _QORFileAccess(path, QORFileAccessMode::Write);
    return access == E_ACCESSDENIED || access == varnholt::kWriteProtected ? 1 : 0;
}
