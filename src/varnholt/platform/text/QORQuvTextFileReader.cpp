#include "varnholt/platform/text/QORQuvTextFileReader.h"

#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/text/QORQuvUTF8String.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr HRESULT kFileNotFound = MakeResult(0x80070002);
constexpr HRESULT kAccessDenied = MakeResult(0x80070005);

}  // namespace

QORQuvTextFileReader::QORQuvTextFileReader(QORUnicodeString path, unsigned flags)
    : m_path(std::move(path))
    , m_flags(flags)
{
}

std::vector<QORUnicodeString> QORQuvTextFileReader::ReadLines() const
{
    std::vector<QORUnicodeString> lines;
    QORQuvUTF8String text;
    if (FAILED(ReadAll(text)))
        return lines;

    for (std::string_view rest = text; !rest.empty();) {
        std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(line.size() + 1, rest.size()));
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!(m_flags & SkipBlankLines) || line.find_first_not_of(" \t") != std::string_view::npos)
            lines.emplace_back(line);
    }
    return lines;
}

HRESULT QORQuvTextFileReader::ReadAll(QORQuvUTF8String& text) const
{
    std::FILE* file = std::fopen(m_path.ConvertToChar(), "rbe");
    if (!file)
        return errno == ENOENT ? kFileNotFound : errno == EACCES ? kAccessDenied : E_FAIL;
    varnholt::ScopeExit close([&] { std::fclose(file); });

    std::string content;
    char block[16384];
    while (const std::size_t count = std::fread(block, 1, sizeof block, file))
        content.append(block, count);
    if (std::ferror(file))
        return E_FAIL;

    if (content.starts_with(kByteOrderMark))
        content.erase(0, kByteOrderMark.size());
    text = std::move(content);
    return S_OK;
}
