/*
 * Turns native paths into addresses and copies content between two addresses for the foreign
 * document code.
 */
#include "varnholt/exchange/foreign/ForeignFiles.h"

#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/platform/vault/VaultFiles.h"

namespace varnholt {

QORHovUrl UrlOfFile(const QORUnicodeString& path)
{
    QORHovUrl url;
    // An empty path gives an address that is not set, which no service takes.
    static_cast<void>(QORHovUrlUtils::FromNativeFilePathToUrl(path, url));
    return url;
}

[[nodiscard]] HRESULT CopyContent(const QORHovUrl& source, const QORHovUrl& target)
{
    std::string sourceFile;
    std::string targetFile;
    QOR_RETURN_IF_FAILED(vault::GetFileOf(source, sourceFile));
    QOR_RETURN_IF_FAILED(vault::GetFileOf(target, targetFile));
    // The resolved files are compared, not the addresses, because different addresses can lead to
    // one file. If either lookup fails, the function has returned before anything is copied.
    if (!QORIdenticaleFile(sourceFile, targetFile))
        QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::CopyUrlToUrl(source, target));
    return S_OK;
}

}  // namespace varnholt
