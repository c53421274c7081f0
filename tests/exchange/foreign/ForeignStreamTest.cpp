/*
 * Checks how a representation keeps a foreign file in an extended stream beside its part.
 * NewHolder adds the stream and fills in a key, and StreamOf and ForeignOf use that key to find
 * the descriptor and its document again after each step. Files of large types travel as hard
 * links, which the tests prove by comparing inode numbers. A large file is either as saved or
 * modified, and this decides which call works: ExportLargeFile needs the saved state,
 * GetLargeFileWorkingAccess the modified one. SaveProduct leads back from the second state to the
 * first.
 */
#include "support/RepositoryTest.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXDocumentExt.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamAccess.h"
#include "varnholt/platform/system/Resources.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/platform/vault/VaultFiles.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorTmpData.h"
#include "varnholt/streams/representations/QORTyxRepRefLoadingServices.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace varnholt::test {
namespace {

using Key = QORTyxLoadableDataUniqueKey;
using SD = QORTyxStreamDescriptorObjectImpl;
using Access = QORTyxNonZYREXStreamAccess;

/// Representations that carry, beside their part, an extended stream that holds a foreign file.
class ForeignStream : public RepositoryTest {
protected:
    // The three types serve different ends: scan is the ordinary case, csv is the wrong type for a
    // scan, and big is the large one because it inherits LargeFileDoc.
    ForeignStream()
    {
        m_folder.WriteFile("install/code/NonZYREXStreamDescriptor/Scans.ExtDefinition",
                           "Extensions[scan] RegisteredAs[scan] Inherits[NonZYREXDocument]\n"
                           "Extensions[csv] RegisteredAs[csv] Inherits[NonZYREXDocument]\n"
                           "Extensions[big] RegisteredAs[big] Inherits[LargeFileDoc]\n");
        // The library's own declarations come too: the part of a representation is saved with its picture.
        setenv("QORInstallPath", (m_folder.Path("install") + ":" + ResourceFolder()).c_str(), 1);
    }

    static QORHovUrl FileUrl(const std::string& path)
    {
        QORHovUrl url;
        EXPECT_EQ(S_OK, QORHovUrlUtils::FromNativeFilePathToUrl(path, url));
        return url;
    }

    /// A hard link to a file, named as the large-file stream of a representation names its file.
    static QORHovUrl LinkTo(const std::string& file, const char* name)
    {
        // A hard link is a second name for the same inode. No bytes are copied, and a change made
        // through one name shows under the other.
        QORHovUrl link;
        Require(QORHovUrlAndStreamManager::CreateHardLinkW(FileUrl(file), {"fileLF", "", name}, link),
                "CreateHardLinkW");
        return link;
    }

    /// A representation whose extended stream of that type holds the file; a large file by a hard link.
    QORComponentId NewHolder(const char* type, const std::string& file, Key& key)
    {
        const QORComponentId part = NewRepresentation("part");
        // Compares the text, not the pointers. The answer decides both the kind of URL and the
        // flag passed below, and the two must agree.
        const bool large = std::string_view(type) == "big";
        const QORHovUrl url = large ? LinkTo(file, "a.big") : FileUrl(file);
        // The stream gets the name "a", which the tests later hand to Access to find it; key is
        // filled here for lookups by descriptor.
        Require(
            QORTyxRepRefLoadingServices::AddDynamicExtendedSD(part.GetObjectInSession(), type, "a", url, large, key),
            "AddDynamicExtendedSD");
        return part;
    }

    // Looks the descriptor up afresh on each call instead of keeping it, so the same key also
    // works with the component that Reopen returns.
    static SD& StreamOf(const QORComponentId& part, const Key& key)
    {
        SD* const descriptor = QORTyxComponentStreamsAccess(part).GetSDByKey(key);
        Require(descriptor ? S_OK : E_POINTER, "GetSDByKey");
        return *descriptor;
    }

    static QORRef<QORTyxNonZYREXDocumentExt> ForeignOf(const QORComponentId& part, const Key& key)
    {
        const auto foreign = QORTyxNonZYREXDocumentExt::Get(StreamOf(part, key).GetDocument());
        Require(foreign ? S_OK : E_NOINTERFACE, "QORTyxNonZYREXDocumentExt::Get");
        return foreign;
    }

    // Equal numbers mean the same file only within one file system, which holds for hard links. If
    // stat fails, the expectation reports it and the result is 0.
    static ino_t InodeOf(const std::string& path)
    {
        struct stat status {};
        EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
        return status.st_ino;
    }
};

TEST_F(ForeignStream, AnImportedFileIsSavedWithTheRepresentation)
{
    Key key;
    QORComponentId part = NewHolder("scan", m_folder.WriteFile("a.scan", "points"), key);
    const auto foreign = ForeignOf(part, key);
    using Behavior = QORITyxNonZYREXDocument::Behavior;

    EXPECT_EQ(foreign->ImportFileAsProjectionOnStreamDescriptor(m_folder.WriteFile("b.csv", "a,b"),
                                                                static_cast<Behavior*>(nullptr)),
              E_FAIL);
    // The refused import must leave no trace: the mark is still None, whereas the accepted import
    // below sets it to CheckedIn.
    EXPECT_EQ(StreamOf(part, key).GetPrivateData().usageMark, QORTyxStreamDescriptorTmpData::UsageMark::None);

    ASSERT_EQ(foreign->ImportFileAsProjectionOnStreamDescriptor(m_folder.WriteFile("b.scan", "more points"),
                                                                static_cast<Behavior*>(nullptr)),
              S_OK);
    EXPECT_FALSE(StreamOf(part, key).IsUnmodified());
    EXPECT_EQ(StreamOf(part, key).GetPrivateData().usageMark, QORTyxStreamDescriptorTmpData::UsageMark::CheckedIn);

    // Reopen returns another component, so part is assigned again, while the key from before still
    // finds the stream. The export then has to give the imported text and not the first content,
    // "points".
    part = Reopen(part);
    SwitchTo(part, "AuthoringFullExtended_Mode");
    const std::string out = m_folder.Path("out.scan");
    ASSERT_EQ(ForeignOf(part, key)->ExportFileOutOfSessionAsProjectionOnStreamDescriptor(out, true), S_OK);
    EXPECT_EQ(ReadFile(out), "more points");
}

TEST_F(ForeignStream, ALargeFileIsLinkedInAndOutAndNeverCopied)
{
    Key key;
    const QORComponentId part = NewHolder("big", m_folder.WriteFile("a.big", "large"), key);
    QORBaseUnknown* representation = part.GetObjectInSession();
    SaveProduct(part);
    QORHovUrl url;
    // Right after saving there is nothing modified to work on, so access is refused with a code of
    // its own.
    EXPECT_EQ(Access::GetLargeFileWorkingAccess(representation, "a", url), E_TYX_LargeFileIsNotModified);

    // The repository keeps its own copy of what is saved; what leaves the session is a link to that.
    std::string stored;
    Require(vault::GetFileOf(StreamOf(part, key).GetIndexUrl(), stored), "GetFileOf");
    // Exports twice under different names: both links must lead to the inode of the stored file,
    // so the second export does not depend on the first.
    for (const char* name : {"c.big", "d.big"}) {
        ASSERT_EQ(Access::ExportLargeFile(representation, "a", name, url), S_OK);
        QORUnicodeString path;
        ASSERT_EQ(QORHovUrlAndStreamManager::ConvertHardLinkUrlToPath(url, path), S_OK);
        EXPECT_EQ(InodeOf(path.ToStdString()), InodeOf(stored)) << name;
    }

    const std::string file = m_folder.WriteFile("b.big", "larger");
    const QORHovUrl link = LinkTo(file, "b.big");
    ASSERT_EQ(Access::ImportLargeFile(representation, "a", link), S_OK);
    // The stream now points at the very link that was passed in. The working access below
    // therefore reaches the inode of b.big itself, and writing through it would change that file.
    EXPECT_EQ(StreamOf(part, key).GetIndexUrl(), link);
    EXPECT_EQ(StreamOf(part, key).GetPrivateData().usageMark, QORTyxStreamDescriptorTmpData::UsageMark::HardLinked);
    ASSERT_EQ(Access::GetLargeFileWorkingAccess(representation, "a", url), S_OK);
    QORUnicodeString working;
    ASSERT_EQ(QORHovUrlAndStreamManager::ConvertHardLinkUrlToPath(url, working), S_OK);
    EXPECT_EQ(InodeOf(working.ToStdString()), InodeOf(file));
}

TEST_F(ForeignStream, ASavedLargeFileIsReplacedByTheImportedOne)
{
    Key key;
    const QORComponentId part = NewHolder("big", m_folder.WriteFile("a.big", "large"), key);
    QORBaseUnknown* representation = part.GetObjectInSession();
    SaveProduct(part);

    const QORHovUrl link = LinkTo(m_folder.WriteFile("b.big", "larger"), "b.big");
    ASSERT_EQ(Access::ImportLargeFile(representation, "a", link), S_OK);
    QORHovUrl url;
    // Between import and save the stored file is out of date, so the export is refused. After
    // SaveProduct the same call succeeds and must give "larger", not "large".
    EXPECT_EQ(Access::ExportLargeFile(representation, "a", "c.big", url), E_TYX_LargeFileIsModified);

    SaveProduct(part);
    ASSERT_EQ(Access::ExportLargeFile(representation, "a", "c.big", url), S_OK);
    QORUnicodeString path;
    ASSERT_EQ(QORHovUrlAndStreamManager::ConvertHardLinkUrlToPath(url, path), S_OK);
    EXPECT_EQ(ReadFile(path.ToStdString()), "larger");
}

TEST_F(ForeignStream, OnlyAPlainExtensionOfALargeFileTypeIsCompliant)
{
    // What follows the last dot decides, so report.old.big counts as big. A name without a dot is
    // taken as the extension itself, and one that ends in a dot has none. The type scan is
    // declared, but does not inherit LargeFileDoc.
    const struct {
        const char* name;
        HRESULT result;
    } cases[] = {
        {"report.old.big", S_OK},
        {"big", S_OK},
        {"report.", E_TYX_NotLargeFileCompliant},
        {"", E_TYX_NotLargeFileCompliant},
        {"a.scan", E_TYX_NotLargeFileCompliant},
    };
    for (const auto& [name, result] : cases)
        EXPECT_EQ(Access::IsTypeLargeFileCompliant(name, ""), result) << name;
}

TEST_F(ForeignStream, ARepresentationWithoutExtendedStreamGivesNoDescriptor)
{
    const QORComponentId part = NewRepresentation("part");
    QORRef<SD> descriptor;
    // Two different reasons lead to the same code: this representation has no extended stream, and
    // the plain document below is no representation at all. The descriptor must still be null
    // after both.
    EXPECT_EQ(Access::GetExtendedStreamDescriptor(part.GetObjectInSession(), "a", descriptor), E_FAIL);
    QORDocument& plain = NewDocument();
    EXPECT_EQ(Access::GetExtendedStreamDescriptor(&plain, "a", descriptor), E_FAIL);
    EXPECT_FALSE(descriptor);
    QORHovUrl url;
    EXPECT_EQ(Access::ExportLargeFile(&plain, "a", "b.big", url), E_FAIL);
    EXPECT_EQ(Access::GetLargeFileWorkingAccess(&plain, "a", url), E_FAIL);
    QORITyxNonZYREXStreamDescriptor_var handle;
    // Asking for the handle fails with E_UNEXPECTED, where the other calls on the same document
    // give E_FAIL, so callers that compare codes must tell them apart.
    EXPECT_EQ(Access::GetExtendedStreamHandle(&plain, "a", handle), E_UNEXPECTED);
}

}  // namespace
}  // namespace varnholt::test
