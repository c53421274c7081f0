#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"

#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/PosixFile.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/vault/VaultFiles.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace varnholt;

namespace {

constexpr std::string_view kTemporaryFolder = "Temporary";
constexpr std::string_view kLargeFileProtocol = "largefile";
constexpr std::string_view kLocalLargeFileProtocol = "fileLF";

[[nodiscard]] HRESULT GetLockBytes(const QORHovUrl& url, QORRef<QORILockBytes2>& lockBytes)
{
    std::string path;
    QOR_RETURN_IF_FAILED(vault::GetFileOf(url, path));
    return QORCreateFileILockBytes2(path, lockBytes);
}

[[nodiscard]] HRESULT Copy(QORILockBytes2& source, QORILockBytes2& target, std::uint64_t& size)
{
    LockBytesOpening reading;
    QOR_RETURN_IF_FAILED(reading.Open(source, STGM_READ));
    QOR_RETURN_IF_FAILED(QORILockBytes2Services::GetSize(source, size));
    if (&source == &target)
        return S_OK;

    LockBytesOpening writing;
    QOR_RETURN_IF_FAILED(writing.Open(target, STGM_READWRITE));
    QOR_RETURN_IF_FAILED(target.SetSize(0));
    std::vector<std::uint8_t> block(std::min<std::uint64_t>(size, kCopyBlockSize));
    for (std::uint64_t offset = 0; offset < size; offset += block.size()) {
        const std::size_t count = std::min<std::uint64_t>(block.size(), size - offset);
        QOR_RETURN_IF_FAILED(ReadExactly(source, offset, block.data(), count));
        QOR_RETURN_IF_FAILED(WriteExactly(target, offset, block.data(), count));
    }
    QOR_RETURN_IF_FAILED(target.Flush());  // someone else may keep the target open
    return writing.Close();
}

}  // namespace

HRESULT QORHovUrlAndStreamManager::OpenConnection(const QORHovUrl& url,
                                                  std::unique_ptr<QORHovURLConnection>& connection, const QORUuid*)
{
    return QORHovURLConnection::OpenOnFile(url, url, connection);
}

bool QORHovUrlAndStreamManager::IsUrlInUse(const QORHovUrl& url)
{
    std::string path;
    return SUCCEEDED(vault::GetFileOf(url, path)) && vault::IsInUse(path);
}

HRESULT QORHovUrlAndStreamManager::GetStreamSize(const QORHovUrl& url, std::uint64_t& size)
{
    size = 0;
    QORRef<QORILockBytes2> content;
    QOR_RETURN_IF_FAILED(GetLockBytes(url, content));
    return QORILockBytes2Services::GetSize(*content, size);
}

HRESULT QORHovUrlAndStreamManager::AppendBufferInUrl(const QORHovUrl& url, const void* bytes, std::size_t length)
{
    if (!bytes && length > 0)
        return E_INVALIDARG;
    QORRef<QORILockBytes2> content;
    QOR_RETURN_IF_FAILED(GetLockBytes(url, content));

    LockBytesOpening writing;
    QOR_RETURN_IF_FAILED(writing.Open(*content, STGM_READWRITE));
    std::uint64_t size = 0;
    QOR_RETURN_IF_FAILED(QORILockBytes2Services::GetSize(*content, size));
    QOR_RETURN_IF_FAILED(WriteExactly(*content, size, bytes, length));
    return writing.Close();
}

HRESULT QORHovUrlAndStreamManager::CopyILB2ToILB2(QORILockBytes2* source, QORILockBytes2* target)
{
    std::uint64_t size = 0;
    return source && target ? Copy(*source, *target, size) : E_INVALIDARG;
}

HRESULT QORHovUrlAndStreamManager::CopyUrlToUrl(const QORHovUrl& source, const QORHovUrl& target, bool, const QORUuid*)
{
    QORRef<QORILockBytes2> from;
    QORRef<QORILockBytes2> to;
    QOR_RETURN_IF_FAILED(GetLockBytes(source, from));
    QOR_RETURN_IF_FAILED(GetLockBytes(target, to));
    std::uint64_t size = 0;
    QOR_RETURN_IF_FAILED(Copy(*from, source == target ? *from : *to, size));
    return size > 0 ? S_OK : S_FALSE;
}

HRESULT QORHovUrlAndStreamManager::SupportFileAccess(const QORHovUrl& url)
{
    return YesOrNo(url.HasFileProtocol());
}

HRESULT QORHovUrlAndStreamManager::CreateUrlFromUrlPattern(const QORHovUrl& pattern, QORHovUrl& url)
{
    const std::string name = pattern.GetText().ToStdString();
    const bool valid = pattern.HasFileProtocol() && (name.empty() || vault::IsPlainFileName(name));
    url = {};
    if (!valid)
        return E_INVALIDARG;

    std::string folder;
    QOR_RETURN_IF_FAILED(name.empty() ? vault::GetPrivateFolder(kTemporaryFolder, folder)
                                      : vault::MakeFreshFolder(kTemporaryFolder, folder));
    url = vault::NativeUrl(folder + "/" + (name.empty() ? RandomFileName() : name));
    return S_OK;
}

HRESULT QORHovUrlAndStreamManager::ReleaseURL(const QORHovUrl& url)
{
    return url.IsNativePath() ? vault::RemovePrivateFile(url.GetText().ToStdString()) : S_FALSE;
}

HRESULT QORHovUrlAndStreamManager::ReleaseWorkingFile(const QORHovUrl& url)
{
    if (!url.IsNativePath())
        return E_INVALIDARG;
    std::string path;
    QOR_RETURN_IF_FAILED(vault::GetFileOf(url, path));
    if (vault::IsInUse(path))
        return S_FALSE;
    const HRESULT result = vault::RemovePrivateFile(path);
    return result == S_FALSE ? vault::RemoveFile(path) : result;
}

HRESULT QORHovUrlAndStreamManager::SupportLargeFile(const QORHovUrl& url)
{
    const std::string_view protocol = url.GetProtocol().View();
    return YesOrNo(protocol == kLargeFileProtocol || protocol == kLocalLargeFileProtocol);
}

HRESULT QORHovUrlAndStreamManager::ComputeURLForLargeFileAccess(const QORHovUrl& pattern, QORHovUrl& url)
{
    const bool valid = SupportLargeFile(pattern) == S_OK;
    url = valid ? QORHovUrl(pattern.GetProtocol(), pattern.GetLocation(),
                            RandomFileName() + "/" + FileNameOf(pattern.GetText()))
                : QORHovUrl();
    return valid ? S_OK : E_INVALIDARG;
}

HRESULT QORHovUrlAndStreamManager::CreateHardLinkW(const QORHovUrl& source, const QORHovUrl& pattern, QORHovUrl& link)
{
    QORHovUrl fresh;
    std::string sourcePath;
    std::string linkPath;
    QOR_RETURN_IF_FAILED(ComputeURLForLargeFileAccess(pattern, fresh));
    QOR_RETURN_IF_FAILED(vault::GetFileOf(source, sourcePath));
    QOR_RETURN_IF_FAILED(vault::GetFileOf(fresh, linkPath));
    QOR_RETURN_IF_FAILED(vault::LinkFile(sourcePath, linkPath));
    link = fresh;
    return S_OK;
}

HRESULT QORHovUrlAndStreamManager::ConvertHardLinkUrlToPath(const QORHovUrl& link, QORUnicodeString& path)
{
    std::string file;
    const HRESULT result = SupportLargeFile(link) == S_OK ? vault::GetFileOf(link, file) : E_INVALIDARG;
    path = file;
    return result;
}
