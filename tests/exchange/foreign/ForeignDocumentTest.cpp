/*
 * Follows a foreign document between the file it was opened from, its working file, and the files
 * it is saved or exported to. OpenBook creates and opens the source, Project asks for the working
 * file, and Edit and IsDirty check that a change made there from outside reaches the document.
 * Save and SaveAs then write what the working file holds. Whether a document is modified depends
 * on file times, so tests change a working file through Edit, which also moves its time forward.
 */
#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORIPersistent.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXDocumentExt.h"
#include "varnholt/naming/services/QORITyxLinkSynchroStamp.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/Paths.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace varnholt::test {
namespace {

// The length is given because the bytes contain zeros. A view made from the pointer alone would be
// empty, since the very first byte is zero.
constexpr std::string_view kBook{"\x00\x01workbook\xff\x7f\x00tail", 16};

/// A session whose installation declares spreadsheets as foreign documents.
class ForeignDocument : public SessionTest {
protected:
    // Runs before SetUp, so file and path are ready when the session starts. The second type, csv,
    // gives the tests a file that is foreign too but has the wrong extension for a spreadsheet.
    ForeignDocument()
    {
        m_folder.WriteFile("install/code/NonZYREXStreamDescriptor/Office.ExtDefinition",
                           "Extensions[xls;XLS] RegisteredAs[xls] Inherits[NonZYREXDocument]\n"
                           "Extensions[csv] RegisteredAs[csv] Inherits[NonZYREXDocument]\n");
        setenv("QORInstallPath", m_folder.Path("install").c_str(), 1);
    }

    QORDocument& OpenBook()
    {
        QORDocument* document = nullptr;
        Require(QORDocumentServices::Open(m_folder.WriteFile("book.xls", kBook), document), "Open");
        return *document;
    }

    // A document without this interface yields null, which is turned into an error code here, so
    // the failure is reported before anyone uses the pointer.
    static QORRef<QORTyxNonZYREXDocumentExt> ForeignOf(QORDocument& document)
    {
        const auto foreign = QORTyxNonZYREXDocumentExt::Get(&document);
        Require(foreign ? S_OK : E_NOINTERFACE, "QORTyxNonZYREXDocumentExt::Get");
        return foreign;
    }

    // Passes no name, so the library chooses one. A repeated call returns the path of the working
    // file that already exists, which lets tests use it as a lookup too.
    static std::string Project(QORDocument& document)
    {
        QORUnicodeString path;
        Require(ForeignOf(document)->ProjectFile(nullptr, path), "ProjectFile");
        return path.ToStdString();
    }

    /// Writes a file and dates it later than anything written so far in the test, since file times count seconds.
    void Edit(const std::string& path, std::string_view bytes)
    {
        // The stream is a temporary and closes at the end of this statement. The time must be set
        // after that, or closing the file could date it anew.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        namespace fs = std::filesystem;
        // The step grows with each edit: the first is dated 10 seconds ahead, the second 20. Two
        // edits within the same second thus still get different times.
        m_later += std::chrono::seconds(10);
        fs::last_write_time(path, fs::last_write_time(path) + m_later);
    }

    std::chrono::seconds m_later{0};

    static bool IsDirty(QORDocument& document)
    {
        // The assignment asks the document for the interface. A document that lacks it counts as
        // not modified.
        const QORIPersistent_var persistent = &document;
        return persistent && persistent->Dirty();
    }
};

TEST_F(ForeignDocument, TravelsFromFileToWorkingFileAndBack)
{
    QORDocument& book = OpenBook();
    EXPECT_EQ(QORUnicodeString(book.IsA()), "xls");
    EXPECT_TRUE(book.IsAKindOf("QORNonZYREXDocument"));

    const std::string working = Project(book);
    EXPECT_NE(working, m_folder.Path("book.xls"));
    EXPECT_EQ(ReadFile(working), kBook);
    EXPECT_FALSE(IsDirty(book));

    // Nobody tells the document about this change; it has to notice the newer file by itself.
    Edit(working, "edited");
    EXPECT_TRUE(IsDirty(book));
    const std::string copy = m_folder.Path("copy.xls");
    Require(QORDocumentServices::SaveAs(book, copy), "SaveAs");
    EXPECT_EQ(ReadFile(copy), "edited");
    EXPECT_EQ(ReadFile(m_folder.Path("book.xls")), kBook);

    Require(ForeignOf(book)->RemoveProjectedFile(working), "RemoveProjectedFile");
    EXPECT_FALSE(std::filesystem::exists(working));
    QORUnicodeString none;
    // S_FALSE means that the document has no working file now, so the removal also cleared its
    // record of the path.
    EXPECT_EQ(ForeignOf(book)->GetProjectedFilePath(none), S_FALSE);
}

TEST_F(ForeignDocument, ItsRemovalDeletesItsWorkingFile)
{
    QORDocument& book = OpenBook();
    const std::string working = Project(book);
    ASSERT_TRUE(std::filesystem::exists(working));
    // Only the working file belongs to the document; the file it was opened from must stay.
    Require(QORDocumentServices::Remove(book), "Remove");
    EXPECT_FALSE(std::filesystem::exists(working));
    EXPECT_EQ(ReadFile(m_folder.Path("book.xls")), kBook);
}

TEST_F(ForeignDocument, SavesInPlaceOverTheFileItWasOpenedFrom)
{
    QORDocument& book = OpenBook();
    const std::string path = m_folder.Path("book.xls");
    // Source and target are the same file here, so emptying the target before reading the source
    // would lose the content.
    Require(QORDocumentServices::SaveAs(book, path), "SaveAs onto itself");
    EXPECT_EQ(ReadFile(path), kBook);

    Edit(Project(book), "longer than the first content, which a copy must not leave behind");
    Require(QORDocumentServices::Save(book), "Save");
    EXPECT_EQ(ReadFile(path), "longer than the first content, which a copy must not leave behind");
    // Short content after long: if the file were overwritten without being cut, the end of the
    // longer text would remain after "short".
    Edit(Project(book), "short");
    Require(QORDocumentServices::Save(book), "Save");
    EXPECT_EQ(ReadFile(path), "short");
}

TEST_F(ForeignDocument, KeepsOneWorkingFileUnderOneName)
{
    QORDocument& book = OpenBook();
    const auto foreign = ForeignOf(book);
    QORUnicodeString path;
    // A name with a folder in it is refused; only a plain file name is accepted.
    EXPECT_EQ(foreign->ProjectFile("sub/named.xls", nullptr, path), E_FAIL);
    ASSERT_EQ(foreign->ProjectFile("named.xls", nullptr, path), S_OK);
    EXPECT_EQ(FileNameOf(path), "named.xls");

    QORUnicodeString again;
    EXPECT_EQ(foreign->ProjectFile(nullptr, again), S_FALSE);
    EXPECT_EQ(again, path);
    EXPECT_EQ(foreign->ProjectFile("other.xls", nullptr, again), E_FAIL);

    // Deleting the file behind the document's back frees it from the old name: the path comes back
    // empty, and other.xls, refused a moment ago, is accepted.
    std::filesystem::remove(path.ToStdString());
    EXPECT_EQ(foreign->GetProjectedFilePath(again), S_FALSE);
    EXPECT_TRUE(again.IsEmpty());
    EXPECT_EQ(foreign->ProjectFile("other.xls", nullptr, again), S_OK);
}

TEST_F(ForeignDocument, ImportReplacesTheWorkingFileAndMarksTheDocumentModified)
{
    QORDocument& book = OpenBook();
    const auto foreign = ForeignOf(book);
    const std::string working = Project(book);
    ASSERT_FALSE(IsDirty(book));

    // The cast picks the overload, as a bare nullptr would fit both Behavior and Management. A csv
    // file is refused for an xls document, and the working file keeps its bytes.
    EXPECT_EQ(foreign->ImportFileAsProjectionOnStreamDescriptor(
                  m_folder.WriteFile("other.csv", "a,b"), static_cast<QORITyxNonZYREXDocument::Behavior*>(nullptr)),
              E_FAIL);
    EXPECT_EQ(ReadFile(working), kBook);

    const std::string import = m_folder.WriteFile("short.xls", "new");
    ASSERT_EQ(foreign->ImportFileAsProjectionOnStreamDescriptor(
                  import, static_cast<QORITyxNonZYREXDocument::Management*>(nullptr)),
              S_OK);
    EXPECT_EQ(ReadFile(working), "new");
    // The qualified call asks the base class directly, past any override, so it checks the
    // document's own mark and not a comparison of file times.
    EXPECT_TRUE(book.QORDocument::Dirty());

    const std::string copy = m_folder.Path("copy.xls");
    Require(QORDocumentServices::SaveAs(book, copy), "SaveAs");
    EXPECT_EQ(ReadFile(copy), "new");
}

TEST_F(ForeignDocument, EditsOfAWorkingFileCountWithoutPersistencyManagement)
{
    QORDocument& book = OpenBook();
    QORUnicodeString working;
    ASSERT_EQ(ForeignOf(book)->ProjectFile(working, static_cast<QORITyxNonZYREXDocument::Management*>(nullptr)), S_OK);
    EXPECT_FALSE(IsDirty(book));
    Edit(working.ToStdString(), "edited");
    EXPECT_TRUE(IsDirty(book));

    const std::string handedIn = m_folder.WriteFile("mine.xls", "mine");
    ASSERT_EQ(ForeignOf(book)->UpdateFileAsProjectionOnStreamDescriptor(
                  handedIn, static_cast<QORITyxNonZYREXDocument::Management*>(nullptr)),
              S_OK);
    // Saving first clears the modified state, so the last check can only be met by the edit. It
    // also shows that the file handed in is itself watched as the working file, not a copy of it.
    Require(QORDocumentServices::Save(book), "Save");
    Edit(handedIn, "mine, edited");
    EXPECT_TRUE(IsDirty(book));
}

TEST_F(ForeignDocument, ExportsWithoutOverwritingUnlessAsked)
{
    QORDocument& book = OpenBook();
    const auto foreign = ForeignOf(book);
    const std::string target = m_folder.WriteFile("out.xls", "keep");
    // No working file exists yet, so the export takes the content from the document. An existing
    // target is left alone with S_FALSE, which is not a failure.
    EXPECT_EQ(foreign->ExportFileOutOfSession(target, false), S_FALSE);
    EXPECT_EQ(ReadFile(target), "keep");
    EXPECT_EQ(foreign->ExportFileOutOfSession(target, true), S_OK);
    EXPECT_EQ(ReadFile(target), kBook);
    EXPECT_EQ(foreign->ExportFileOutOfSession(m_folder.Path("out.csv"), true), E_FAIL);

    const std::string working = Project(book);
    // Exporting onto the document's own working file is an invalid argument even when overwriting
    // is allowed, and it leaves an incident.
    EXPECT_EQ(foreign->ExportFileOutOfSession(working, true), E_INVALIDARG);
    EXPECT_TRUE(FindIncident("ERR_TYX_0700"));
}

TEST_F(ForeignDocument, ANewDocumentHasNoContentToProjectOrExport)
{
    QORDocument& fresh = NewDocument("xls");
    const auto foreign = ForeignOf(fresh);
    QORUnicodeString path;
    EXPECT_EQ(foreign->ProjectFile(nullptr, path), E_FAIL);
    EXPECT_EQ(foreign->GetProjectedFilePath(path), S_FALSE);
    EXPECT_EQ(foreign->ExportFileOutOfSession(m_folder.Path("out.xls"), true), E_FAIL);
    // The failed export must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path("out.xls")));
}

TEST_F(ForeignDocument, TheDefaultBehaviourComparesTheWorkingFileWithItsReferenceTime)
{
    using Adapter = QORTyxNonZYREXDocumentApplicativeBehaviorAdapter;
    const std::string working = m_folder.WriteFile("working.xls", "cells");
    QORFileStatus status;
    Require(QORFileStat64(working, status), "QORFileStat64");
    // The reference equals the file's time, so the file counts as unmodified. A reference of 0 is
    // refused and the old one stays; one second less makes the file newer and so modified. Once
    // the file is gone, it counts as unmodified again.
    const auto adapter = QORMakeRef<Adapter>(working, status.modificationTime);
    EXPECT_FALSE(adapter->IsDirty());
    EXPECT_EQ(adapter->SetRefProjectedFileTimeStamp(0), E_FAIL);
    EXPECT_FALSE(adapter->IsDirty());
    EXPECT_EQ(adapter->SetRefProjectedFileTimeStamp(status.modificationTime - 1), S_OK);
    EXPECT_TRUE(adapter->IsDirty());
    std::filesystem::remove(working);
    EXPECT_FALSE(adapter->IsDirty());
    EXPECT_TRUE(adapter->OnReplaceWorkingFile(working, "other.xls"));
    EXPECT_FALSE(adapter->OnRemoveWorkingFile(working));
}

TEST_F(ForeignDocument, HasOneSynchroStampInTheCompatibleVersion)
{
    const QORITyxLinkSynchroStamp_var stamp = &OpenBook();
    ASSERT_TRUE(stamp);
    const struct {
        std::uint8_t version;
        HRESULT result;
    } cases[] = {{0, S_OK}, {1, S_OK}, {2, E_FAIL}};
    for (const auto& [version, result] : cases) {
        // The version goes in and comes out: asking for 0 or 1 returns 1 in the same variable,
        // while 2 fails.
        QORQuvAny asked = QORQuvAny::FromOctet(version);
        QORQuvAny answer;
        EXPECT_EQ(stamp->GetSynchroStamp(asked, answer), result) << int(version);
        if (SUCCEEDED(result)) {
            EXPECT_EQ(asked.GetOctet(), 1);
            EXPECT_EQ(answer, QORQuvAny(1));
        }
    }
}

}  // namespace
}  // namespace varnholt::test
