#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "varnholt/exchange/import_export/QORTyxExporterTable.h"
#include "varnholt/exchange/import_export/QORTyxImporterTable.h"
#include "varnholt/exchange/import_export/QORTyxOutlinerTable.h"
#include "varnholt/exchange/import_export/QORTyxSelectorTable.h"
#include "varnholt/exchange/import_export/QORTyxUpdaterTable.h"
#include "varnholt/exchange/import_export/QORTyxUsageAndExtensionDescriptor.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace varnholt::test {
namespace {

using Diagnostic = QORTyxImportExportHTableError::Diagnostic;
using Kind = QORTyxImportExportBaseTable::Kind;

/// Tables read lines by hand; their files come from an installation that declares nothing.
class DeclarationLine : public SessionTest {
protected:
    DeclarationLine() { setenv("QORInstallPath", m_folder.MakeFolder("install").c_str(), 1); }

    static std::unique_ptr<QORTyxImportExportBaseTable> NewTable(Kind kind)
    {
        switch (kind) {
        case Kind::Importer:
            return std::make_unique<QORTyxImporterTable>();
        case Kind::Exporter:
            return std::make_unique<QORTyxExporterTable>();
        case Kind::Outliner:
            return std::make_unique<QORTyxOutlinerTable>();
        case Kind::Selector:
            return std::make_unique<QORTyxSelectorTable>();
        case Kind::Updater:
            return std::make_unique<QORTyxUpdaterTable>();
        }
        return nullptr;
    }

    /// "invalid On", "unrecognised Exporter[Bar]", "duplicate", or empty when no error was reported.
    static std::string Reported(const QORListPtrQORTyxImportExportHTableError& errors)
    {
        if (errors.empty())
            return "";
        Diagnostic diagnostic{};
        EXPECT_EQ(S_OK, errors.back()->GetDiagnostic(diagnostic));
        if (diagnostic == Diagnostic::DuplicatedDeclaration)
            return "duplicate";
        QORUnicodeString word, file, keyword;
        EXPECT_EQ(S_OK, errors.back()->GetInvalidCapaDefinition(word, file, keyword));
        return (diagnostic == Diagnostic::InvalidDefinition ? "invalid " : "unrecognised ") + keyword.ToStdString();
    }

    /// "extension usage role visible" of each format that the exporter table offers.
    static std::string Offered(QORTyxExporterTable& table)
    {
        QORListPtrQORTyxUsageAndExtensionDescriptor formats;
        EXPECT_EQ(table.ListAllAvailableFormatsAtExport(formats), S_OK);
        std::string text;
        for (const auto& format : formats) {
            text += (format->GetExtension() + " " + format->GetUsage() + " " + format->GetRole() + " "
                     + (format->GetVisibility() ? "visible" : "hidden"))
                        .ToStdString();
        }
        return text;
    }
};

TEST_F(DeclarationLine, AnExporterLineIsTakenOrRefusedWithTheKeywordAtFault)
{
    const struct {
        const char* line;
        HRESULT result;
        const char* reported;
        const char* offered;
    } cases[] = {
        {"From[X] Generates[stp, STEP] On[File]", S_OK, "", "stp STEP  visible"},
        {"From[X] Generates[stp, STEP]", E_FAIL, "invalid On", ""},
        {"From[X] Generates[stp, STEP] On[ File ]", E_FAIL, "invalid On", ""},
        {"From[X] Generates[stp, , GenSyncSD] On[ILB]", E_FAIL, "invalid Generates", ""},
        {"From[X] Generates[stp, , GenSyncSD] On[File]", S_OK, "", "stp   visible"},
        {"From[X, QORData] Generates[e, u] On[ILB]", E_FAIL, "invalid Generates", ""},
        {"From[X, QORData] Generates[e, u, GenAsyncSD] On[ILB]", S_OK, "", "e u  visible"},
        {"From[X] Generates[e, u, '', GenSyncSD] On[ILB]", S_OK, "", "e u  visible"},
        {"From[X] Generates[e, u, r, Later] On[ILB]", E_FAIL, "invalid Generates", ""},
        {"From[X] Generates[e,u,r] On[ILB]\tNoVisibility", S_OK, "", "e u r hidden"},
        {"From[X] Generates[e, u] On[ILB] Exporter[Foo]", S_OK, "", "e u  visible"},
        {"From[X] Generates[e, u] On[ILB] Exporter[Bar]", S_OK, "unrecognised Exporter[Bar]", "e u  visible"},
        {"From[X] Generates[e, u] On[ILB] WithParameters", S_OK, "unrecognised WithParameters", "e u  visible"},
        {"From[X] Generates[e, u] On[ILB] WithParameters[x]", S_OK, "", "e u  visible"},
        {"From[X] Generates[e, u] On[ILB] Z", S_OK, "unrecognised Z", "e u  visible"},
        {"From[X] Generates[e, u] On[ILB]   ", S_OK, "", "e u  visible"},
        {"From[X] Generates[e, u] On[ILB] CustomVisibility[]", E_FAIL, "invalid CustomVisibility", ""},
        {"Generates[e, u] On[ILB]", E_FAIL, "invalid From", ""},
        {"From[X]   On[ILB]", E_FAIL, "invalid Generates", ""},
    };
    for (const auto& [line, result, reported, offered] : cases) {
        QORTyxExporterTable table;
        QORListPtrQORTyxImportExportHTableError errors;
        EXPECT_EQ(table.ReadCurrentLine(line, "Foo", errors), result) << line;
        EXPECT_EQ(Reported(errors), reported) << line;
        EXPECT_EQ(Offered(table), offered) << line;
    }
}

TEST_F(DeclarationLine, TheOtherKindsCheckTheirOwnCells)
{
    const struct {
        Kind kind;
        const char* line;
        HRESULT result;
        const char* reported;
    } cases[] = {
        {Kind::Importer, "From[txt, Text] On[File] GenerateFileInCache", S_OK, ""},
        {Kind::Importer, "From[model, u] On[ILB]", S_OK, ""},
        {Kind::Importer, "From[txt] On[File]", E_FAIL, "invalid From"},
        {Kind::Importer, "From[txt, Text] On[File] WithPreview", E_FAIL, "invalid WithPreview"},
        {Kind::Outliner, "From[T] Compute[u]", S_OK, ""},
        {Kind::Outliner, "From[T] Compute[u] On[File]", E_FAIL, "invalid On[File]"},
        {Kind::Outliner, "From[T, U] Compute[u]", E_FAIL, "invalid From"},
        {Kind::Selector, "From[c, s] Interface[QORITyxStreamDescriptorDefineContext]", S_OK, ""},
        {Kind::Selector, "From[s] Interface[I] On[File]", E_FAIL, "invalid On[File]"},
        {Kind::Selector, "From[s]", E_FAIL, "invalid Interface"},
        {Kind::Updater, "From[src] Generates[a, b, c] On[File]", S_OK, ""},
        {Kind::Updater, "From[src] Generates[a, , c] On[File]", S_OK, ""},
        {Kind::Updater, "From[src] Generates[a, b] On[File]", E_FAIL, "invalid Generates"},
        {Kind::Updater, "From[src] Generates[a, b, c]", E_FAIL, "invalid On"},
    };
    for (const auto& [kind, line, result, reported] : cases) {
        const auto table = NewTable(kind);
        QORListPtrQORTyxImportExportHTableError errors;
        EXPECT_EQ(table->ReadCurrentLine(line, "Foo", errors), result) << line;
        EXPECT_EQ(Reported(errors), reported) << line;
    }
}

TEST_F(DeclarationLine, ADuplicateIsRefusedUnlessItMayBeMasked)
{
    for (const Kind kind : {Kind::Exporter, Kind::Importer, Kind::Updater}) {
        const char* line = kind == Kind::Exporter   ? "From[X] Generates[e, u] On[ILB]"
                           : kind == Kind::Importer ? "From[e, u] On[ILB]"
                                                    : "From[s] Generates[a, b, c] On[File]";
        const auto table = NewTable(kind);
        QORListPtrQORTyxImportExportHTableError errors;
        ASSERT_EQ(table->ReadCurrentLine(line, "First", errors), S_OK);
        EXPECT_EQ(table->ReadCurrentLine(line, "Second", errors), E_FAIL);
        EXPECT_EQ(Reported(errors), "duplicate");

        QORUnicodeString word;
        QORTyxImportExportHTableError::Declaration existing, refused;
        EXPECT_EQ(S_OK, errors.back()->GetDuplicatedCapa(word, existing, refused));
        EXPECT_EQ(word, kind == Kind::Exporter ? "Exporter" : "Importer");
        EXPECT_EQ(existing.className, "First");
        EXPECT_EQ(refused.className, "Second");

        errors.clear();
        EXPECT_EQ(table->ReadCurrentLine(std::string(line) + " AllowMasking", "Third", errors), S_OK);
        EXPECT_TRUE(errors.empty());
    }

    QORTyxExporterTable table;
    ASSERT_EQ(table.ReadCurrentLine("From[X] Generates[e, u, r] On[ILB]", "First"), S_OK);
    ASSERT_EQ(table.ReadCurrentLine("From[X] Generates[e, u, r] On[ILB] AllowMasking", "Second"), S_OK);
    EXPECT_EQ(Offered(table), "e u r visible");
}

TEST_F(DeclarationLine, TheFirstBadLineOfAFileEndsTheReadingForTheSession)
{
    m_folder.WriteFile("install/code/ExportRegistry/A.capa", "From[X] Generates[a, u] On[ILB]\n"
                                                             "From[X] Generates[b, u]\n"
                                                             "From[X] Generates[c, u] On[ILB]\n");
    m_folder.WriteFile("install/code/ExportRegistry/B.capa", "From[X] Generates[d, u] On[ILB]\n");
    QORTyxExporterTable table;
    QORListPtrQORTyxUsageAndExtensionDescriptor formats;
    EXPECT_EQ(table.ListAllAvailableFormatsAtExport(formats), E_FAIL);
    EXPECT_TRUE(FindIncident("ERR_TYX_0400"));
    EXPECT_EQ(Offered(table), "a u  visible");
}

TEST_F(DeclarationLine, AnErrorRecordTakesOnlyTheWordsOfDeclarationFiles)
{
    QORTyxImportExportHTableError error("Exporter", "Foo", "On", false);
    EXPECT_EQ(error.SetInvalidCapaDefinition("Importer", "Bar", "From"), S_OK);
    EXPECT_EQ(error.SetInvalidCapaDefinition("Outliner", "Bar", "Compute"), E_INVALIDARG);
    EXPECT_EQ(error.SetInvalidCapaDefinition("Exporter", "", "From"), E_INVALIDARG);
    QORUnicodeString word, file, keyword;
    EXPECT_EQ(S_OK, error.GetInvalidCapaDefinition(word, file, keyword));
    EXPECT_EQ(word + " " + file + " " + keyword, "Importer Bar From");
}

}  // namespace
}  // namespace varnholt::test
