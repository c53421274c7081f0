/*
 * Checks how lines that declare foreign file extensions turn into late types, and what becomes of
 * those types as sessions end. Tests write declaration files into a temporary installation folder
 * that QORInstallPath names, then ask Services or the type registry for the outcome. The files are
 * read either when a session starts or at a first query, so it matters whether Declare comes
 * before or after RestartSession. The type registry outlives a session, which is why several tests
 * cross a session boundary and look for types that should be gone. Tests that end a session by
 * hand must start another before they return.
 */
#include "support/ForeignDeclarations.h"
#include "support/SessionTest.h"
#include "varnholt/document/session/OnSessionDestruction.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXSDExtensionDefinition.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/platform/object/QORMetaClass.h"
#include "varnholt/platform/object/QORObject.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace varnholt::test {
namespace {

using Services = QORTyxNonZYREXStreamDescriptorServices;
using Status = QORTyxNonZYREXSDExtensionDefinition::Status;

/// An installation whose declaration files each test writes.
class ExtensionDeclaration : public SessionTest {
protected:
    // The fixture's constructor runs before SetUp, so the path is set before SetUp begins a
    // session. The variable belongs to the whole process, and the last argument replaces the value
    // that an earlier test left there.
    ExtensionDeclaration() { setenv("QORInstallPath", m_folder.Path("install").c_str(), 1); }

    // The file name without its ending comes back in the results: after Declare("Foo", ...) the
    // entries read like xls:xls:NonZYREXDocument:Foo:1.
    void Declare(const char* file, std::string_view lines) const
    {
        m_folder.WriteFile(std::string("install/code/NonZYREXStreamDescriptor/") + file + ".ExtDefinition", lines);
    }

    // Each entry joins extension, registered type, parent, declaring file and a number that
    // differs with the outcome; a line with NoVisibility adds ":hidden" at the end.
    static std::vector<std::string> Declared() { return ForeignDeclarations(); }

    // Returns the message id of the first faulty definition for the extension that has an error
    // attached, or an empty string if there is none. An extension can be in the list more than
    // once, as xls is when two files claim it. The error reference is made anew in each round, so
    // nothing carries over from the definition before.
    static std::string ErrorOf(const char* extension)
    {
        QORListValQORTyxNonZYREXSDExtensionDefinition inError;
        static_cast<void>(Services::RetrieveDeclarationErrors(inError));  // the list shows what it has
        for (const QORTyxNonZYREXSDExtensionDefinition& definition : inError) {
            if (QORRef<QORError> error;
                definition.GetExtension() == extension && SUCCEEDED(definition.GetAssociatedError(error)))
                return error->GetMsgId();
        }
        return "";
    }
};

TEST_F(ExtensionDeclaration, AnExtensionBecomesALateTypeUnderItsFamily)
{
    // One line may list several extensions for one type, so xls and XLS give two entries that
    // share the type xls. The empty line is skipped, and a tab separates words as well as a space
    // does.
    Declare("Foo", "Extensions[xls;XLS] RegisteredAs[xls] Inherits[NonZYREXDocument]\n"
                   "\n"
                   "Extensions[tif]\tRegisteredAs[tif] Inherits[QORDocumentImage] NoVisibility\n");
    EXPECT_EQ(Declared(), (std::vector<std::string>{"xls:xls:NonZYREXDocument:Foo:1", "XLS:xls:NonZYREXDocument:Foo:1",
                                                    "tif:tif:QORDocumentImage:Foo:1:hidden"}));
    // No class of the program stands behind xls; the reading that Declared() relied on has put it
    // into the registry.
    const QORMetaClass* xls = fct_FindMetaObject("xls");
    ASSERT_NE(xls, nullptr);
    EXPECT_EQ(QORUnicodeString(xls->GetParent()->IsA()), "NonZYREXDocument");

    QORUnicodeString type;
    // S_OK says that the type's name differs from the extension asked for (XLS gives xls), S_FALSE
    // that both are the same. An undeclared extension is an error, yet the output still receives
    // the extension itself, here doc.
    EXPECT_EQ(Services::RetrieveNonZYREXLateTypeFromExtension("XLS", type), S_OK);
    EXPECT_EQ(type, "xls");
    EXPECT_EQ(Services::RetrieveNonZYREXLateTypeFromExtension("xls", type), S_FALSE);
    EXPECT_EQ(Services::RetrieveNonZYREXLateTypeFromExtension("doc", type), E_TYX_ExtensionNotDeclared);
    EXPECT_EQ(type, "doc");
    // The question accepts an extension as well as a type name: XLS is only an extension here, and
    // LargeFileDoc is a type that this test does not declare.
    EXPECT_TRUE(Services::IsANonZYREXSDType("XLS"));
    EXPECT_TRUE(Services::IsANonZYREXSDType("LargeFileDoc"));
    EXPECT_FALSE(Services::IsANonZYREXSDType("QORPart"));
}

TEST_F(ExtensionDeclaration, ABadLineStopsTheReadingButKeepsWhatWasReadBeforeIt)
{
    // In turn: no Extensions, an empty type, no Inherits, an empty extension list, and a leading
    // #, which does not start a comment in these files.
    const struct {
        const char* line;
    } cases[] = {
        {"RegisteredAs[csv] Inherits[NonZYREXDocument]"},
        {"Extensions[csv] RegisteredAs[] Inherits[NonZYREXDocument]"},
        {"Extensions[csv] RegisteredAs[csv]"},
        {"Extensions[] RegisteredAs[csv] Inherits[NonZYREXDocument]"},
        {"# Extensions[csv] RegisteredAs[csv] Inherits[NonZYREXDocument]"},
    };
    for (const auto& [line] : cases) {
        // A new session reads the files at once, and the first query no longer would.
        std::filesystem::remove_all(m_folder.Path("install"));
        RestartSession();
        // The bad line stands between two good ones, and a second file follows. Only txt may
        // survive, which shows that the stop covers the rest of file A (md) and also file B (png).
        Declare("A", std::string("Extensions[txt] RegisteredAs[txt] Inherits[NonZYREXDocument]\n") + line
                         + "\nExtensions[md] RegisteredAs[md] Inherits[NonZYREXDocument]\n");
        Declare("B", "Extensions[png] RegisteredAs[png] Inherits[QORDocumentImage]\n");
        QORTyxNonZYREXSDExtensionDefinition definition;
        // These two calls are the same on purpose. The first one reads the files and reports that
        // the reading broke off, although txt itself was read; the second finds the reading done
        // and answers for txt alone. A query placed before them would take the E_FAIL away.
        EXPECT_EQ(Services::CheckExtensionIsAvailableForNonZYREXStreamDescriptor("txt", definition), E_FAIL) << line;
        EXPECT_EQ(Services::CheckExtensionIsAvailableForNonZYREXStreamDescriptor("txt", definition), S_OK) << line;
        // Every session makes again the late type that its declaration made, since the last one took it along.
        EXPECT_EQ(Declared(), (std::vector<std::string>{"txt:txt:NonZYREXDocument:A:1"})) << line;
    }
}

TEST_F(ExtensionDeclaration, ALateTypeThatAnEarlierSessionDeclaredIsNoParentForTheNext)
{
    const struct {
        const char* lines;
        std::vector<std::string> declared;
    } cases[] = {
        {"Extensions[xlt] RegisteredAs[xlt] Inherits[xls]\n", {"xlt:xlt:xls:Office:3"}},
        // Declared again, but refused, since a line inherits it: xls is no type of this session still.
        {"Extensions[xls] RegisteredAs[xls] Inherits[NonZYREXDocument]\nExtensions[xlt] RegisteredAs[xlt] "
         "Inherits[xls]\n",
         {"xls:xls:NonZYREXDocument:Office:3", "xlt:xlt:xls:Office:3"}},
    };
    for (const auto& [lines, declared] : cases) {
        std::filesystem::remove_all(m_folder.Path("install"));
        RestartSession();
        // Makes xls a real type of the first session only, by a call and not by a file, so nothing
        // declares it again by itself in the next session.
        EXPECT_EQ(
            QORTyxNonZYREXStreamDescriptorPrivateServices::NonZYREXSDDeclaration("xls", "NonZYREXDocument", "xls"),
            S_OK);
        Declare("Office", lines);
        // The type registry has forgotten xls with the session that declared it.
        RestartSession();
        EXPECT_EQ(Declared(), declared) << lines;
        // An entry in the list does not mean that a type exists: the refused line for xlt is still
        // reported with its parent's name, but the registry has no xlt.
        EXPECT_EQ(fct_FindMetaObject("xlt"), nullptr) << lines;
    }
}

TEST_F(ExtensionDeclaration, ALaterSessionMayDeclareALateTypeUnderAnotherParent)
{
    struct RunTimeDeclaration {
        // Despite the field names, the first is the type to register and the second is its parent:
        // {"xlt", "xls"} puts xlt under xls. The loop passes the first again as the extension.
        const char* persistencyType;
        const char* lateType;
    };
    const struct {
        std::vector<RunTimeDeclaration> first;
        const char* second;
        std::vector<std::string> declared;
        const char* file;
    } cases[] = {
        {{{"xls", "NonZYREXDocument"}},
         "Extensions[xls] RegisteredAs[xls] Inherits[QORDocumentImage]\n",
         {"xls:xls:QORDocumentImage:Office:1"},
         "book.xls"},
        // The parent that the first session declared goes with it, as well as its child.
        {{{"xls", "NonZYREXDocument"}, {"xlt", "xls"}},
         "Extensions[xlt] RegisteredAs[xlt] Inherits[QORDocumentImage]\n",
         {"xlt:xlt:QORDocumentImage:Office:1"},
         "book.xlt"},
    };
    for (const auto& [first, second, declared, file] : cases) {
        // The case before left its Office file behind. Were it still there, the new session could
        // already hold xls under QORDocumentImage when the loop below declares it under
        // NonZYREXDocument.
        std::filesystem::remove_all(m_folder.Path("install"));
        RestartSession();
        for (const auto& [persistencyType, lateType] : first)
            EXPECT_EQ(QORTyxNonZYREXStreamDescriptorPrivateServices::NonZYREXSDDeclaration(persistencyType, lateType,
                                                                                           persistencyType),
                      S_OK);
        // Opening a document puts the type to use under its first parent, so the restart has to
        // undo more than an entry that nobody touched.
        QORDocument* document = nullptr;
        Require(QORDocumentServices::Open(m_folder.WriteFile(file, "cells"), document), "Open");
        EXPECT_TRUE(document->IsAKindOf("NonZYREXDocument")) << file;

        // A new process would read these files with none of the types above.
        Declare("Office", second);
        RestartSession();
        EXPECT_EQ(Declared(), declared) << second;
        // In the first case the new file declares xls again, so it is found. In the second, xls
        // was only the parent of xlt in the first session, and must be gone.
        EXPECT_EQ(fct_FindMetaObject("xls") != nullptr, std::string_view(file) == "book.xls") << second;
        // The same file is opened again, so only the new declaration can explain the different
        // ancestry.
        Require(QORDocumentServices::Open(m_folder.Path(file), document), "Open");
        EXPECT_TRUE(document->IsAKindOf("QORDocumentImage")) << file;
        EXPECT_FALSE(document->IsAKindOf("NonZYREXDocument")) << file;
    }
}

TEST_F(ExtensionDeclaration, TheTypesOfDeclarationsFirstReadAsTheSessionEndsGoWithIt)
{
    // A program that asks about its foreign files only as the session ends, the first time in the process.
    static bool found = false;
    // The plus sign turns the lambda into a plain function pointer, which works only without
    // captures; that is why the result goes into a static variable.
    QORTyxCallOnSessionDestruction(
        +[] {
            QORTyxNonZYREXSDExtensionDefinition definition;
            found = Services::CheckExtensionIsAvailableForNonZYREXStreamDescriptor("xls", definition) == S_OK;
        },
        TYX_CALL_ONCE | TYX_CALL_BEFORE);
    // Nothing may query the declarations between this line and the end of the session, or the
    // callback would no longer be the first to read them.
    Declare("Office", "Extensions[xls] RegisteredAs[xls] Inherits[NonZYREXDocument]\n");
    SessionTest::TearDown();
    EXPECT_TRUE(found);
    EXPECT_EQ(fct_FindMetaObject("xls"), nullptr);
    // The test framework calls TearDown once more after the body, so there must be a session for
    // it to end.
    SessionTest::SetUp();
}

TEST_F(ExtensionDeclaration, AForeignDocumentHeldPastItsSessionStaysADocument)
{
    Declare("Office", "Extensions[xls] RegisteredAs[xls] Inherits[NonZYREXDocument]\n");
    QORDocument* opened = nullptr;
    Require(QORDocumentServices::Open(m_folder.WriteFile("book.xls", "cells"), opened), "Open");
    QORRef<QORDocument> held(opened);
    // Without this the next session would declare xls again, and the registry check below would
    // find it.
    std::filesystem::remove_all(m_folder.Path("install"));
    RestartSession();
    // Its type is a mere name now, as it is in a new process, but it is still a document, and goes when let go.
    EXPECT_EQ(fct_FindMetaObject("xls"), nullptr);
    EXPECT_TRUE(held->IsAKindOf(QORDocument::ClassName()));
    EXPECT_FALSE(held->IsAKindOf("NonZYREXDocument"));
    held.Reset();
}

/// A program that defines a foreign file type of its own when it starts, before any session.
class ProgramFileType : public ExtensionDeclaration {
protected:
    // The type is registered outside a session, so it stays in the registry for the tests that run
    // later in the same process.
    ProgramFileType() { QORObject::DefType("sheet", "NonZYREXDocument"); }
};

TEST_F(ProgramFileType, OutlivesTheSessionsThatDeclareIt)
{
    Declare("Office", "Extensions[sht] RegisteredAs[sheet] Inherits[NonZYREXDocument]\n"
                      "Extensions[xls] RegisteredAs[xls] Inherits[NonZYREXDocument]\n");
    // The second round shows that the end of the first session left sheet intact and that the same
    // lines then give the same entries, numbers included.
    for (int session = 1; session <= 2; ++session) {
        EXPECT_EQ(Declared(), (std::vector<std::string>{"sht:sheet:NonZYREXDocument:Office:4",
                                                        "xls:xls:NonZYREXDocument:Office:1"}))
            << session;
        // Only the type that the session's declarations made goes with it.
        SessionTest::TearDown();
        EXPECT_EQ(fct_FindMetaObject("xls"), nullptr) << session;
        // Looked up between two sessions, when no declaration could supply the type. The check
        // goes two parents up, to show that the whole chain above sheet survived as well.
        const QORMetaClass* sheet = fct_FindMetaObject("sheet");
        ASSERT_NE(sheet, nullptr);
        EXPECT_STREQ(sheet->GetParent()->IsA(), "NonZYREXDocument");
        EXPECT_STREQ(sheet->GetParent()->GetParent()->IsA(), "QORNonZYREXDocument");
        SessionTest::SetUp();
    }
}

TEST_F(ExtensionDeclaration, ConflictsAreKeptAsErrorsAndNeverFailTheReading)
{
    // Office and Sheets clash twice. Extension xls is claimed for the types xls and sheet, and
    // type twice is put under two parents, by one and by two; both sides of the second clash are
    // in error. The lines for cap, ZERK, big and part are refused without help from another file.
    Declare("Office", "Extensions[xls] RegisteredAs[xls] Inherits[NonZYREXDocument]\n"
                      "Extensions[doc] RegisteredAs[doc] Inherits[NonZYREXDocument]\n"
                      "Extensions[one] RegisteredAs[twice] Inherits[NonZYREXDocument]\n"
                      "Extensions[cap] RegisteredAs[capa] Inherits[NonZYREXDocument]\n"
                      "Extensions[ZERK] RegisteredAs[zk] Inherits[NonZYREXDocument]\n"
                      "Extensions[big] RegisteredAs[LargeFileDoc] Inherits[NonZYREXDocument]\n"
                      "Extensions[part] RegisteredAs[part] Inherits[QORPart]\n");
    Declare("Sheets", "Extensions[xls] RegisteredAs[sheet] Inherits[NonZYREXDocument]\n"
                      "Extensions[two] RegisteredAs[twice] Inherits[QORDocumentImage]\n");
    Declare("Varnholt", "Extensions[doc] RegisteredAs[text] Inherits[NonZYREXDocument]\n");

    QORTyxNonZYREXSDExtensionDefinition definition;
    EXPECT_EQ(Services::CheckExtensionIsAvailableForNonZYREXStreamDescriptor("xls", definition),
              E_TYX_ExtensionDeclarationInError);
    EXPECT_EQ(ErrorOf("xls"), "MultiplePersistencyType");
    EXPECT_EQ(ErrorOf("one"), "InvalidLateType");
    EXPECT_EQ(Services::CheckExtensionIsAvailableForNonZYREXStreamDescriptor("two", definition),
              E_TYX_ExtensionDeclarationInError);
    for (const char* reserved : {"cap", "ZERK", "big", "part"})
        EXPECT_EQ(Services::CheckExtensionIsAvailableForNonZYREXStreamDescriptor(reserved, definition),
                  E_TYX_ExtensionDeclarationInError)
            << reserved;

    // What the library's own file declares may be declared again, and both stand.
    EXPECT_EQ(Services::CheckExtensionIsAvailableForNonZYREXStreamDescriptor("doc", definition), S_OK);
    QORListValQORTyxNonZYREXSDExtensionDefinition valid;
    // The two valid definitions are both for doc, one from Office and one from Varnholt; the other
    // lines all ended in error. S_FALSE is a success code, so the list is filled all the same.
    EXPECT_EQ(Services::RetrieveAllNonZyrexSDExtensionDefinitions(valid), S_FALSE);
    EXPECT_EQ(valid.Size(), 2);
}

TEST_F(ExtensionDeclaration, ADeclarationAtRunTimeJoinsTheFiles)
{
    Declare("Office", "Extensions[xls] RegisteredAs[xls] Inherits[NonZYREXDocument]\n");
    // The arguments are type, parent and extension, in that order, so the entry below begins with
    // scn:scan.
    EXPECT_EQ(QORTyxNonZYREXStreamDescriptorPrivateServices::NonZYREXSDDeclaration("scan", "NonZYREXDocument", "scn"),
              S_OK);
    // Extension xls already belongs to type xls. The call does not fail, but the clash marks both
    // entries: Office's own xls now carries 2, where it has 1 when it stands alone.
    EXPECT_EQ(QORTyxNonZYREXStreamDescriptorPrivateServices::NonZYREXSDDeclaration("other", "NonZYREXDocument", "xls"),
              S_FALSE);
    EXPECT_EQ(Declared(), (std::vector<std::string>{"scn:scan:NonZYREXDocument:RuntimeDeclaration:1",
                                                    "xls:xls:NonZYREXDocument:Office:2",
                                                    "xls:other:NonZYREXDocument:RuntimeDeclaration:2"}));
}

TEST_F(ExtensionDeclaration, ALocalStorageMarkCarriesABehaviourAndAType)
{
    Declare("Office", "Extensions[xls] RegisteredAs[xls] Inherits[NonZYREXDocument]\n");
    // Only the first two bars separate, so LRMark|3|a|b yields the type a|b. Text that starts with
    // LRMark| but has no valid number gives an empty type, while text without that start comes
    // back whole as the type. The last case is too large for 64 bits and must be refused, not
    // wrapped round.
    const struct {
        const char* text;
        bool isMark;
        int behavior;
        const char* type;
    } cases[] = {
        {"LRMark|2|foo", true, 2, "foo"},
        {"LRMark|3|a|b", true, 3, "a|b"},
        {"LRMark|7|foo", false, 1, ""},
        {"LRMark|x|foo", false, 1, ""},
        {"LRMark|1|", true, 1, ""},
        {"LRMark||", false, 1, ""},
        {"LRMark2|foo", false, 1, "LRMark2|foo"},
        {"xls", false, 1, "xls"},
        {"LRMark|99999999999999999999|foo", false, 1, ""},
    };
    for (const auto& [text, isMark, behavior, type] : cases) {
        // Starts at zero, so the expected 1 in the failing cases proves that the call itself
        // writes a default.
        FD::FileDescriptionBehavior read{};
        QORUnicodeString readType;
        EXPECT_EQ(Services::IsALocalStorageType(text, read, readType), isMark) << text;
        EXPECT_EQ(static_cast<int>(read), behavior) << text;
        EXPECT_EQ(readType, type) << text;
    }

    QORUnicodeString mark;
    // Building a mark is stricter than reading one: foo was accepted above without a declaration,
    // but QORPart is refused here.
    EXPECT_TRUE(Services::SetAsLocalStorageType("xls", FD::FileDescriptionBehavior(2), mark));
    EXPECT_EQ(mark, "LRMark|2|xls");
    EXPECT_FALSE(Services::SetAsLocalStorageType("QORPart", FD::FileDescriptionBehavior(2), mark));
}

}  // namespace
}  // namespace varnholt::test
