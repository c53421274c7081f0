/*
 * Runs the import and export manager against a small installation written to a temporary folder.
 * Declaration files there name sample importers and exporters, which are registered as creatable
 * classes, so the manager's static calls can find a format, create its class and run it. The
 * fixture writes the declarations and sets QORInstallPath in its constructor, before a test body
 * makes its first call on the manager. The samples turn what reaches them into something visible
 * from outside: file content, the alias of a new reference, or a static member. Failures are
 * checked twice, by the return code and by the incident that was logged.
 */
#include "support/RepositoryTest.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/Reports.h"
#include "support/platform/Storages.h"
#include "varnholt/exchange/converters/QORTyxCacheConversionTask.h"
#include "varnholt/exchange/import_export/QORITyxExporter.h"
#include "varnholt/exchange/import_export/QORITyxImporter.h"
#include "varnholt/exchange/import_export/QORITyxXImportExportDefinition.h"
#include "varnholt/exchange/import_export/QORTyxImportExportManager.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/exchange/import_export/QORTyxUsageAndExtensionDescriptor.h"
#include "varnholt/lifecycle/transactions/QORTyxLifeCycleRootsBag.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/platform/vault/VaultFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <map>

namespace varnholt::test {
namespace {

using Manager = QORTyxImportExportManager;

/// Writes a report of the component into a local file.
class SampleExporter : public QORITyxExporter {
    QOR_CLASS(SampleExporter, QORITyxExporter);

public:
    HRESULT ExportToLockBytes(QORBaseUnknown&, const QORUnicodeString&, const QORUnicodeString&, QORILockBytes2*,
                              QORTyxImportExportParameters*) override
    {
        // The fixture declares this exporter with On[File] alone, so an export that reached it
        // through lock bytes would fail and show up in the test.
        return E_FAIL;
    }

    HRESULT ExportToFile(QORBaseUnknown&, const QORUnicodeString& extension, const QORUnicodeString& usage,
                         const QORUnicodeString& path, QORTyxImportExportParameters* parameters) override
    {
        QORUnicodeString role;
        // The tests pass the role as the last argument of the export call and do not register it
        // themselves. Finding it here under "QORTyxRole" proves that the manager put it among the
        // parameters.
        EXPECT_EQ(S_OK, parameters->GetParameterValue("QORTyxRole", role));
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // S_OK tells the caller that it can be read. For "txt", "Text" and the role "Report" the
        // content is "report txt Text Report".
        std::ofstream(path.ToStdString(), std::ios::binary) << "report " << extension << " " << usage << " " << role;
        return S_OK;
    }
};

/// Claims an export that it never writes.
class SilentExporter : public QORITyxExporter {
    QOR_CLASS(SilentExporter, QORITyxExporter);

public:
    HRESULT ExportToLockBytes(QORBaseUnknown&, const QORUnicodeString&, const QORUnicodeString&, QORILockBytes2*,
                              QORTyxImportExportParameters*) override
    {
        // Success is reported with no octet written. The cache task accepts this with a warning,
        // while an export to an address fails unless its check is switched off.
        return S_OK;
    }
    HRESULT ExportToFile(QORBaseUnknown&, const QORUnicodeString&, const QORUnicodeString&, const QORUnicodeString&,
                         QORTyxImportExportParameters*) override
    {
        return S_OK;
    }
};

/// Makes a reference whose alias is what it reads. It gives its one root the older way only.
class SampleImporter : public QORITyxImporter {
    QOR_CLASS(SampleImporter, QORITyxImporter);

public:
    HRESULT ImportFromLockBytes(QORILockBytes2* source, const QORUnicodeString&, const QORUnicodeString&,
                                QORTyxImportExportParameters*, QORBaseUnknown*& root) override
    {
        // The content becomes the alias of the root, so a test can tell from the root alone which
        // octets reached the importer.
        return MakeRoot(ContentOf(*source), root);
    }
    HRESULT ImportFromFile(const QORUnicodeString& path, const QORUnicodeString&, const QORUnicodeString&,
                           QORTyxImportExportParameters*, QORBaseUnknown*& root) override
    {
        // Kept in a static member because the manager creates the importer and the tests hold no
        // instance. An import through lock bytes leaves it alone, so it shows the last import from
        // a file.
        lastPath = path.ToStdString();
        return MakeRoot(ReadFile(lastPath), root);
    }
    /// It recognises a file of plain text by its content, and a note in lock bytes.
    HRESULT CanImportFile(const QORUnicodeString& path, QORUnicodeString& extension, QORUnicodeString& usage) override
    {
        // The content decides here and the name of the file plays no part.
        return Recognise(ReadFile(path.ToStdString()) == "plain", "txt", "Text", extension, usage);
    }
    HRESULT CanImportLockBytes(QORILockBytes2* source, QORUnicodeString& extension, QORUnicodeString& usage) override
    {
        return Recognise(ContentOf(*source) == "noted", "note", "Notes", extension, usage);
    }

    static inline std::string lastPath;

private:
    // S_FALSE means "not mine" and leaves both texts untouched. It is a success code, so a caller
    // that asks SUCCEEDED alone cannot tell it from a recognised source.
    static HRESULT Recognise(bool recognised, const char* format, const char* formatUsage, QORUnicodeString& extension,
                             QORUnicodeString& usage)
    {
        if (!recognised)
            return S_FALSE;
        extension = format;
        usage = formatUsage;
        return S_OK;
    }

    // Creates a reference whose alias is the given content and hands out its object in the
    // session. If there is no such object, root stays null and E_FAIL is returned.
    static HRESULT MakeRoot(const std::string& bytes, QORBaseUnknown*& root)
    {
        const QORComponentId reference = ProductStructure::Authoring().CreateReference(bytes);
        root = reference.GetObjectInSession();
        if (!root)
            return E_FAIL;
        // The out parameter carries a reference of its own, which the caller has to give back.
        root->AddRef();
        return S_OK;
    }
};

/// Decides whether the importer of a "CustomVisibility" declaration is offered. Applications answer a number.
class ImportJudge : public QORETyxXImportExportDefinition {
    QOR_CLASS(ImportJudge, QORETyxXImportExportDefinition);

public:
    // The static member is read at each call, so a test can change the answer between two listings
    // without registering anything again.
    std::uint8_t ReturnAvailabilityForImportUrl() override { return answer; }

    static inline std::uint8_t answer = 1;
};

}  // namespace
}  // namespace varnholt::test

// The macros stand at global scope, yet still reach classes of the unnamed namespace because they
// are in the same translation unit. The quoted names have to match those of the declaration files:
// "ImportJudge" is what CustomVisibility[ImportJudge] asks for.
QOR_ANSWERS(varnholt::test::ImportJudge, QORITyxXImportExportDefinition);
QOR_CREATABLE_AS(varnholt::test::ImportJudge, "ImportJudge");
QOR_ANSWERS(varnholt::test::SampleExporter, QORITyxExporter);
QOR_CREATABLE_AS(varnholt::test::SampleExporter, "SampleExporter");
QOR_ANSWERS(varnholt::test::SilentExporter, QORITyxExporter);
QOR_CREATABLE_AS(varnholt::test::SilentExporter, "SilentExporter");
QOR_ANSWERS(varnholt::test::SampleImporter, QORITyxImporter);
QOR_CREATABLE_AS(varnholt::test::SampleImporter, "SampleImporter");

namespace varnholt::test {
namespace {

/// An installation that declares the library's generic exporter and the samples above, half in ".capa" files and half
/// in a definition file.
class ImportExport : public RepositoryTest {
protected:
    // GoogleTest makes a new fixture object for each test, so the declarations are written afresh
    // each time and a test can replace one of them without touching the others.
    ImportExport()
    {
        // Declared On[ILB], so "stp" is exported through lock bytes, while "txt" below goes
        // through a file. Together they cover both ways of writing.
        m_folder.WriteFile("install/code/ExportRegistry/QORTyxGenericExporter.capa",
                           "From[PLMCoreRepReference, QORPart] Generates[stp, STEP] On[ILB]\n");
        // The third item of Generates is the role. It appears in the listing as "txt Text Report
        // visible", whereas the formats without one have an empty role.
        m_folder.WriteFile("install/code/ExportRegistry/SampleExporter.capa",
                           "From[PLMCoreRepReference, QORPart] Generates[txt, Text, Report] On[File]\n");
        m_folder.WriteFile("install/code/ImportRegistry/SampleImporter.capa", "From[txt, Text] On[File]\n");
        // NoVisibility hides these formats from the lists of available formats but does not
        // disable them: the tests still export "nil" and import "note".
        m_folder.WriteFile("install/code/XDefinitionRegistery/Samples.xdefinition",
                           "Exporter[SilentExporter] From[PLMCoreRepReference, QORPart] Generates[nil, Nothing] "
                           "On[ILB] NoVisibility\n"
                           "Importer[SampleImporter] From[note, Notes] On[ILB] NoVisibility\n");
        // The last argument makes setenv replace a value that is already there, such as the folder
        // of an earlier test in the same process. setenv copies the text, so the pointer need not
        // outlive the call.
        setenv("QORInstallPath", m_folder.Path("install").c_str(), 1);
    }

    // EXPECT is used instead of ASSERT because a fatal assertion returns without a value, which a
    // function with a result cannot do.
    static QORHovUrl FileUrl(const std::string& path)
    {
        QORHovUrl url;
        EXPECT_EQ(S_OK, QORHovUrlUtils::FromNativeFilePathToUrl(path, url));
        return url;
    }

    // Works for local and vault addresses alike, since GetFileOf yields a local file to read in
    // both cases.
    static std::string ContentAt(const QORHovUrl& url)
    {
        std::string file;
        Require(vault::GetFileOf(url, file), "GetFileOf");
        return ReadFile(file);
    }

    // Counts regular files at any depth and leaves folders out. Tests take the number before and
    // after the manager's work, so a difference means that a temporary file was left behind.
    static std::size_t TemporaryFileCount()
    {
        std::string folder;
        Require(vault::GetPrivateFolder("Temporary", folder), "GetPrivateFolder");
        const auto files = std::filesystem::recursive_directory_iterator(folder);
        return std::count_if(begin(files), end(files), [](const auto& entry) { return entry.is_regular_file(); });
    }

    /// "extension usage role visible", sorted.
    static std::vector<std::string> Listed(const QORListPtrQORTyxUsageAndExtensionDescriptor& formats)
    {
        std::vector<std::string> texts;
        for (const auto& format : formats) {
            // An empty role still leaves its separators, which is why the expected texts have two
            // blanks: "nil", "Nothing", "" and hidden give "nil Nothing  hidden".
            texts.push_back((format->GetExtension() + " " + format->GetUsage() + " " + format->GetRole() + " "
                             + (format->GetVisibility() ? "visible" : "hidden"))
                                .ToStdString());
        }
        // The tests compare whole vectors, so sorting makes them independent of the order in which
        // the manager lists the formats.
        std::ranges::sort(texts);
        return texts;
    }
};

TEST_F(ImportExport, ExportsThroughLockBytesAndFilesToAnyAddress)
{
    const QORComponentId part = NewRepresentation("part");
    const std::string model = m_folder.WriteFile("model.stp", "ISO-10303-21;");
    // Each format is sent to a local file and to the vault, four exports in all, so either way of
    // writing has to reach either kind of target.
    const struct {
        const char* extension;
        const char* usage;
        const char* role;
        const char* expected;
    } cases[] = {
        {"stp", "STEP", "", "ISO-10303-21;"},
        {"txt", "Text", "Report", "report txt Text Report"},
    };
    const std::size_t temporaryFiles = TemporaryFileCount();
    for (const auto& [extension, usage, role, expected] : cases) {
        // The extension serves as the name in the vault, so the two formats write to different
        // addresses there too.
        for (const QORHovUrl& target :
             {FileUrl(m_folder.Path(std::string("out.") + extension)), QORHovUrl("vault", "", extension)}) {
            // A fresh set for each export, so that nothing registered during one, such as the
            // role, can reach the next.
            const auto parameters = QORMakeRef<QORTyxImportExportParameters>();
            // The generic exporter takes its content from this file, so the "stp" target must
            // equal the model octet for octet. SampleExporter does not read the parameter.
            EXPECT_EQ(S_OK, parameters->RegisterParameter("InputFilePath", model));
            EXPECT_EQ(Manager::ExportFromComponentToFormatAndToUrl(*part.GetObjectInSession(), extension, usage, target,
                                                                   parameters.Get(), role),
                      S_OK)
                << extension << " to " << target.ToString();
            EXPECT_EQ(ContentAt(target), expected);
        }
    }
    // Whatever the manager needed in between to bring one way of writing to the other kind of
    // target is gone again.
    EXPECT_EQ(TemporaryFileCount(), temporaryFiles);
}

TEST_F(ImportExport, RefusesWhatTheGenericExporterCannotCopyUnchanged)
{
    const QORComponentId part = NewRepresentation("part");
    const QORHovUrl target = FileUrl(m_folder.Path("out.stp"));
    // The set is empty at first, so the generic exporter has no input file to copy.
    const auto parameters = QORMakeRef<QORTyxImportExportParameters>();
    EXPECT_EQ(Manager::ExportFromComponentToFormatAndToUrl(*part.GetObjectInSession(), "stp", "STEP", target,
                                                           parameters.Get(), ""),
              E_FAIL);
    // Now there is an input, but it is an "igs" file while "stp" is asked for. The exporter copies
    // without converting, so it has to refuse.
    EXPECT_EQ(S_OK, parameters->RegisterParameter("InputFilePath", m_folder.WriteFile("model.igs", "IGES")));
    EXPECT_EQ(Manager::ExportFromComponentToFormatAndToUrl(*part.GetObjectInSession(), "stp", "STEP", target,
                                                           parameters.Get(), ""),
              E_FAIL);
    EXPECT_TRUE(FindIncident("ERR_TYX_0200"));
    // Neither refusal may leave a target behind, not even an empty one that a later reader could
    // take for an export.
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path("out.stp")));
}

TEST_F(ImportExport, AnExporterThatLeavesItsTargetAloneFails)
{
    const QORComponentId part = NewRepresentation("part");
    // A null pointer is accepted in place of parameters. SilentExporter returns S_OK, so the
    // failure comes from the manager, which sees that the target was not written.
    EXPECT_EQ(Manager::ExportFromComponentToFormatAndToUrl(*part.GetObjectInSession(), "nil", "Nothing",
                                                           FileUrl(m_folder.Path("out.nil")), nullptr, ""),
              E_TYX_ExportTargetNotWritten);
    // Two incidents are logged: one for the unwritten target, and the one that a refusal of the
    // generic exporter logs as well.
    EXPECT_TRUE(FindIncident("ERR_TYX_1005"));
    EXPECT_TRUE(FindIncident("ERR_TYX_0200"));
}

TEST_F(ImportExport, WithoutTheCheckASilentExporterSucceeds)
{
    // The variable is set in a process of its own, so it stays out of the environment of the other
    // tests. Its value is empty, so being set at all is what counts.
    EXPECT_IN_A_FRESH_PROCESS({
        setenv("TYX_NO_CHECK_EXPORTER_RESULT", "", 1);
        const QORComponentId part = NewRepresentation("part");
        EXPECT_EQ(Manager::ExportFromComponentToFormatAndToUrl(*part.GetObjectInSession(), "nil", "Nothing",
                                                               FileUrl(m_folder.Path("out.nil")), nullptr, ""),
                  S_OK);
    });
}

TEST_F(ImportExport, TheCacheTaskExportsIntoLockBytesAndLogsWhatItLacks)
{
    const QORComponentId part = NewRepresentation("part");
    const QORRef<QORILockBytes2> target = MemoryLockBytes();
    // Nothing written is worth a warning, yet the export succeeded.
    EXPECT_EQ(QORMakeRef<QORTyxCacheConversionTask>(part, "nil", "Nothing", "", QORTyxImportExportParameters())
                  ->Stream(*target),
              S_OK);
    // This has to be fatal, because the next line dereferences the incident.
    ASSERT_TRUE(FindIncident("ERR_TYX_1124"));
    EXPECT_EQ(FindIncident("ERR_TYX_1124")->GetInformationOnErrorType(), QORErrorType::Warning);

    // The only exporter of reports writes files, which the cache cannot take.
    const auto report =
        QORMakeRef<QORTyxCacheConversionTask>(part, "txt", "Text", "Report", QORTyxImportExportParameters());
    // The incident exists before Stream is called: the task looks for its exporter while it is
    // constructed and logs there what it lacks. Stream then merely returns the failure.
    const QORRef<QORError> refused = FindIncident("ERR_TYX_1123");
    ASSERT_TRUE(refused);
    EXPECT_THAT(refused->GetNLSMessage().ToStdString(),
                testing::HasSubstr("loaded: yes; exporter found: yes; exporter writes to lock bytes: no"));
    EXPECT_EQ(report->Stream(*target), E_FAIL);
    EXPECT_FALSE(FindIncident("ERR_TYX_1125"));

    const QORHovUrl missing = FileUrl(m_folder.Path("missing.stp"));
    // This form of the task starts from an address instead of a component. Any failure code will
    // do; what matters is that the incident names the file that could not be read.
    EXPECT_TRUE(FAILED(
        QORMakeRef<QORTyxCacheConversionTask>(missing, "stp", "txt", QORQuvKeyValueBlock(), nullptr)->Stream(*target)));
    ASSERT_TRUE(FindIncident("ERR_TYX_1141"));
    EXPECT_THAT(FindIncident("ERR_TYX_1141")->GetNLSMessage().ToStdString(), testing::HasSubstr("missing.stp"));
}

TEST_F(ImportExport, ImportPutsTheRootIntoTheBag)
{
    const std::size_t temporaryFiles = TemporaryFileCount();
    const QORHovUrl vaultNote("vault", "", "a note");
    // 5 is the number of octets in "noted" without its terminating zero.
    Require(QORHovUrlAndStreamManager::AppendBufferInUrl(vaultNote, "noted", 5), "AppendBufferInUrl");
    // The rows take three routes: a local file given to the importer as it is, vault content given
    // to an importer of files, and vault content given through lock bytes.
    const struct {
        QORHovUrl source;
        const char* extension;
        const char* usage;
        const char* expected;
    } cases[] = {
        {FileUrl(m_folder.WriteFile("a.txt", "plain")), "txt", "Text", "plain"},
        {vaultNote, "txt", "Text", "noted"},
        {vaultNote, "note", "Notes", "noted"},
    };
    for (const auto& [source, extension, usage, expected] : cases) {
        // A new bag for each row, because the size check below expects the root of this import
        // alone.
        QORTyxLifeCycleRootsBag bag;
        ASSERT_EQ(Manager::ImportUrlInsideSession(source, extension, usage, nullptr, bag), S_OK) << extension;
        QORListPtr<QORBaseUnknown> roots;
        ASSERT_EQ(bag.GetRoots(roots), S_OK);
        ASSERT_EQ(roots.Size(), 1);
        // The list counts from 1, so roots[1] is its first element and, after the size check, its
        // last. Adopt takes over the reference that the list hands out, so it is released once.
        const auto held = QORBaseUnknown_var::Adopt(roots[1]);
        QORComponentId root;
        ASSERT_EQ(QORComponentId::Get(held.Get(), root), S_OK);
        QORUnicodeString alias;
        EXPECT_EQ(S_OK, root.HasAlias(alias));
        EXPECT_EQ(alias, expected);
    }
    // The last row went through lock bytes and did not set lastPath, so this is still the path of
    // the second row.
    EXPECT_NE(SampleImporter::lastPath, m_folder.Path("a.txt"));  // a copy of the vault's content
    EXPECT_EQ(TemporaryFileCount(), temporaryFiles);

    QORTyxLifeCycleRootsBag bag;
    // Extension and usage have to match as a pair. "note" is declared with "Notes" and "Text"
    // belongs to "txt", so this mixture finds no importer.
    EXPECT_EQ(Manager::ImportUrlInsideSession(vaultNote, "note", "Text", nullptr, bag), E_FAIL);
    EXPECT_TRUE(FindIncident("ERR_TYX_0301"));
    EXPECT_EQ(Manager::ImportFormatIsAvailable("note", "Notes"), S_OK);
    EXPECT_EQ(Manager::ImportFormatIsAvailable("note", "Text"), E_FAIL);
}

TEST_F(ImportExport, TellsWhichDeclaredImportersRecogniseAnAddress)
{
    const QORHovUrl vaultNote("vault", "", "a note");
    Require(QORHovUrlAndStreamManager::AppendBufferInUrl(vaultNote, "noted", 5), "AppendBufferInUrl");
    const QORHovUrl text = FileUrl(m_folder.WriteFile("a.txt", "plain"));
    // A given extension narrows the search before any content counts: the plain text finds nothing
    // under "note", although the "txt" importer would recognise it. The recognised note is listed
    // as visible even though its declaration says NoVisibility.
    const struct {
        QORHovUrl source;
        const char* extension;
        std::vector<std::string> expected;
    } cases[] = {
        {text, "", {"txt Text  visible"}},
        {text, "note", {}},
        {vaultNote, "", {"note Notes  visible"}},
        {vaultNote, "txt", {}},
    };
    for (const auto& [source, extension, expected] : cases) {
        QORListPtrQORTyxUsageAndExtensionDescriptor formats;
        // SUCCEEDED is used instead of S_OK because half of the rows find nothing, and an empty
        // list need not have the same success code as a filled one.
        EXPECT_TRUE(SUCCEEDED(Manager::RetrieveListOfImportFormatsFromURL(source, extension, "", formats)));
        EXPECT_EQ(Listed(formats), expected) << source.ToString() << " " << extension;
    }
}

TEST_F(ImportExport, ListsTheFormatsWhicheverTableIsAskedFirst)
{
    const std::vector<std::string> atExport = {"nil Nothing  hidden", "stp STEP  visible", "txt Text Report visible"};
    const std::vector<std::string> toImport = {"note Notes  hidden", "txt Text  visible"};
    enum Listing { Export, ExportFromComponent, Import };
    // The orders put a different listing first each time, so a table that relied on another having
    // been read before it would come out incomplete.
    const std::vector<std::vector<Listing>> orders = {
        {Export, ExportFromComponent, Import}, {Import, Export, ExportFromComponent}, {ExportFromComponent, Import}};
    for (const std::vector<Listing>& order : orders) {
        // A new session for each order, so that no listing finds what the previous order has
        // loaded. The component belongs to the session and has to be created again after it.
        RestartSession();
        const QORComponentId part = NewRepresentation("part");
        for (const Listing listing : order) {
            QORListPtrQORTyxUsageAndExtensionDescriptor formats;
            switch (listing) {
            case Export:
                ASSERT_EQ(Manager::ListAllAvailableFormatsAtExport(formats), S_OK);
                EXPECT_EQ(Listed(formats), atExport);
                break;
            case ExportFromComponent:
                ASSERT_EQ(Manager::ListAllAvailableFormatsAtExportFromComponent(*part.GetObjectInSession(), formats),
                          S_OK);
                EXPECT_EQ(Listed(formats), atExport);
                break;
            case Import:
                ASSERT_EQ(Manager::ListAllAvailableFormatsToImport(formats), S_OK);
                EXPECT_EQ(Listed(formats), toImport);
                break;
            }
        }
    }
}

TEST_F(ImportExport, AnImporterOfCustomVisibilityIsOfferedAsItsClassAnswers)
{
    // Replaces the fixture's declaration before the manager is first called. One file may hold
    // several declarations, one on each line; the last names a class that is not registered.
    m_folder.WriteFile("install/code/ImportRegistry/SampleImporter.capa",
                       "From[txt, Text] On[File]\nFrom[csv, Table] On[File] CustomVisibility[ImportJudge]\n"
                       "From[dat, Data] On[File] CustomVisibility[NoSuchJudge]\n");
    // There is no restart between the two answers, so the second listing is right only if the
    // judge is asked again each time.
    for (const std::uint8_t answer : {1, 0}) {
        ImportJudge::answer = answer;
        QORListPtrQORTyxUsageAndExtensionDescriptor formats;
        ASSERT_EQ(Manager::ListAllAvailableFormatsToImport(formats), S_OK);
        std::map<std::string, int> visibility;
        for (const auto& format : formats)
            visibility[format->GetExtension().ToStdString()] = format->GetVisibility();
        // "csv" follows the judge, 1 and then 0. "dat" stays hidden because its judge cannot be
        // created, "note" because of NoVisibility in the definition file, and "txt" is visible by
        // default.
        EXPECT_EQ(visibility, (std::map<std::string, int>{{"csv", answer}, {"dat", 0}, {"note", 0}, {"txt", 1}}));
    }
}

}  // namespace
}  // namespace varnholt::test
