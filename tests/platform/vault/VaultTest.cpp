#include "support/platform/Storages.h"
#include "support/platform/TemporaryFolder.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/platform/storage/FileFaults.h"
#include "varnholt/platform/vault/QORHovEnv.h"
#include "varnholt/platform/vault/QORHovFileDescriptionServices.h"
#include "varnholt/platform/vault/QORHovLocalFileLocker.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace varnholt::test {
namespace {

namespace fs = std::filesystem;
using Manager = QORHovUrlAndStreamManager;

class Vault : public testing::Test {
protected:
    Vault() { QORHovEnv::env.vaultFolder = m_folder.Path("vault"); }

    QORHovUrl File(std::string_view name, std::string_view content) const
    {
        return {"file", "", m_folder.WriteFile(name, content)};
    }

    static std::string PathOf(const QORHovUrl& url)
    {
        QORHovUrl physical;
        EXPECT_EQ(QORHovUrlExposedServices::GetPhysicalUrlPath(url, physical), S_OK);
        return physical.GetText().ToStdString();
    }

    TemporaryFolder m_folder;
};

TEST_F(Vault, NoAddressLeadsOutOfItsFolderOrMeetsAnother)
{
    const QORHovUrl urls[] = {
        {"TRIXELVS", "site", "../../escape"},
        {"TRIXELVS", "site", ".._.._escape"},
        {"TRIXELVS", "..", ".."},
        {"TRIXELVS", "", "/etc/passwd"},
        {"../..", "x", ""},
        {"file", "LocalVaultPXn", "../up"},
        {"ab", "c", "d"},
        {"a", "bc", "d"},
        {"fileLF", "", std::string("a\0b", 3)},
        {"FileNoCache", "", std::string(5000, 'x')},
    };
    std::set<std::string> paths;
    for (const QORHovUrl& url : urls) {
        EXPECT_EQ(Manager::AppendBufferInUrl(url, "x", 1), S_OK) << url.ToString();
        EXPECT_EQ(fs::canonical(PathOf(url)).parent_path(), fs::canonical(m_folder.Path("vault")));
        paths.insert(PathOf(url));
    }
    EXPECT_EQ(paths.size(), std::size(urls));
}

TEST_F(Vault, OnlyFileAddressesAreNativePaths)
{
    QORHovUrl url;
    QORUnicodeString path;
    ASSERT_EQ(QORHovUrlUtils::FromNativeFilePathToUrl("/a/b#c?d", url), S_OK);
    EXPECT_EQ(QORHovUrlUtils::FromUrlToNativeFilePath(url, path), S_OK);
    EXPECT_EQ(path, "/a/b#c?d");
    EXPECT_EQ(url.ToString(), "file:///a/b#c?d");
    EXPECT_EQ(Manager::SupportFileAccess(url), S_OK);

    url = {"TRIXELVS", "site", "id?query"};
    EXPECT_EQ(QORHovUrlUtils::FromUrlToNativeFilePath(url, path), E_INVALIDARG);
    EXPECT_EQ(Manager::SupportFileAccess(url), S_FALSE);
    EXPECT_EQ(url.GetSite() + " " + url.GetIdentifier() + " " + url.GetSearchPart(), "site id query");
    EXPECT_EQ(QORHovUrl().ConvertToString(path), E_FAIL);
}

TEST_F(Vault, AConnectionAndItsClonesKeepTheAddressInUse)
{
    const QORHovUrl url = File("working", "content");
    std::unique_ptr<QORHovURLConnection> connection;
    ASSERT_EQ(Manager::OpenConnection(url, connection), S_OK);
    std::unique_ptr<QORHovURLConnection> clone = connection->Clone();
    EXPECT_EQ(S_OK, connection->Close());

    QORHovUrl answered;
    QORRef<QORILockBytes2> lockBytes;
    EXPECT_EQ(connection->GetUrl(answered), S_OK);
    EXPECT_TRUE(FAILED(connection->GetILockBytes2(lockBytes)));
    ASSERT_EQ(clone->GetILockBytes2(lockBytes), S_OK);
    EXPECT_EQ(Manager::ReleaseWorkingFile(url), S_FALSE);

    clone.reset();
    EXPECT_EQ(ContentOf(*lockBytes), "content");
    EXPECT_TRUE(QORIRuzPowerIOLockBytes_var(lockBytes.Get()));
    EXPECT_EQ(Manager::ReleaseWorkingFile(url), S_OK);
    EXPECT_FALSE(fs::exists(PathOf(url)));
}

TEST_F(Vault, AFileIsInUseUnderEverySpellingOfItsPath)
{
    const std::string path = m_folder.WriteFile("dir/working", "content");
    const std::string folder = m_folder.Path("dir");
    const std::string relative = fs::relative(path).native();
    for (const std::string& opened : {path, folder + "/./working", relative}) {
        std::unique_ptr<QORHovURLConnection> connection;
        ASSERT_EQ(Manager::OpenConnection({"file", "", opened}, connection), S_OK);
        for (const std::string& spelling : {path, folder + "//working", folder + "/../dir/working", relative})
            EXPECT_TRUE(Manager::IsUrlInUse({"file", "", spelling})) << opened << " as " << spelling;
        EXPECT_FALSE(Manager::IsUrlInUse({"file", "", folder + "/other"})) << opened;
        connection.reset();
        EXPECT_FALSE(Manager::IsUrlInUse({"file", "", path})) << opened;
    }

    // Under two spellings at once, the file stays in use until the last connection goes, whichever that is.
    for (const bool normalFirst : {true, false}) {
        std::unique_ptr<QORHovURLConnection> normal, other;
        ASSERT_EQ(Manager::OpenConnection({"file", "", path}, normal), S_OK);
        ASSERT_EQ(Manager::OpenConnection({"file", "", folder + "/./working"}, other), S_OK);
        (normalFirst ? normal : other).reset();
        EXPECT_TRUE(Manager::IsUrlInUse({"file", "", path})) << normalFirst;
        (normalFirst ? other : normal).reset();
        EXPECT_FALSE(Manager::IsUrlInUse({"file", "", relative})) << normalFirst;
    }
}

TEST_F(Vault, ACopyReplacesItsTargetWholeOrNotAtAll)
{
    const std::string content = Noise(2'500'000);
    const QORHovUrl source = File("source", content), target = File("target", Noise(3'000'000, 2));
    EXPECT_EQ(Manager::CopyUrlToUrl(source, target, false), S_OK);
    EXPECT_EQ(Manager::CopyUrlToUrl(target, target), S_OK);
    EXPECT_EQ(Manager::CopyUrlToUrl({"file", "", m_folder.Path("./target")}, target), S_OK);
    EXPECT_EQ(Manager::CopyUrlToUrl({"TRIXELVS", "", "missing"}, target), STG_E_FILENOTFOUND);
    {
        int reads = 0;
        const FileFaults faults([&](FileOperation operation, auto&) {
            return operation == FileOperation::Read && ++reads == 2 ? STG_E_READFAULT : S_OK;
        });
        EXPECT_EQ(Manager::CopyUrlToUrl(source, target), STG_E_READFAULT);
    }
    EXPECT_TRUE(ReadFile(PathOf(target)) == content);

    EXPECT_EQ(Manager::CopyUrlToUrl(File("empty", ""), target), S_FALSE);
    EXPECT_EQ(Manager::AppendBufferInUrl(target, "ab", 2), S_OK);
    EXPECT_EQ(Manager::AppendBufferInUrl(target, "c", 1), S_OK);
    EXPECT_EQ(ReadFile(PathOf(target)), "abc");
}

TEST_F(Vault, TemporaryAddressesArePrivateAndOnlyTheyAreReleased)
{
    QORHovUrl named, other, stem;
    ASSERT_EQ(Manager::CreateUrlFromUrlPattern({"file", "", "a.txt"}, named), S_OK);
    ASSERT_EQ(Manager::CreateUrlFromUrlPattern({"file", "", "a.txt"}, other), S_OK);
    EXPECT_NE(named, other);
    const fs::path path = PathOf(named);
    EXPECT_EQ(path.filename(), "a.txt");
    EXPECT_EQ(fs::status(path.parent_path()).permissions(), fs::perms::owner_all);
    for (const char* name : {"..", "../a", "a/b", "a\\b"})
        EXPECT_EQ(Manager::CreateUrlFromUrlPattern({"file", "", name}, other), E_INVALIDARG) << name;

    const QORHovUrl outside = File("TemporaryCache/mine", "precious");
    fs::create_directory_symlink(m_folder.Path("TemporaryCache"), path.parent_path() / "link");
    EXPECT_EQ(Manager::ReleaseURL(outside), S_FALSE);
    EXPECT_EQ(Manager::ReleaseURL({"file", "", (path.parent_path() / "link/mine").native()}), S_FALSE);
    EXPECT_EQ(ReadFile(PathOf(outside)), "precious");
    fs::remove(path.parent_path() / "link");

    EXPECT_EQ(S_OK, Manager::CopyUrlToUrl(outside, named));
    EXPECT_EQ(Manager::ReleaseURL(named), S_OK);
    EXPECT_FALSE(fs::exists(path.parent_path()));

    ASSERT_EQ(Manager::CreateUrlFromUrlPattern({"file", "", ""}, stem), S_OK);
    EXPECT_EQ(Manager::ReleaseURL(stem), S_OK);
    EXPECT_EQ(Manager::CopyUrlToUrl(outside, {"file", "", stem.GetText() + "#.txt"}), S_OK);
}

TEST_F(Vault, ALargeFileIsSharedByAHardLink)
{
    const QORHovUrl source = File("big", "content");
    QORHovUrl link;
    QORUnicodeString path;
    EXPECT_EQ(Manager::CreateHardLinkW(source, {"TRIXELVS", "", "mesh.bin"}, link), E_INVALIDARG);
    ASSERT_EQ(Manager::CreateHardLinkW(source, {"largefile", "", "mesh.bin"}, link), S_OK);
    ASSERT_EQ(Manager::ConvertHardLinkUrlToPath(link, path), S_OK);
    EXPECT_TRUE(path.EndsWith("mesh.bin"));
    EXPECT_TRUE(fs::equivalent(path.ToStdString(), PathOf(source)));
}

TEST_F(Vault, AFileDescriptionPointsAtTheFileOrAtACopyThatOutlivesIt)
{
    using Services = QORHovFileDescriptionServices;
    const QORHovUrl file = File("part.txt", "content");
    const QORRef<QORILockBytes2> description = MemoryLockBytes("to be replaced");
    QORHovUrl pointed;
    EXPECT_EQ(Services::GetPointedUrl(file, pointed), S_OK);
    EXPECT_FALSE(pointed.IsSet());

    ASSERT_EQ(Services::CreateFileDescription(file, FD::FileDescriptionBehavior::Reference, *description), S_OK);
    EXPECT_EQ(Services::GetPointedUrl(File("description", ContentOf(*description)), pointed), S_OK);
    EXPECT_EQ(pointed, file);

    ASSERT_EQ(Services::CreateFileDescription(file, FD::FileDescriptionBehavior::Copy, *description), S_OK);
    EXPECT_EQ(S_OK, Manager::ReleaseWorkingFile(file));
    ASSERT_EQ(Services::GetPointedUrl(*description, pointed), S_OK);
    EXPECT_EQ(ReadFile(PathOf(pointed)), "content");

    EXPECT_EQ(description->SetSize(20), S_OK);
    EXPECT_EQ(Services::GetPointedUrl(*description, pointed), STG_E_DOCFILECORRUPT);
    EXPECT_EQ(Services::CreateFileDescription(file, FD::FileDescriptionBehavior::Reference, *description),
              STG_E_FILENOTFOUND);
}

TEST_F(Vault, OneComponentAtATimeLocksALocalFile)
{
    using Locker = QORHovLocalFileLocker;
    const QORHovUrl file = File("locked", "");
    const QORUuid first, second;
    QORRef<QORError> error;
    ASSERT_EQ(Locker::LockLocalFile(file, "A", first), S_OK);
    ASSERT_EQ(Locker::LockLocalFile(file, "A", second), S_OK);
    EXPECT_EQ(Locker::UnlockLocalFile(file, "B", first, error), STG_E_LOCKVIOLATION);
    EXPECT_TRUE(error && error->HasNLSMessage());
    EXPECT_EQ(Locker::UnlockLocalFile(file, "A", first, error), S_OK);
    EXPECT_FALSE(error);
    EXPECT_EQ(Locker::LockLocalFileToContexts({"file", "", m_folder.Path("./locked")}, "B"), STG_E_LOCKVIOLATION);

    ReleaseLocalStorageLocker(this);
    EXPECT_EQ(Locker::LockLocalFileToContexts(file, "B"), S_OK);
    EXPECT_EQ(Locker::UnlockLocalFile(file, "B", second, error), S_OK);
    EXPECT_EQ(Locker::UnlockLocalFile(file, "B", second, error), S_FALSE);
    EXPECT_TRUE(error);
}

}  // namespace
}  // namespace varnholt::test
