#include "support/SessionTest.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/Reports.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/exchange/converters/QORITyxConverter.h"
#include "varnholt/exchange/converters/QORTyxConverterDictionary.h"
#include "varnholt/exchange/converters/QORTyxXConverterManager.h"
#include "varnholt/exchange/converters/QORTyxXDefinitionParser.h"
#include "varnholt/exchange/import_export/QORTyxImporterTable.h"
#include "varnholt/platform/object/Registration.h"

namespace varnholt::test {
namespace {

using Dictionary = QORTyxConverterDictionary;
using Direction = Dictionary::Direction;
using Kind = QORTyxConverterKind;

/// The converter that the lines below declare, under any of these names. It is never called.
class SampleConverter : public QORITyxConverter2 {
    QOR_CLASS(SampleConverter, QORITyxConverter2);

public:
    HRESULT StreamDocumentToExternalFormat(QORDocument&, QORHovURLConnection&, const QORUnicodeString&,
                                           QORQuvKeyValueBlock&, const QORIRuzIncidentCollector_var&) override
    {
        return E_NOTIMPL;
    }
    HRESULT UnstreamDocumentFromExternalFormat(QORDocument&, QORHovURLConnection&, const QORUnicodeString&,
                                               QORQuvKeyValueBlock&, const QORIRuzIncidentCollector_var&) override
    {
        return E_NOTIMPL;
    }
};
QOR_CREATABLE_AS(SampleConverter, "ConvA");
QOR_CREATABLE_AS(SampleConverter, "ConvB");

/// What a converter says of the formats that it serves, and of the vendors that it knows.
class RuntimeDefinitions : public QORITyxConverterDefinitions {
    QOR_CLASS(RuntimeDefinitions, QORITyxConverterDefinitions);

public:
    QORListValQORUnicodeString GetRuntimeDefinedPersistencies(QORTyxStreamDescriptorProperties,
                                                              QORTyxConverterCapability) override
    {
        return {"FmtX", "FmtY"};
    }
    void FillApplicativeInfos(QORTyxXConverterInfo& info) override { info.AddApplicativeInfos("VendorA", {"x"}, 1); }
};
QOR_CREATABLE_AS(RuntimeDefinitions, "RuntimeConv");

/// The declared converters are read and registered once per process, so the tests that declare their own read them in a
/// fresh one.
class DefinitionFiles : public SessionTest {
protected:
    void Install(const char* relativePath, const char* content)
    {
        m_folder.WriteFile(std::string("install/") + relativePath, content);
        setenv("QORInstallPath", m_folder.Path("install").c_str(), 1);
    }
    void Install(const char* content) { Install("code/XDefinitionRegistery/a.xdefinition", content); }

    /// "found", or the key of the message that tells why not.
    static std::string Find(const Dictionary::Conversion& conversion, Kind kind = Kind::Declared,
                            Direction direction = Direction::Reading, const char* vendor = "")
    {
        QORRuzIncidentCollectorFactory::GetIncidentCollector()->Clear();
        QORBaseUnknown_var converter;
        if (SUCCEEDED(Dictionary::Get().FindConverter(conversion, kind, vendor, direction, converter)))
            return converter ? "found" : "none";
        const std::vector<std::string> keys = IncidentKeys();
        return keys.empty() ? "silent" : keys.back();
    }

    static QORTyxXConverterManager::Infos ListOf(const char* persistency)
    {
        QORTyxXConverterManager::Infos infos;
        // A persistency without converters lists none, which is what is checked.
        static_cast<void>(QORTyxXConverterManager().ListAvailableStreamDescriptors(false, persistency, infos));
        return infos;
    }
};

TEST_F(DefinitionFiles, KeysHoldTheWholeRequest)
{
    EXPECT_IN_A_FRESH_PROCESS({
        EXPECT_EQ(Dictionary::MakeKey({"Authoring", "RoleA", "TypeA", "FmtA"}), "(Authoring,RoleA,TypeA)_>FmtA");
        EXPECT_EQ(Dictionary::MakeKey({.persistency = "FmtA", .sourceFormat = "FmtB"}), "(,,)_FmtB>FmtA");
    });
}

TEST_F(DefinitionFiles, AKeyOrAVendorsValueIsTakenOnce)
{
    EXPECT_IN_A_FRESH_PROCESS({
        const QORUnicodeString key = Dictionary::MakeKey({"Authoring", "RoleA", "TypeA", "FmtOnce"});
        EXPECT_EQ(Dictionary::Get().Insert(key, "ConvA", Kind::Declared, nullptr), 1);
        EXPECT_EQ(Dictionary::Get().Insert(key, "ConvB", Kind::Any, nullptr), 0);
        EXPECT_EQ(Find({"Authoring", "RoleA", "TypeA", "FmtOnce"}, Kind::Any), "NoConverterFound");

        const auto vendor =
            QORMakeRef<QORTyxXConverterApplicativeInfos>("VendorA", QORListValQORUnicodeString{"x"}, 7U);
        EXPECT_EQ(vendor->AddValue("Level", QORQuvAny(1)), 1);
        EXPECT_EQ(vendor->AddValue("Level", QORQuvAny(2)), 0);
        ASSERT_EQ(vendor->GetValues().size(), 1U);
        EXPECT_EQ(vendor->GetValues().begin()->second, QORQuvAny(1));
    });
}

TEST_F(DefinitionFiles, ADeclaredConverterServesTheDeclaredManagerOnly)
{
    EXPECT_IN_A_FRESH_PROCESS({
        Install("Converter[ConvA] Session[Authoring,RoleA,TypeA] Persistency[FmtA] Capability[Write]\n"
                "Converter[ConvB] From[FmtB] Persistency[FmtA] Capability[Write]\n");
        QORTyxXConverterManager manager;

        const Dictionary::Conversion document{"Authoring", "RoleA", "TypeA", "FmtA"};
        EXPECT_EQ(Find(document, Kind::Declared, Direction::Writing), "found");
        EXPECT_EQ(Find(document, Kind::Declared, Direction::Reading), "WrongDefinition");
        EXPECT_EQ(Find(document, Kind::Any, Direction::Writing), "NoConverterFound");
        EXPECT_EQ(Find(document, Kind::Streams, Direction::Writing), "NoConverterFound");
        EXPECT_EQ(Find({.persistency = "FmtA", .sourceFormat = "FmtB"}, Kind::Declared, Direction::Writing), "found");

        // A built-in converter serves every manager, and this one only reads.
        for (const Kind kind : {Kind::Streams, Kind::Declared, Kind::Any})
            EXPECT_EQ(Find({"Authoring", "", "vmz", "Step"}, kind),
                      "NoQORITyxConverter2Adhesion");  // found, not linked
        EXPECT_EQ(Find({"Authoring", "", "vmz", "Step"}, Kind::Any, Direction::Writing), "WrongDefinition");
        EXPECT_EQ(Incidents().back()->GetNLSParametersArray(),
                  (QORMessageParameters{"QORStepConverter", "Write", "Read"}));
    });
}

TEST_F(DefinitionFiles, AMissingConverterIsNamedByTypeAndFormat)
{
    EXPECT_IN_A_FRESH_PROCESS({
        EXPECT_EQ(Find({"Authoring", "", "TypeZ", "FmtZ"}, Kind::Any), "NoConverterFound");
        EXPECT_EQ(Incidents().back()->GetNLSParametersArray(), (QORMessageParameters{"TypeZ", "FmtZ"}));
        EXPECT_EQ(Find({"Authoring", "", "TypeZ", "FmtZ"}, Kind::Streams), "NoConverterFound");
        EXPECT_EQ(Incidents().back()->GetNLSParametersArray(), (QORMessageParameters{"FmtZ", "TypeZ"}));
    });
}

TEST_F(DefinitionFiles, TheCapabilityDecidesTheDirections)
{
    EXPECT_IN_A_FRESH_PROCESS({
        struct Case {
            const char* persistency;
            const char* capability;
            const char* reading;
            const char* writing;
        };
        const Case cases[] = {
            {"Read", "Capability[Read]", "found", "WrongDefinition"},
            {"Write", "Capability[Write]", "WrongDefinition", "found"},
            {"Both", "Capability[Read,Write]", "found", "found"},
            {"Swapped", "Capability[Write,Read]", "found", "found"},
            {"Unsaid", "", "found", "found"},
        };
        std::string lines;
        for (const Case& row : cases) {
            lines += "Converter[ConvA] Session[Authoring,,TypeA] Persistency[" + std::string(row.persistency) + "] "
                     + row.capability + "\n";
        }
        Install(lines.c_str());
        QORTyxXConverterManager manager;

        for (const Case& row : cases) {
            const Dictionary::Conversion conversion{"Authoring", "", "TypeA", row.persistency};
            EXPECT_EQ(Find(conversion, Kind::Declared, Direction::Reading), row.reading) << row.capability;
            EXPECT_EQ(Find(conversion, Kind::Declared, Direction::Writing), row.writing) << row.capability;
        }
    });
}

TEST_F(DefinitionFiles, MalformedOrContradictoryLinesAreRefused)
{
    EXPECT_IN_A_FRESH_PROCESS({
        const std::pair<const char*, const char*> cases[] = {
            {"Converter[ConvA] Session[Authoring,R,T] From[FmtB] Persistency[FmtA] Capability[Write]",
             "A converter definition cannot contains 'Session' and 'From' declaration at same line. See ConvA "
             "declaration"},
            {"Converter[ConvA] From[FmtB] Persistency[FmtA] Capability[Read]",
             "A converter definition cannot have Read Capability when From keyword is declared (and Session is not "
             "defined). See ConvA declaration"},
            {"Converter[ConvA] Session[Authoring,R] Persistency[FmtA]", "malformed cell Session[Authoring,R]"},
            {"Converter[ConvA] Session[NavRep,R,T] Persistency[FmtA]", "malformed cell Session[NavRep,R,T]"},
            {"Converter[ConvA] Session[Authoring,R,T] Persistency[FmtA] Capability[Both]",
             "malformed cell Capability[Both]"},
            {"Converter[ConvA] Session[Authoring,R,T] Persistency[]", "malformed cell Persistency[]"},
            {"Converter[ConvA] Session[Authoring,R,T] Persistency", "malformed cell Persistency"},
            {"Converters[ConvA] Session[Authoring,R,T] Persistency[FmtA]", "must begin with a Converter[class] cell"},
        };
        for (const auto& [line, abend] : cases) {
            LogCapture log;
            QORListPtrQORTyxImportExportHTableError errors;
            EXPECT_EQ(QORTyxXDefinitionParser::ReadCurrentLine(line, errors), E_FAIL) << line;
            EXPECT_TRUE(log.Contains(abend)) << line << "\n" << log.Text();
        }
        EXPECT_TRUE(ListOf("FmtA").empty());
    });
}

TEST_F(DefinitionFiles, AnUnknownCellOnlyWarns)
{
    EXPECT_IN_A_FRESH_PROCESS({
        QORListPtrQORTyxImportExportHTableError errors;
        EXPECT_EQ(
            QORTyxXDefinitionParser::ReadCurrentLine(
                "Converter[ConvA] Session[Authoring,,TypeA] Comment[x] Persistency[FmtA] ReadParameters[y]", errors),
            S_OK);
        EXPECT_EQ(IncidentKeys(), std::vector<std::string>{"WAR_TYX_1204"});
        EXPECT_EQ(ListOf("FmtA").size(), 1u);
    });
}

TEST_F(DefinitionFiles, ARuntimeDefinedLineStandsForTheFormatsThatItsConverterNames)
{
    EXPECT_IN_A_FRESH_PROCESS({
        Install("Converter[RuntimeConv] Session[Authoring,RoleA,TypeA] Persistency[RuntimeDefined] Capability[Read]\n"
                "Converter[ConvA] Session[Authoring,RoleA,TypeA] Persistency[RuntimeDefined] Capability[Read]\n");
        QORTyxXConverterManager manager;

        QORTyxXConverterManager::Infos infos;
        ASSERT_EQ(manager.ListAvailableFormats(
                      false, {QORTyxStreamDescriptorFormat_Authoring, "RoleA", "TypeA", "TypeA"}, infos),
                  S_OK);
        std::vector<std::string> listed;
        for (const QORRef<QORTyxXConverterInfo>& info : infos)
            listed.push_back(info->GetDefinition().className.ToStdString() + ">"
                             + info->GetPersistency().ToStdString());
        EXPECT_EQ(listed, (std::vector<std::string>{"RuntimeConv>FmtX", "RuntimeConv>FmtY", "ConvA>RuntimeDefined"}));

        EXPECT_EQ(Find({"Authoring", "RoleA", "TypeA", "FmtY"}, Kind::Declared, Direction::Reading, "VendorA"),
                  "found");
        EXPECT_EQ(Find({"Authoring", "RoleA", "TypeA", "FmtY"}, Kind::Declared, Direction::Reading, "VendorB"),
                  "UnknownVendorID");
        EXPECT_EQ(Find({"Authoring", "RoleA", "TypeA", "RuntimeDefined"}), "NoConverterFound");

        // Only the classes that make a converter are listed when that is asked.
        infos.clear();
        EXPECT_EQ(manager.ListAvailableStreamDescriptors(true, "RuntimeDefined", infos), S_OK);
        EXPECT_EQ(infos.size(), 1u);
        infos.clear();
        EXPECT_EQ(manager.ListAvailableStreamDescriptors(true, "FmtX", infos), E_FAIL);
    });
}

TEST_F(DefinitionFiles, TheFirstBadLineEndsTheReadingOfAllFiles)
{
    EXPECT_IN_A_FRESH_PROCESS({
        Install("code/XDefinitionRegistery/a.xdefinition",
                "Converter[ConvA] Session[Authoring,,TypeA] Persistency[First]\n"
                "Bogus[x]\n"
                "Converter[ConvA] Session[Authoring,,TypeA] Persistency[Third]\n");
        Install("code/XDefinitionRegistery/b.xdefinition",
                "Converter[ConvA] Session[Authoring,,TypeA] Persistency[Later]\n");
        EXPECT_EQ(QORTyxXDefinitionParser::ParseXDefinitionRTV(), E_FAIL);

        EXPECT_EQ(Find({"Authoring", "", "TypeA", "First"}), "found");
        EXPECT_EQ(Find({"Authoring", "", "TypeA", "Third"}), "NoConverterFound");
        EXPECT_EQ(Find({"Authoring", "", "TypeA", "Later"}), "NoConverterFound");
    });
}

TEST_F(DefinitionFiles, ReadingTheFilesAgainTakesNoLineTwice)
{
    EXPECT_IN_A_FRESH_PROCESS({
        Install("Exporter[SampleExporter] From[PLMCoreRepReference, QORPart] Generates[txt, Sample] On[ILB]\n"
                "Converter[ConvA] Session[Authoring,,TypeA] Persistency[FmtA]\n");
        QORTyxXConverterManager manager;
        ASSERT_EQ(QORTyxXDefinitionParser::ParseXDefinitionRTV(), S_OK);
        EXPECT_EQ(ListOf("FmtA").size(), 1u);

        // The importer table is empty, so it reads the files again: the exporter line is no duplicate.
        EXPECT_EQ(QORTyxSessionPrivateData::GetRef().GetImporterTable().BuildHT(), S_OK);
        EXPECT_EQ(ListOf("FmtA").size(), 1u);
    });
}

TEST_F(DefinitionFiles, TheBuiltInConvertersOfRetiredFormatsAreOffOfDefault)
{
    EXPECT_IN_A_FRESH_PROCESS({
        QORTyxConverterManager manager;
        EXPECT_EQ(Find({"Authoring", "", "QORData", "trixellinks"}, Kind::Any), "NoConverterFound");
        EXPECT_EQ(Find({"Authoring", "", "vmz", "trixelgeometry"}, Kind::Any), "NoConverterFound");
        EXPECT_EQ(Find({"Authoring", "", "QORData", "trixelreview"}, Kind::Any), "NoQORITyxConverter2Adhesion");
    });
}

TEST_F(DefinitionFiles, TheBuiltInConvertersOfRetiredFormatsCanBeKept)
{
    EXPECT_IN_A_FRESH_PROCESS({
        setenv("TYX_KEEPTRIXLZil", "1", 1);
        QORTyxConverterManager manager;
        EXPECT_EQ(Find({"Authoring", "", "QORData", "trixellinks"}, Kind::Any), "NoQORITyxConverter2Adhesion");
        EXPECT_EQ(Find({"AuthoringVisu", "", "vmz", "trixelgeometry"}, Kind::Any), "NoQORITyxConverter2Adhesion");
    });
}

}  // namespace
}  // namespace varnholt::test
