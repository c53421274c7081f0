#include "support/RepositoryTest.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/Reports.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/exchange/converters/QORITyxConverter.h"
#include "varnholt/exchange/import_export/ExchangeComponentTypes.h"
#include "varnholt/exchange/import_export/QORITyxExporter.h"
#include "varnholt/exchange/import_export/QORITyxOutliner.h"
#include "varnholt/exchange/import_export/QORTyxExporterTable.h"
#include "varnholt/exchange/import_export/QORTyxImportExportManager.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/exchange/import_export/QORTyxImporterTable.h"
#include "varnholt/exchange/import_export/QORTyxSelectorTable.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/streams/descriptors/QORITyxStreamDescriptorDefineContext.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace varnholt::test {
namespace {

/// Exports nothing: only which declaration finds it matters.
class LookedUpExporter : public QORITyxExporter {
    QOR_CLASS(LookedUpExporter, QORITyxExporter);

public:
    HRESULT ExportToLockBytes(QORBaseUnknown&, const QORUnicodeString&, const QORUnicodeString&, QORILockBytes2*,
                              QORTyxImportExportParameters*) override
    {
        return E_NOTIMPL;
    }
    HRESULT ExportToFile(QORBaseUnknown&, const QORUnicodeString&, const QORUnicodeString&, const QORUnicodeString&,
                         QORTyxImportExportParameters*) override
    {
        return E_NOTIMPL;
    }
};

class OtherExporter : public LookedUpExporter {
    QOR_CLASS(OtherExporter, LookedUpExporter);
};

class LookedUpSelector : public QORITyxStreamDescriptorDefineContext {
    QOR_CLASS(LookedUpSelector, QORITyxStreamDescriptorDefineContext);

public:
    HRESULT DefineAsSynchronous(std::vector<Qualifiers>&, std::optional<Qualifiers>&) override { return E_NOTIMPL; }
    HRESULT SetSDsToBeLoadedForGivenMode(std::vector<Qualifiers>&, QORUnicodeString&) override { return E_NOTIMPL; }
    HRESULT ProvideSynchronousSDs(const Qualifiers&, QORTyxImportExportParameters&, std::vector<Qualifiers>&) override
    {
        return E_NOTIMPL;
    }
    HRESULT IsExternalSynchroDeclared(const Qualifiers&, QORTyxImportExportParameters*, unsigned char&) override
    {
        return E_NOTIMPL;
    }
};

class LookedUpOutliner : public QORITyxOutliner {
    QOR_CLASS(LookedUpOutliner, QORITyxOutliner);
};

}  // namespace
}  // namespace varnholt::test

QOR_ANSWERS(varnholt::test::LookedUpOutliner, QORITyxOutliner);
QOR_CREATABLE_AS(varnholt::test::LookedUpOutliner, "LookedUpOutliner");
QOR_ANSWERS(varnholt::test::LookedUpExporter, QORITyxExporter);
QOR_CREATABLE_AS(varnholt::test::LookedUpExporter, "LookedUpExporter");
QOR_ANSWERS(varnholt::test::OtherExporter, QORITyxExporter);
QOR_CREATABLE_AS(varnholt::test::OtherExporter, "OtherExporter");
QOR_ANSWERS(varnholt::test::LookedUpSelector, QORITyxStreamDescriptorDefineContext);
QOR_CREATABLE_AS(varnholt::test::LookedUpSelector, "LookedUpSelector");

namespace varnholt::test {
namespace {

using Manager = QORTyxImportExportManager;

/// Declarations written for the types of one representation, which the first lookup reads.
class DeclarationLookup : public RepositoryTest {
protected:
    void SetUp() override
    {
        setenv("QORInstallPath", m_folder.Path("install").c_str(), 1);
        RepositoryTest::SetUp();
        m_part = NewRepresentation("part");
        Require(GetComponentTypes(m_part, m_types), "GetComponentTypes");
    }

    void Declare(const std::string& lines) const
    {
        m_folder.WriteFile("install/code/XDefinitionRegistery/Lookups.xdefinition", lines);
    }

    std::string Exporter(const char* className, const QORUnicodeString& type, const QORUnicodeString& dataType,
                         const char* role) const
    {
        return std::string("Exporter[") + className + "] From[" + type.ToStdString() + ", " + dataType.ToStdString()
               + "] Generates[e, u, " + role + "] On[ILB]\n";
    }

    /// The class of what the exporter table finds, or the failure.
    std::string Found(const char* role, const QORTyxImportExportParameters* parameters = nullptr) const
    {
        StreamLocation location{};
        QORBaseUnknown_var exporter;
        const HRESULT result = QORTyxSessionPrivateData::GetRef().GetExporterTable().GetExporter(
            m_part, "e", "u", role, parameters, location, exporter);
        return SUCCEEDED(result) ? exporter->GetImpl()->IsA() : "failure";
    }

    QORComponentId m_part;
    ExchangeComponentTypes m_types;
};

TEST_F(DeclarationLookup, AnExporterOfTheRoleComesBeforeOneWithoutRole)
{
    // The host's representations have their core type for type, so both attempts of a role look alike.
    EXPECT_EQ(m_types.typeName, "PLMCoreRepReference");
    Declare(Exporter("LookedUpExporter", m_types.typeName, m_types.dataType, "''")
            + Exporter("OtherExporter", m_types.typeName, "useless", "r"));
    EXPECT_EQ(Found("r"), "OtherExporter");
    EXPECT_EQ(Found(""), "LookedUpExporter");
    EXPECT_EQ(Found("unknown"), "LookedUpExporter");

    QORBaseUnknown_var first;
    QORBaseUnknown_var second;
    StreamLocation location{};
    auto& table = QORTyxSessionPrivateData::GetRef().GetExporterTable();
    ASSERT_EQ(table.GetExporter(m_part, "e", "u", "", nullptr, location, first), S_OK);
    ASSERT_EQ(table.GetExporter(m_part, "e", "u", "", nullptr, location, second), S_OK);
    EXPECT_EQ(first.Get(), second.Get());

    EXPECT_EQ(table.GetExporter(m_part, "", "u", "", nullptr, location, first), E_INVALIDARG);
    EXPECT_FALSE(FindIncident("ERR_TYX_0201"));
}

TEST_F(DeclarationLookup, TellTheirGenerationFlagsAsOctets)
{
    const std::string type = m_types.typeName.ToStdString();
    Declare("Exporter[LookedUpExporter] From[" + type
            + ", QORData] Generates[e, u, GenSyncSD] On[ILB]\n"
              "Exporter[OtherExporter] From["
            + type + ", QORData] Generates[f, u, r, GenAsyncSD] On[ILB]\n");
    unsigned char generates = 2;
    auto& exporters = QORTyxSessionPrivateData::GetRef().GetExporterTable();
    EXPECT_EQ(exporters.GetSDGenerationStatusForQORData(m_part, generates), S_OK);
    EXPECT_EQ(generates, 1);

    QORTyxImporterTable importers;
    ASSERT_EQ(importers.ReadCurrentLine("From[txt, Text] On[File] GenerateFileInCache", "LookedUpImporter"), S_OK);
    ASSERT_EQ(importers.ReadCurrentLine("From[txt, Kept] On[File] GenerateFileInCache[no]", "LookedUpImporter"), S_OK);
    for (const auto& [usage, inCache] : {std::pair{"Text", 1}, {"Kept", 0}}) {
        StreamLocation location{};
        unsigned char fileInCache = 2;
        QORBaseUnknown_var importer;
        // No class of these importers is built here: only the flag is checked.
        static_cast<void>(importers.GetImporter("txt", usage, nullptr, location, fileInCache, importer));
        EXPECT_EQ(fileInCache, inCache) << usage;
    }
}

/// The switch is read once per process, so these tests run in a fresh one, where it is set from the start.
class DeclarationLookupWithoutCatchUp : public DeclarationLookup {
protected:
    DeclarationLookupWithoutCatchUp()
    {
        if (IsTheFreshProcess())
            setenv("TYX_NO_EXPORTER_DECLARATION_CATCHUP", "1", 1);
    }
};

TEST_F(DeclarationLookupWithoutCatchUp, TheRoleMustMatch)
{
    EXPECT_IN_A_FRESH_PROCESS({
        Declare(Exporter("LookedUpExporter", m_types.typeName, m_types.dataType, "''")
                + Exporter("OtherExporter", m_types.typeName, "useless", "r"));
        EXPECT_EQ(Found("r"), "OtherExporter");
        EXPECT_EQ(Found(""), "LookedUpExporter");
        EXPECT_EQ(Found("unknown"), "failure");
    });
}

TEST_F(DeclarationLookup, AnExportStatusNeedsAnAlternativeVisualisation)
{
    Declare(Exporter("LookedUpExporter", m_types.typeName, "useless", "''"));
    EXPECT_EQ(Found(""), "LookedUpExporter");

    const auto parameters = QORMakeRef<QORTyxImportExportParameters>();
    EXPECT_EQ(S_OK, parameters->RegisterParameter("EXPORT_STATUS", "DeclareAlternativeVisu_x"));
    EXPECT_EQ(Found("", parameters.Get()), "LookedUpExporter");
    EXPECT_EQ(S_FALSE, parameters->RegisterParameter("EXPORT_STATUS", "SynchronizeExtendedVisu_x")) << "replaced";
    EXPECT_EQ(Found("", parameters.Get()), "failure");
    int raised = 0;
    if (const auto collector = QORRuzIncidentCollectorFactory::GetIncidentCollector()) {
        for (const QORRef<QORError>& error : collector->ListIncidents())
            raised += std::string_view(error->GetMsgId()) == "ERR_TYX_0201";
    }
    EXPECT_EQ(raised, 2);
}

TEST_F(DeclarationLookup, ASelectorIsFoundOnlyForItsContextAndInterface)
{
    Declare("Selector[LookedUpSelector] From[" + m_types.coreType.ToStdString()
            + ", source] Interface[QORITyxStreamDescriptorDefineContext]\n"
              "Selector[LookedUpSelector] From[source] Interface[Other]\n");
    QORBaseUnknown_var selector;
    ASSERT_EQ(QORTyxSessionPrivateData::GetRef().GetSelectorTable().GetSelector(
                  m_part, "source", "QORITyxStreamDescriptorDefineContext", selector),
              S_OK);
    EXPECT_TRUE(QORHandle<QORITyxStreamDescriptorDefineContext>(selector));

    selector.Reset();
    EXPECT_EQ(Manager::GetSelector("elsewhere", "source", "QORITyxStreamDescriptorDefineContext", selector), E_FAIL);
    EXPECT_TRUE(FindIncident("ERR_TYX_1001"));

    selector.Reset();
    EXPECT_EQ(Manager::GetSelector("source", "Other", selector), E_FAIL);
    EXPECT_TRUE(FindIncident("ERR_TYX_1000"));
    EXPECT_EQ(Manager::GetSelector("", "Other", selector), E_INVALIDARG);
}

TEST_F(DeclarationLookup, AnOutlinerIsFoundForTheTypeOfAComponent)
{
    Declare("Outliner[LookedUpOutliner] From[" + m_types.typeName.ToStdString()
            + "] Compute[Outline]\n"
              "Outliner[LookedUpOutliner] From[Other] Compute[Sketch]\n"
              "Outliner[LookedUpOutliner] From[Other] Compute[Outline]\n");
    QORBaseUnknown_var outliner;
    ASSERT_EQ(Manager::GetOutliner("Outline", m_part, outliner), S_OK);
    EXPECT_TRUE(QORITyxOutliner_var(outliner));
    EXPECT_EQ(Manager::GetOutliner("Outline", m_part, outliner), E_INVALIDARG);  // the output is taken
    outliner.Reset();
    EXPECT_EQ(Manager::GetOutliner("Sketch", m_part, outliner), E_FAIL);

    QORQuvIter<QORUnicodeString> usages = Manager::GetOutlinerUsagesIterator();
    std::vector<std::string> listed;
    while (const QORUnicodeString* usage = usages.Next())
        listed.push_back(usage->ToStdString());
    EXPECT_EQ(listed, (std::vector<std::string>{"Outline", "Sketch"}));
}

TEST_F(DeclarationLookup, AnUpdaterNeedsItsFirstAndThirdItems)
{
    Declare("Updater[NoSuchUpdater] From[source] Generates[a, , c] On[File]\n");
    QORBaseUnknown_var updater;
    EXPECT_EQ(Manager::GetUpdater("source", "a", "", "", updater), E_INVALIDARG);
    EXPECT_EQ(Manager::GetUpdater("source", "a", "c", "b", updater), E_FAIL);
    // Found, but the class does not exist: the creation's failure, and the next lookup tries again.
    const HRESULT created = Manager::GetUpdater("source", "a", "c", "", updater);
    EXPECT_TRUE(FAILED(created) && created != E_FAIL) << std::hex << created;
    EXPECT_EQ(Manager::GetUpdater("source", "a", "c", "", updater), created);
}

}  // namespace
}  // namespace varnholt::test
