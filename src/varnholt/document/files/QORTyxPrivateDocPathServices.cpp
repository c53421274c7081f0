#include "varnholt/document/files/QORTyxPrivateDocPathServices.h"

#include "varnholt/document/files/FileNames.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/text/QORToken.h"

#include <algorithm>
#include <vector>

namespace {

using Folders = std::vector<QORUnicodeString>;

/// The folders of a path from the outermost inwards, and its file name.
/// A root is the first folder, without its separator: "D:", or the empty text for "/".
[[nodiscard]] HRESULT SplitIntoDirs(const QORUnicodeString& path, Folders& folders, QORUnicodeString& fileName)
{
    QOR_ASSERT_TEXT(folders.empty(), "0 == oListOfDir.Size()");
    QORUnicodeString directory;
    QOR_RETURN_IF_FAILED(QORSplitPath(path, directory, fileName));
    if (path == fileName)
        return S_OK;

    folders = QORToken::Split(directory, "/\\");
    if (varnholt::RootOf(path).size() == 1)
        folders.emplace(folders.begin());
    return S_OK;
}

QORUnicodeString JoinLike(const QORUnicodeString& model, const Folders& folders, const QORUnicodeString& fileName)
{
    const char separator = model.Contains("\\") && !model.StartsWith("/") ? '\\' : '/';
    QORUnicodeString path;
    for (const QORUnicodeString& folder : folders)
        path.Append(folder).Append(separator);
    return path + fileName;
}

}  // namespace

HRESULT QORTyxPrivateDocPathServices::GetRelativePath(const QORUnicodeString& pointing, const QORUnicodeString& pointed,
                                                      QORUnicodeString& relative)
{
    QOR_ASSERT_TEXT(relative.IsEmpty(), "0 == oPointedDocRelativePath.GetLengthInChar()");
    Folders from;
    Folders to;
    QORUnicodeString fileName;
    if (FAILED(SplitIntoDirs(pointing, from, fileName)) || FAILED(SplitIntoDirs(pointed, to, fileName)))
        return E_FAIL;

    const auto [ownFrom, ownTo] = std::ranges::mismatch(
        from, to, [](const QORUnicodeString& a, const QORUnicodeString& b) { return a.EqualsIgnoringCase(b); });
    if (ownFrom == from.begin())
        return E_FAIL;

    Folders steps(static_cast<std::size_t>(from.end() - ownFrom), "..");
    steps.insert(steps.end(), ownTo, to.end());
    relative = JoinLike(pointing, steps, fileName);
    return S_OK;
}

HRESULT QORTyxPrivateDocPathServices::GetAbsolutePath(const QORUnicodeString& pointing,
                                                      const QORUnicodeString& relative, QORUnicodeString& absolute)
{
    QOR_ASSERT_TEXT(absolute.IsEmpty(), "0 == oPointedDocAbsolutePath.GetLengthInChar()");
    Folders folders;
    Folders steps;
    QORUnicodeString fileName;
    if (FAILED(SplitIntoDirs(pointing, folders, fileName)) || FAILED(SplitIntoDirs(relative, steps, fileName)))
        return E_FAIL;

    auto step = steps.begin();
    for (; step != steps.end() && *step == ".."; ++step) {
        if (folders.size() < 2)
            return E_FAIL;
        folders.pop_back();
    }
    folders.insert(folders.end(), step, steps.end());

    const bool isNetworkPath = pointing.StartsWith("\\\\");
    absolute = (isNetworkPath ? "\\" : "") + JoinLike(pointing, folders, fileName);
    return S_OK;
}

HRESULT QORTyxPrivateDocPathServices::GetRealPath(const QORUnicodeString& path, QORUnicodeString& realPath)
{
    return QORGetRealPath(path, realPath);
}

QORUnicodeString QORTyxPrivateDocPathServices::GetFileNameInRTV(const QORUnicodeString& path,
                                                                const QORUnicodeString& type, bool catalogsOnly)
{
    QORUnicodeString fileName = varnholt::FileNameOf(path);
    if (catalogsOnly && !varnholt::IsCatalog(type))
        return fileName;

    auto* find = QORGetFunction<FindInRTVFunction>("QORSpekhold", "QORZerkFindInRTV");
    return find ? find(fileName) : QORUnicodeString();
}
