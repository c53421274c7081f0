#include "varnholt/document/files/SearchOrder.h"

#include "varnholt/document/identity/QORITyxDocLocatorsSettingAtt.h"
#include "varnholt/platform/settings/QORSettingRepository.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/text/QORToken.h"

namespace {

QORUnicodeString ReadSearchOrderText()
{
    const QORSettingRepository* repository = QORSettingRepository::GetRepository(varnholt::kLinkSettings);
    QORUnicodeString text;
    if (!repository || repository->ReadSetting(varnholt::kPathsSetting, text) != QORSettingRepository::kAbsent)
        return text;

    QORString olderText;
    repository->ReadSetting(varnholt::kOlderPathsSetting, olderText);
    return olderText;
}

std::vector<QORUnicodeString> SplitFolders(const QORUnicodeString& text)
{
    return QORToken::Split(text, SearchOrderSeparator());
}

}  // namespace

HRESULT QORGetSearchOrderDirectories(QORListValQORUnicodeString** directories, bool printable)
{
    if (!directories)
        return E_FAIL;
    const QORUnicodeString text = ReadSearchOrderText();
    *directories = text.IsEmpty() ? nullptr : new QORListValQORUnicodeString;
    for (QORUnicodeString& folder : SplitFolders(text)) {
        if (!printable || SUCCEEDED(QORGetPrintablePath(folder, folder)))
            (*directories)->Append(std::move(folder));
    }
    return *directories ? S_OK : S_FALSE;
}

HRESULT QORPutSearchOrderDirectories(const QORListValQORUnicodeString* directories, bool logical)
{
    QORSettingRepository* repository = QORSettingRepository::GetRepository(varnholt::kLinkSettings);
    if (!directories || !repository)
        return E_FAIL;

    QORUnicodeString text;
    for (const QORUnicodeString& folder : *directories) {
        if (folder.Contains(SearchOrderSeparator()))
            return E_INVALIDARG;
        QORUnicodeString logicalFolder;
        text += logical && SUCCEEDED(QORMakeLogicalPath(folder, logicalFolder)) ? logicalFolder : folder;
        text += SearchOrderSeparator();
    }

    if (repository->WriteSetting(varnholt::kPathsSetting, text) < 1)
        return E_ACCESSDENIED;
    repository->WriteSetting(varnholt::kOlderPathsSetting, QORString(text));
    repository->Commit();
    return repository->SaveRepository();
}

bool GetSearchOrder(QORListValQORString& directories)
{
    const QORUnicodeString text = ReadSearchOrderText();
    for (const QORUnicodeString& folder : SplitFolders(text))
        directories.Append(folder);
    return !text.IsEmpty();
}

void StorageToSearchOrder(const QORUnicodeString& path, QORUnicodeString& fullPath, bool& found)
{
    found = SUCCEEDED(QORFindPath(varnholt::FileNameOf(path), ReadSearchOrderText(), fullPath));
}

bool LinkExistUnicodeName(const QORUnicodeString& path)
{
    return varnholt::IsRegularFile(path);
}
