#include "support/StreamsTest.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/exchange/converters/QORITyxConverter.h"
#include "varnholt/exchange/import_export/QORITyxExporter.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/system/Resources.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/streams/collaborative/QORTyxCollaborativeStreamsManager.h"

#include <filesystem>
#include <fstream>

namespace varnholt::test {
namespace {

using Manager = QORTyxCollaborativeStreamsManager;

/// Writes the value of the part's feature as an exchange file.
class ExchangeWriter : public QORITyxExporter {
    QOR_CLASS(ExchangeWriter, QORITyxExporter);

public:
    HRESULT ExportToLockBytes(QORBaseUnknown&, const QORUnicodeString&, const QORUnicodeString&, QORILockBytes2*,
                              QORTyxImportExportParameters*) override
    {
        return E_FAIL;
    }

    HRESULT ExportToFile(QORBaseUnknown&, const QORUnicodeString&, const QORUnicodeString&,
                         const QORUnicodeString& path, QORTyxImportExportParameters*) override
    {
        ++exports;
        std::ofstream(path.ToStdString(), std::ios::binary) << "exchange " << exports << "\n";
        return S_OK;
    }

    static inline int exports = 0;
};

/// Makes a part back from an exchange file, and keeps what it read.
class ExchangeReader : public QORITyxConverter2 {
    QOR_CLASS(ExchangeReader, QORITyxConverter2);

public:
    HRESULT StreamDocumentToExternalFormat(QORDocument&, QORHovURLConnection&, const QORUnicodeString&,
                                           QORQuvKeyValueBlock&, const QORIRuzIncidentCollector_var&) override
    {
        return E_NOTIMPL;
    }

    HRESULT UnstreamDocumentFromExternalFormat(QORDocument& document, QORHovURLConnection& source,
                                               const QORUnicodeString&, QORQuvKeyValueBlock&,
                                               const QORIRuzIncidentCollector_var&) override
    {
        QORRef<QORILockBytes2> content;
        QOR_RETURN_IF_FAILED(source.GetILockBytes2(content));
        LockBytesOpening opening;
        STATSTG status;
        QOR_RETURN_IF_FAILED(opening.Open(*content, STGM_READ));
        QOR_RETURN_IF_FAILED(content->Stat(&status, STATFLAG_NONAME));
        read.assign(status.cbSize, '\0');
        QOR_RETURN_IF_FAILED(ReadExactly(*content, 0, read.data(), read.size()));
        if (const QORInit_var init = &document)
            init->Init(true);
        return S_OK;
    }

    static inline std::string read;
};

}  // namespace
}  // namespace varnholt::test

QOR_ANSWERS(varnholt::test::ExchangeWriter, QORITyxExporter);
QOR_CREATABLE_AS(varnholt::test::ExchangeWriter, "ExchangeWriter");
QOR_ANSWERS(varnholt::test::ExchangeReader, QORITyxConverter2);
QOR_CREATABLE_AS(varnholt::test::ExchangeReader, "ExchangeReader");

namespace varnholt::test {
namespace {

/// An installation where a part exports to the exchange format "xch", a foreign format, and reads back from it.
class CollaborativeStreams : public StreamsTest {
protected:
    CollaborativeStreams()
    {
        m_folder.WriteFile("install/code/ExportRegistry/ExchangeWriter.capa",
                           "From[PLMCoreRepReference, QORPart] Generates[xch, Authoring] On[File]\n");
        m_folder.WriteFile("install/code/XDefinitionRegistery/exchange.xdefinition",
                           "Converter[ExchangeReader] Session[Authoring,DerivedFromCollaborative,QORPart] "
                           "Persistency[xch] Capability[Read]\n");
        m_folder.WriteFile("install/code/NonZYREXStreamDescriptor/Exchange.ExtDefinition",
                           "Extensions[xch] RegisteredAs[xch] Inherits[NonZYREXDocument]\n");
        setenv("QORInstallPath", (m_folder.Path("install") + ":" + varnholt::ResourceFolder()).c_str(), 1);
        ExchangeWriter::exports = 0;
        ExchangeReader::read.clear();
    }

    /// A saved part in "PLM_Mode".
    QORComponentId SavedPart()
    {
        const QORComponentId part = NewRepresentation("part", 3);
        SaveProduct(part);
        SwitchTo(part, "PLM_Mode");
        return part;
    }

    static CollaborativeStreamsStatus StatusOf(const QORComponentId& part, std::vector<std::string>* keys = nullptr)
    {
        QORQuvArray<CollaborativeStreamInfo> infos;
        CollaborativeStreamsStatus status{};
        Require(Manager(part).GetCollaborativeStreamInfos(infos, status), "GetCollaborativeStreamInfos");
        for (const CollaborativeStreamInfo& info : infos) {
            if (keys)
                keys->push_back(info.key.GetKeyAsString().ToStdString() + (info.synchronized ? " synchro" : ""));
        }
        return status;
    }

    static std::vector<std::string> Loadable(const QORComponentId& part)
    {
        QORQuvArray<Key> keys;
        Manager(part).GetLoadableKeys(keys);
        std::vector<std::string> texts;
        for (const Key& key : keys)
            texts.push_back(key.GetKeyAsString().ToStdString());
        return texts;
    }

    QORQuvKeyValueBlock m_options;
};

TEST_F(CollaborativeStreams, AGenerationKeepsTheExportAndADerivedPartUntilTheNativeStreamChanges)
{
    const QORComponentId part = SavedPart();
    EXPECT_EQ(StatusOf(part), CollaborativeStreamsStatus::Unusable);
    ASSERT_EQ(Manager(part).GenerateCollaborativeStreamsForZYREXRepRef("exchange.xch", nullptr, m_options), S_OK);
    EXPECT_EQ(ExchangeReader::read, "exchange 1\n");
    EXPECT_EQ(ModeOf(part), "PLM_Mode");
    RepRefDataAccess access{};
    ASSERT_EQ(Manager(part).GetRepRefStreamsAccess(access), S_OK);
    EXPECT_EQ(access, RepRefDataAccess::AuthoringAccess);
    SaveProduct(part);

    std::vector<std::string> keys;
    EXPECT_EQ(StatusOf(part, &keys), CollaborativeStreamsStatus::DerivedStreamsUsable);
    EXPECT_THAT(keys, testing::ElementsAre("Authoring+Collaborative+exchange.xch synchro",
                                           "Authoring+DerivedFromCollaborative+ synchro",
                                           "AuthoringVisu+DerivedFromCollaborative+ synchro"));
    EXPECT_EQ(Manager(part).GenerateCollaborativeStreamsForZYREXRepRef("exchange.xch", nullptr, m_options), S_FALSE);
    EXPECT_EQ(ExchangeWriter::exports, 1);

    // In collaborative access only the collaborative streams can be loaded, and nothing can be edited.
    EXPECT_THAT(Loadable(part), testing::ElementsAre("Authoring++", "AuthoringVisu++"));
    ASSERT_EQ(Manager(part).SwitchRepRefStreamsAccess(RepRefDataAccess::CollaborativeAccess), S_OK);
    EXPECT_THAT(Loadable(part), testing::UnorderedElementsAre("Authoring+Collaborative+exchange.xch",
                                                              "Authoring+DerivedFromCollaborative+",
                                                              "AuthoringVisu+DerivedFromCollaborative+"));
    EXPECT_TRUE(FAILED(Manager(part).SwitchToLoadingMode("AuthoringFullEdit_Mode")));
    EXPECT_EQ(ModeOf(part), "PLM_Mode");

    const std::string folder = m_folder.Path("sent");
    std::filesystem::create_directory(folder);
    ASSERT_EQ(Manager(part).SendCollaborativeStreamToFile(folder, ""), S_OK);
    EXPECT_EQ(ReadFile(folder + "/exchange.xch"), "exchange 1\n");
    ASSERT_EQ(Manager(part).SendCollaborativeStreamToFile(folder, "copy.xch"), S_OK);
    EXPECT_EQ(ReadFile(folder + "/copy.xch"), "exchange 1\n");
    EXPECT_EQ(Manager(part).SendCollaborativeStreamToFile(m_folder.Path("absent"), "copy.xch"), E_FAIL);

    // An edit of the native stream leaves the collaborative streams behind.
    ASSERT_EQ(Manager(part).SwitchRepRefStreamsAccess(RepRefDataAccess::AuthoringAccess), S_OK);
    SwitchTo(part);
    FeatureOf(part).SetValue(4);
    SaveProduct(part);
    EXPECT_EQ(StatusOf(part), CollaborativeStreamsStatus::Unusable);
}

TEST_F(CollaborativeStreams, AStoredNameIsNeverAWayOutOfTheTargetFolder)
{
    const QORComponentId part = SavedPart();
    ASSERT_EQ(Manager(part).GenerateCollaborativeStreamsForZYREXRepRef("../x.xch", nullptr, m_options), S_OK);
    SaveProduct(part);
    const std::string folder = m_folder.Path("sent");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(Manager(part).SendCollaborativeStreamToFile(folder, ""), E_INVALIDARG);
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path("x.xch")));
    ASSERT_EQ(Manager(part).SendCollaborativeStreamToFile(folder, "x.xch"), S_OK);
    EXPECT_EQ(ReadFile(folder + "/x.xch"), "exchange 1\n");
}

TEST_F(CollaborativeStreams, OnlyAPartInPlmModeOfTheNewerGenerationIsExported)
{
    const QORComponentId part = NewRepresentation("part", 3);
    EXPECT_EQ(Manager(part).GenerateCollaborativeStreamsForZYREXRepRef("exchange.xch", nullptr, m_options), E_FAIL);
    EXPECT_TRUE(FindIncident("ERR_TYX_0903"));
    EXPECT_EQ(Manager(part).SwitchRepRefStreamsAccess(RepRefDataAccess::CollaborativeAccess), E_FAIL);

    SaveProduct(part);
    SwitchTo(part, "PLM_Mode");
    EXPECT_EQ(Manager(part).SwitchRepRefStreamsAccess(RepRefDataAccess::CollaborativeAccess), E_FAIL);
    EXPECT_TRUE(FindIncident("ERR_TYX_0905"));
    EXPECT_EQ(ExchangeWriter::exports, 0);

    const Access visualisation = Described({{Visu(""), "vmz"}});
    EXPECT_EQ(Manager(visualisation.GetComponentId())
                  .GenerateCollaborativeStreamsForZYREXRepRef("exchange.xch", nullptr, m_options),
              E_INVALIDARG);
    EXPECT_TRUE(FindIncident("ERR_TYX_0912"));
}

}  // namespace
}  // namespace varnholt::test
