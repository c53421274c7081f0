/*
 * Checks what can be learned about a document file from its descriptor, from reading type, root
 * uuid and links without loading it up to loading, copying and finding it after a move. The
 * Descriptors fixture writes a part and an assembly that links to it, then restarts the session,
 * so each test begins with files on disk and no document in memory. A descriptor is reached from a
 * path through a document identifier, and the environment decides how that identifier is formed.
 * Several tests move, cut or delete the files to see what is answered from disk and what from
 * memory.
 */
#include "support/DocIds.h"
#include "support/SessionTest.h"
#include "varnholt/document/containers/QORIUuid.h"
#include "varnholt/document/files/DocumentLookup.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/files/QORFileDocEnv.h"
#include "varnholt/document/files/QORIFileDescriptor.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/identity/QORDocLocatorManager.h"
#include "varnholt/document/identity/QORIDocDescriptor.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/services/QORTyxDocServices.h"
#include "varnholt/platform/system/QORTime.h"
#include "varnholt/platform/vault/QORHovUrl.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/properties/QORIProperty.h"

#include <cstdlib>
#include <filesystem>
#include <utime.h>

using namespace varnholt;
using namespace varnholt::test;
namespace fs = std::filesystem;

/// An empty session, and a saved assembly that points at a saved part.
class Descriptors : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        QORDocument& partDocument = NewDocument();
        QORDocument& assemblyDocument = NewDocument("QORProduct");
        // The link must exist before the files are saved, since it is what makes the assembly file
        // name the part among its pointed files.
        ASSERT_EQ(AddFeature(assemblyDocument, "user").SetLink("base", &AddFeature(partDocument, "pad")), S_OK);
        part = SaveAs(partDocument, "a/parts/p.QORPart");
        assembly = SaveAs(assemblyDocument, "a/asm.QORProduct");
        // Copies the uuid while the document is still there; the restart on the next line ends it.
        rootUuid = *QORIUuid_var(assemblyDocument.GetRootContainer("QORIUuid"))->GetUuid();
        RestartSession();
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a
    // failure the descriptor may therefore be null, and the caller dereferences it.
    static QORRef<QORIDocDescriptor> Describe(const std::string& path, const char* type = "")
    {
        QORRef<QORIDocDescriptor> descriptor;
        EXPECT_EQ(QORGetDocDescriptorFromStorageName(path, type, &descriptor.Out()), S_OK);
        return descriptor;
    }

    static QORRef<QORIFileDescriptor> DescribeFile(const std::string& path)
    {
        QORRef<QORIFileDescriptor> descriptor;
        EXPECT_EQ(QORQuillonInternalDescriptor::CreateFileDescriptor(*MakeDocId(path), &descriptor.Out()), S_OK);
        return descriptor;
    }

    // Shared by the tests that reach the assembly by path, by vault address and while it is
    // loaded, so the three ways are held to the same answers.
    void ExpectDescribesTheAssembly(QORIFileDescriptor& descriptor) const
    {
        QORUnicodeString text;
        EXPECT_EQ(descriptor.GetObjectType(text), S_OK);
        EXPECT_EQ(text, "QORProduct");
        EXPECT_EQ(descriptor.GetLastStorageName(text), S_OK);
        EXPECT_EQ(text, assembly);
        QORUuid uuid;
        EXPECT_EQ(descriptor.GetRootContainerUuid(uuid), S_OK);
        EXPECT_EQ(uuid, rootUuid);
        QORListValQORUnicodeString pointed;
        EXPECT_EQ(descriptor.GetPointedFileNames(pointed), S_OK);
        EXPECT_THAT(pointed, testing::ElementsAre(part));
    }

    std::string part;
    std::string assembly;
    QORUuid rootUuid;
};

using FileEnvironment = SessionTest;

TEST_F(FileEnvironment, NamesACatalogByItsFileAndAnyOtherDocumentByItsPath)
{
    QORIDocEnvironment* file = QORTyxGetFileDocEnvironment();
    QORRef<QORIDocId> catalog;
    // A catalog is identified by its bare file name, so "/x/duv.feat" becomes "duv.feat"; the
    // folder survives in the full path of its special identifier class.
    ASSERT_EQ(file->RecoverDocId("/x/duv.feat", "feat", &catalog.Out()), S_OK);
    EXPECT_EQ(IdentifierOf(*catalog), "duv.feat");
    ASSERT_NE(QORSysDynamicCast<QORTyxCatalogDocId>(catalog.Get()), nullptr);
    EXPECT_EQ(QORSysDynamicCast<QORTyxCatalogDocId>(catalog.Get())->GetFullPath(), "/x/duv.feat");

    QORRef<QORIDocId> part;
    // With an empty type the extension supplies it, and the identifier stays the whole path.
    ASSERT_EQ(file->RecoverDocId("/x/p.QORPart", "", &part.Out()), S_OK);
    EXPECT_EQ(IdentifierOf(*part), "/x/p.QORPart");
    EXPECT_EQ(TypeOf(*part), "QORPart");
    EXPECT_EQ(file->RecoverDocId("/x/p.QORPart", "", nullptr), E_FAIL);

    QORIDocDescriptor* descriptor = nullptr;
    // A null input or output pointer is a plain failure, and the output stays null so that a
    // caller has nothing to release.
    EXPECT_EQ(file->RecoverDocDescriptor(nullptr, &descriptor), E_FAIL);
    EXPECT_EQ(descriptor, nullptr);
    EXPECT_EQ(file->RecoverDocDescriptor(part.Get(), nullptr), E_FAIL);
}

TEST_F(Descriptors, AFileIsReadWithoutLoadingIt)
{
    const QORRef<QORIFileDescriptor> descriptor = DescribeFile(assembly);
    ExpectDescribesTheAssembly(*descriptor);

    QORUuid uuid;
    EXPECT_EQ(QORGetIdentifierFromPath(assembly, uuid), S_OK);
    EXPECT_EQ(uuid, rootUuid);
    // Reading must not leave a storage manager registered for the path, or the file would look
    // open to later callers.
    EXPECT_EQ(QORStorageManager::GetStorageManager(assembly), nullptr);
    QORIProperty_var summary;
    EXPECT_EQ(QORGetDocumentPropertySet(MakeDocId(assembly).Get(), "QORSummaryInformation", summary.Out()), S_OK);
    QORUnicodeString version;
    EXPECT_EQ(QORDocumentServices::GetDocumentLastSaveVersion(MakeDocId(assembly).Get(), version), S_OK);
    EXPECT_TRUE(version.StartsWith("<Version>")) << version;
    EXPECT_EQ(DocumentCount(), 0);

    // Moves the part from a/parts up into a, beside the assembly. The stored path no longer
    // exists, yet the descriptor finds the file by its name in the folder of the assembly, again
    // without loading anything.
    fs::rename(part, m_folder.Path("a/p.QORPart"));
    QORRef<QORIDocId> found;
    ASSERT_EQ(descriptor->RetrievePointedDocument(MakeDocId(part).Get(), &found.Out()), S_OK);
    EXPECT_EQ(IdentifierOf(*found), m_folder.Path("a/p.QORPart"));
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(Descriptors, AFileIsReadAtAVaultAddressAndWhileItIsLoaded)
{
    QORHovUrl url;
    EXPECT_EQ(S_OK, QORHovUrlUtils::FromNativeFilePathToUrl(assembly, url));
    QORRef<QORIFileDescriptor> descriptor;
    ASSERT_EQ(QORQuillonInternalDescriptor::CreateFileDescriptor(
                  *QORDocIdServices::CreateDocIdFromUrl(QORTyxGetFileDocEnvironment(), url, ""), &descriptor.Out()),
              S_OK);
    ExpectDescribesTheAssembly(*descriptor);
    QORUnicodeString path;
    // A descriptor made from an address describes the file fully but does not offer a path for it.
    EXPECT_EQ(descriptor->GetFilePath(path), E_NOTIMPL);

    // Once the assembly is open, the same questions must get the same answers as from the closed
    // file.
    Open("a/asm.QORProduct");
    ExpectDescribesTheAssembly(*DescribeFile(assembly));
}

TEST_F(Descriptors, WhatIsNoDocumentTellsNothing)
{
    const std::string content = ReadFile(assembly);
    // Three kinds of failure: plain text under a document extension, valid content under the
    // extension vmz, and a document cut after 700 bytes. A descriptor is still made for each; it
    // is the questions to it that fail.
    for (const std::string& path :
         {m_folder.WriteFile("text.QORPart", "plain"), m_folder.WriteFile("light.vmz", content),
          m_folder.WriteFile("cut.QORProduct", content.substr(0, 700))}) {
        const QORRef<QORIFileDescriptor> descriptor = DescribeFile(path);
        QORUnicodeString type;
        QORListValQORUnicodeString pointed;
        EXPECT_EQ(descriptor->GetObjectType(type), E_FAIL) << path;
        EXPECT_EQ(descriptor->GetPointedFileNames(pointed), E_FAIL) << path;
    }
    QORRef<QORIFileDescriptor> none;
    // A missing file is told earlier and differently, when the descriptor is made.
    EXPECT_EQ(QORQuillonInternalDescriptor::CreateFileDescriptor(m_folder.Path("none"), &none.Out()), kFileNotFound);
}

TEST_F(Descriptors, LoadOnceCleanAndReadOnlyWhenTheFileIs)
{
    // Makes the file read-only before it is loaded, because the document is expected to take over
    // that state.
    fs::permissions(part, fs::perms::owner_read);
    const QORRef<QORIDocDescriptor> descriptor = Describe(part);
    QORDocument* document = nullptr;
    // GetDocument does not load; before LoadDoc has run there is no document to give.
    EXPECT_EQ(descriptor->GetDocument(&document), E_FAIL);
    EXPECT_EQ(descriptor->LoadDoc(nullptr), E_FAIL);
    ASSERT_EQ(descriptor->LoadDoc(&document), S_OK);
    EXPECT_TRUE(document->DocReadOnly());
    EXPECT_EQ(QORTyxIsFileReadOnly(part), 1);
    // Callers see an int, not a bool, and this keeps the return type from changing unnoticed.
    static_assert(std::is_same_v<decltype(QORTyxIsFileReadOnly(part)), int>);
    unsigned char isVolatile = 0;
    EXPECT_EQ(QORIDocDescExits_var(descriptor)->IsVolatile(isVolatile), E_NOTIMPL);
    EXPECT_FALSE(document->Dirty());
    EXPECT_EQ(std::unique_ptr<QORListValQORBaseUnknown_var>(GetListContainers(document->ListContainer()[0]))->Size(),
              3);

    // With the file gone, a second LoadDoc can succeed only by handing out the document already in
    // memory. Removing a read-only file works because POSIX asks for write permission on the
    // folder, not on the file.
    fs::remove(part);
    QORDocument* again = nullptr;
    EXPECT_TRUE(SUCCEEDED(descriptor->LoadDoc(&again)));
    EXPECT_EQ(again, document);

    QORUnicodeString shown;
    document->displayName("The part");
    // The identifier is made anew from the path, so the name is found through the loaded document
    // and not through the descriptor used above.
    EXPECT_EQ(QORDocEnvManager::GetDocDisplayName(MakeDocId(part).Get(), shown), S_OK);
    EXPECT_EQ(shown, "The part");
}

TEST_F(Descriptors, ACatalogIsOpenedFromTheInstallation)
{
    const std::string installed = SaveAs(NewDocument("feat"), "install/standard.feat");
    RestartSession();
    // Set after the session restart and before the descriptor is asked to load, so the search sees
    // the folder in which the catalog was saved.
    setenv("QORInstallPath", m_folder.Path("install").c_str(), 1);

    QORDocument* catalog = nullptr;
    // The folder in the request does not exist; the name standard.feat is sought in the
    // installation instead. For other.feat there is nothing of that name, so the load fails.
    ASSERT_TRUE(SUCCEEDED(Describe("/elsewhere/standard.feat", "feat")->LoadDoc(&catalog)));
    EXPECT_EQ(catalog->StorageName(), installed);
    EXPECT_TRUE(FAILED(Describe("/elsewhere/other.feat", "feat")->LoadDoc(&catalog)));
}

TEST_F(Descriptors, GiveTheTimeAndACopyOfTheFile)
{
    // The first number is the time of access, the second that of modification. Different values
    // show that the time stamp is the modification time, 2000.
    const utimbuf times{1000, 2000};
    utime(part.c_str(), &times);
    QORTime* time = nullptr;
    ASSERT_EQ(QORDocEnvManager::GetTimeStamp(MakeDocId(part).Get(), &time), S_OK);
    EXPECT_EQ(std::unique_ptr<QORTime>(time)->Gettime_t(), 2000);

    const std::string content = ReadFile(part);
    const QORIDocDescExits_var exits = Describe(part);
    // The target is the source file itself, written with a detour over "..". Copying must notice
    // this, or opening the target for writing could empty the file before it is read; the content
    // is compared below.
    EXPECT_EQ(exits->CopyToFile(m_folder.Path("a/parts/../parts/p.QORPart")), S_OK);
    EXPECT_EQ(exits->CopyToFile(m_folder.Path("copy")), S_OK);
    EXPECT_EQ(ReadFile(part), content);
    EXPECT_EQ(ReadFile(m_folder.Path("copy")), content);
}

TEST_F(Descriptors, AMovedTreeIsFoundFromWhereTheAssemblyWasSaved)
{
    // Moves the whole tree, so the path stored for the part, a/parts/p.QORPart, leads nowhere
    // while the position of the part relative to the assembly is unchanged.
    fs::rename(m_folder.Path("a"), m_folder.Path("b"));
    QORDocument& moved = Open("b/asm.QORProduct");

    QORRef<QORIDocDescriptor> descriptor;
    // The last argument names the pointing document. Its old place a/asm.QORProduct and the stored
    // a/parts/p.QORPart give parts/p.QORPart, which from b leads to b/parts/p.QORPart.
    ASSERT_EQ(QORDocLocatorManager::GetDocLocatorManager()->Retrieve(MakeDocId(part).Get(), &descriptor.Out(),
                                                                     MakeDocId(moved.StorageName()).Get()),
              S_OK);
    QORUnicodeString path;
    EXPECT_EQ(QORIDocDescExits_var(descriptor)->GetFilePath(path), S_OK);
    EXPECT_EQ(path, m_folder.Path("b/parts/p.QORPart"));

    // Following the link in the moved assembly must reach the same file as the locator did.
    Feature* pad = Follow(GetFeature(moved, "user"), "base");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->GetDocument()->StorageName(), path);
}
