#include "varnholt/platform/vault/VaultFiles.h"

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/platform/storage/PosixFile.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/text/QORMD5.h"
#include "varnholt/platform/vault/QORHovEnv.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

QORHovEnv QORHovEnv::env;

namespace varnholt::vault {
namespace {

/// The process's own temporary folder, made at the first need.
class PrivateRoot {
public:
    static PrivateRoot& Instance()
    {
        static auto* const instance = varnholt::NeverFreed<PrivateRoot>();  // documents may be released during exit
        return *instance;
    }

    [[nodiscard]] HRESULT Get(std::string& path)
    {
        const std::scoped_lock lock(m_mutex);
        if (m_path.empty())
            QOR_RETURN_IF_FAILED(Create());
        path = m_path;
        return S_OK;
    }

    /// Empty while there is none.
    std::string Path()
    {
        const std::scoped_lock lock(m_mutex);
        return m_path;
    }

private:
    [[nodiscard]] HRESULT Create()
    {
        std::error_code error;
        const fs::path parent = fs::canonical(QORGetTempDirectory().ToStdString(), error);
        if (error)
            return STG_E_PATHNOTFOUND;
        const std::string path = parent / ("varnholt-" + RandomFileName());
        if (::mkdir(path.c_str(), S_IRWXU) != 0)
            return StorageResultOf(errno, STG_E_WRITEFAULT);

        m_path = path;
        m_owner = ::getpid();
        std::atexit([] { Instance().Remove(); });
        return S_OK;
    }

    void Remove() const
    {
        std::error_code ignored;
        if (m_owner == ::getpid())  // a forked child leaves it to its parent
            fs::remove_all(m_path, ignored);
    }

    std::mutex m_mutex;
    std::string m_path;
    pid_t m_owner = 0;
};

/// How many connections have each file.
struct FilesInUse {
    static FilesInUse& Instance()
    {
        static auto* const instance = varnholt::NeverFreed<FilesInUse>();
        return *instance;
    }

    std::mutex mutex;
    std::unordered_map<std::string, unsigned> counts;
};

/// One use of a file. The entry that counts the uses of the file keeps its key in place while it counts, so that a
/// path that is its own key, as nearly every one is, is kept there alone.
struct UseMark {
    explicit UseMark(std::string given)
        : path(std::move(given))
    {
    }
    UseMark(const UseMark&) = delete;
    UseMark& operator=(const UseMark&) = delete;

    ~UseMark()
    {
        if (!entry)
            return;
        FilesInUse& files = FilesInUse::Instance();
        const std::scoped_lock lock(files.mutex);
        if (--entry->second == 0)
            files.counts.erase(files.counts.find(entry->first));
    }

    std::pair<const std::string, unsigned>* entry = nullptr;
    std::string path;  ///< As given, where it is not the key.
};

/// Whether a path is absolute and holds no empty, "." or ".." component, which its normal form would take away.
bool IsNormalAbsolute(std::string_view path)
{
    if (!path.starts_with('/'))
        return false;
    for (std::size_t start = 1; start < path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view component = path.substr(start, end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string UseKeyOf(const std::string& path)
{
    // Nearly every path that a document is saved to is normal already.
    if (IsNormalAbsolute(path))
        return path;
    std::error_code ignored;
    return fs::absolute(path, ignored).lexically_normal();
}

[[nodiscard]] HRESULT MakePrivateFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), S_IRWXU) == 0 || errno == EEXIST ? S_OK : StorageResultOf(errno, STG_E_WRITEFAULT);
}

}  // namespace

HRESULT GetPrivateFolder(std::string_view name, std::string& folder)
{
    QOR_RETURN_IF_FAILED(PrivateRoot::Instance().Get(folder));
    folder.append("/").append(name);
    return MakePrivateFolder(folder);
}

HRESULT MakeFreshFolder(std::string_view privateFolderName, std::string& folder)
{
    QOR_RETURN_IF_FAILED(GetPrivateFolder(privateFolderName, folder));
    folder += "/" + RandomFileName();
    return MakePrivateFolder(folder);
}

HRESULT RemovePrivateFile(const std::string& path)
{
    // The folder is resolved first, so that neither ".." nor a symbolic link makes an outside file pass for ours.
    std::error_code error;
    const std::string root = PrivateRoot::Instance().Path();
    const fs::path folder = fs::weakly_canonical(fs::path(path).parent_path(), error);
    if (error || root.empty() || !folder.native().starts_with(root + "/"))
        return S_FALSE;

    QOR_RETURN_IF_FAILED(RemoveFile(folder / fs::path(path).filename()));
    if (folder.parent_path() != root)
        ::rmdir(folder.c_str());
    return S_OK;
}

HRESULT GetChosenFolder(const std::string& setting, const char* variable, std::string_view privateName,
                        std::string& folder)
{
    folder = setting.empty() ? ViewOf(QORGetEnv(variable)) : setting;
    return folder.empty() ? GetPrivateFolder(privateName, folder) : MakeDirectories(folder);
}

std::string DigestOf(const QORHovUrl& url)
{
    QORMD5::Builder digest;
    for (const std::string_view part : {url.GetProtocol().View(), url.GetLocation().View(), url.GetText().View()}) {
        digest.Update(AsOctets(std::to_string(part.size()) + ":"));
        digest.Update(AsOctets(part));
    }
    return digest.Finish().ConvertToHexaString();
}

std::string FileNameEnding(std::string_view text)
{
    constexpr std::size_t kLongest = 160;
    std::string ending(text.substr(text.size() - std::min(text.size(), kLongest)));
    std::ranges::replace_if(
        ending, [](unsigned char c) { return c == '/' || c == '\\' || c < ' '; }, '_');
    return ending;
}

bool IsPlainFileName(std::string_view text)
{
    using namespace std::string_view_literals;
    return !text.empty() && text != "." && text != ".." && text.find_first_of("/\\\0"sv) == text.npos;
}

HRESULT GetFileOf(const QORHovUrl& url, std::string& path)
{
    path.clear();
    if (!url.IsSet())
        return E_INVALIDARG;
    if (url.IsNativePath()) {
        if (url.GetText().IsEmpty() || url.GetText().View().find('\0') != std::string_view::npos)
            return STG_E_INVALIDNAME;
        path = url.GetText().ToStdString();
        return S_OK;
    }

    std::string folder;
    QOR_RETURN_IF_FAILED(GetChosenFolder(QORHovEnv::env.vaultFolder, "VARNHOLT_VAULT_FOLDER", "Vault", folder));
    path = folder + "/" + DigestOf(url) + "-" + FileNameEnding(url.GetText());
    return S_OK;
}

QORHovUrl NativeUrl(const std::string& path)
{
    return {QORHovUrl::FileProtocol(), "", path};
}

std::shared_ptr<const std::string> MarkInUse(const std::string& path)
{
    FilesInUse& files = FilesInUse::Instance();
    std::string key = UseKeyOf(path);
    const bool isKey = key == path;
    auto mark = std::make_shared<UseMark>(isKey ? std::string() : path);
    {
        const std::scoped_lock lock(files.mutex);
        auto& entry = *files.counts.try_emplace(std::move(key), 0).first;
        ++entry.second;
        mark->entry = &entry;
    }
    const std::string& marked = isKey ? mark->entry->first : mark->path;
    return {std::move(mark), &marked};
}

bool IsInUse(const std::string& path)
{
    FilesInUse& files = FilesInUse::Instance();
    const std::scoped_lock lock(files.mutex);
    return files.counts.contains(UseKeyOf(path));
}

HRESULT LinkFile(const std::string& source, const std::string& target)
{
    QOR_RETURN_IF_FAILED(PosixFile().OpenForReading(source));
    QOR_RETURN_IF_FAILED(FileFaults::Check(FileOperation::Write, target));

    // Not named like a replacement that a save writes, which a save into this folder could take for one left behind.
    const std::string temporary = fs::path(target).replace_filename(".varnholt-" + RandomFileName() + ".link");
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        QOR_RETURN_IF_FAILED(QORHovUrlAndStreamManager::CopyUrlToUrl(NativeUrl(source), NativeUrl(target)));
        return S_OK;
    }
    const bool renamed = ::rename(temporary.c_str(), target.c_str()) == 0;
    const HRESULT result = renamed ? S_OK : StorageResultOf(errno, STG_E_WRITEFAULT);
    ::unlink(temporary.c_str());  // a rename between two names of one file succeeds and leaves both
    return result;
}

HRESULT RemoveFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT ? S_OK : StorageResultOf(errno, STG_E_WRITEFAULT);
}

}  // namespace varnholt::vault
