// The texts by which documents are found: paths, the order of the locators, the search-order folders and the white list
// of catalogs. The input is two texts, one a line.

#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/files/QORFileDocLocAdapter.h"
#include "varnholt/document/files/QORTyxPrivateDocPathServices.h"
#include "varnholt/document/files/SearchOrder.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORDocLocatorManager.h"
#include "varnholt/document/identity/QORIDocDescriptor.h"
#include "varnholt/document/identity/QORITyxDocLocatorsSettingAtt.h"
#include "varnholt/naming/locating/CatalogWhiteList.h"
#include "varnholt/platform/settings/QORSettingRepository.h"

#include <cstdlib>

namespace {

using Paths = QORTyxPrivateDocPathServices;

void UseAsPaths(const QORUnicodeString& first, const QORUnicodeString& second)
{
    int position = 0, length = 0, remainderPosition = 0, remainderLength = 0;
    GetFileNamePosExtAndRem(first, position, length, remainderPosition, remainderLength);
    if (position >= 0 && first.SubString(position, length) != GetFileExtensionName(first))
        std::abort();

    QORUnicodeString real, realAgain, relative, absolute, moved;
    if (SUCCEEDED(Paths::GetRealPath(first, real))
        && (FAILED(Paths::GetRealPath(real, realAgain)) || realAgain != real))
        std::abort();
    // Any answer will do: only a crash is a finding.
    static_cast<void>(Paths::GetRelativePath(first, second, relative));
    // Any answer will do: only a crash is a finding.
    static_cast<void>(Paths::GetAbsolutePath(first, second, absolute));
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORFileDocLocStartup().GetNewPath(first, "feat", moved));
}

void UseAsSettings(const QORUnicodeString& first, const QORUnicodeString& second)
{
    QORSettingRepository& settings = *QORSettingRepository::GetRepository(varnholt::kLinkSettings);
    settings.WriteSetting(varnholt::kDocLocatorsSetting, QORString(first));
    settings.WriteSetting(varnholt::kPathsSetting, second);
    QORListValQORString folders;
    GetSearchOrder(folders);

    QORRef<QORIDocId> pointed, pointing;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORTyxDocIdFinder::RecoverDocId("File", first, "", &pointed.Out()));
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORTyxDocIdFinder::RecoverDocId("File", second, "", &pointing.Out()));
    QORRef<QORIDocDescriptor> descriptor;
    QORDocLocatorManager* manager = QORDocLocatorManager::GetDocLocatorManager();
    // Any answer will do: only a crash is a finding.
    static_cast<void>(manager->Retrieve(pointed.Get(), &descriptor.Out(), pointing.Get()));
    static_cast<void>(manager->ResetUserSettingsValue());  // any answer will do: only a crash is a finding
    QORDocLocatorManager::DeleteDocLocatorManager();
}

void UseAsWhiteList(const QORUnicodeString& json)
{
    static QORCatalogWhiteList list;
    QORUnicodeString dumped;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORDbgCreateCatalogSettingsFromJSON(json));
    static_cast<void>(QORDbgDumpCatalogSettingsAsJSON(dumped));
    if (FAILED(QORZerkReadCatalogWhiteListSettings(&list)))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QORSettingRepository::SetFolders("/dev/null");  // nothing is read, and nothing can be saved
    setenv("QORStartupPath", "/none/startup;/none/other/startup", 0);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view first = input.substr(0, input.find('\n'));
    const std::string_view second = input.substr(std::min(size, first.size() + 1));
    UseAsPaths(first, second);
    UseAsSettings(first, second);
    UseAsWhiteList(input);
    return 0;
}
