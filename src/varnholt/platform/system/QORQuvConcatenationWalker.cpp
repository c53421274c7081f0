#include "varnholt/platform/system/QORQuvConcatenationWalker.h"

#include "varnholt/platform/system/Environment.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/Resources.h"
#include "varnholt/platform/text/QORQuvRegex.h"
#include "varnholt/platform/text/QORToken.h"

#include <algorithm>
#include <dirent.h>
#include <memory>

namespace {

std::vector<std::string> SortedNamesIn(const QORUnicodeString& folder)
{
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(folder.ConvertToChar()), closedir);
    while (const dirent* entry = directory ? readdir(directory.get()) : nullptr)
        names.emplace_back(entry->d_name);
    std::ranges::sort(names);
    return names;
}

}  // namespace

QORQuvConcatenationWalker::QORQuvConcatenationWalker(const char* variable, const char* relativeFolder,
                                                     const char* includePattern)
{
    QORQuvRegex pattern;
    pattern.Compile(includePattern);
    for (const QORUnicodeString& directory : GetDirectories(variable)) {
        const QORUnicodeString folder = varnholt::JoinPath(directory, relativeFolder);
        for (const std::string& name : SortedNamesIn(folder)) {
            const QORUnicodeString path = varnholt::JoinPath(folder, name);
            if (pattern.Match(name) && varnholt::IsRegularFile(path))
                m_files.emplace_back(path);
        }
    }
}

std::vector<QORUnicodeString> QORQuvConcatenationWalker::GetDirectories(const char* variable)
{
    const char* list = QORGetEnv(variable);
    if (!list && varnholt::ViewOf(variable) == "QORInstallPath")
        return {QORUnicodeString(varnholt::ResourceFolder())};
    return QORToken::Split(varnholt::ViewOf(list), ":");
}
