/*
 * Runs the collaborative streams manager through exporting, loading, sending and importing streams
 * of an exchange format. Two small converter classes are registered by name, and configuration
 * files written by the fixture bind them to the extension "xch", so the manager reaches them
 * through the installation and no test calls them directly. The writer puts a running number into
 * its output and the reader keeps the bytes it was given, which lets a test follow one export
 * through storage and back. Both keep this state in static members that the fixture resets for
 * each test. Most scenarios need a saved part in "PLM_Mode" first.
 */
#include "support/StreamsTest.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/exchange/converters/QORITyxConverter.h"
#include "varnholt/exchange/import_export/QORITyxExporter.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/system/Resources.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/streams/collaborative/QORTyxAccessCollaborativeStreams.h"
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
    // The capability line registers the export with On[File], so the work is done by ExportToFile
    // and this variant just answers failure.
    HRESULT ExportToLockBytes(QORBaseUnknown&, const QORUnicodeString&, const QORUnicodeString&, QORILockBytes2*,
                              QORTyxImportExportParameters*) override
    {
        return E_FAIL;
    }

    HRESULT ExportToFile(QORBaseUnknown&, const QORUnicodeString&, const QORUnicodeString&,
                         const QORUnicodeString& path, QORTyxImportExportParameters*) override
    {
        // The content depends on the counter alone: the first export writes "exchange 1", a second
        // one would write "exchange 2". A test that still reads "exchange 1" therefore knows that
        // no later export replaced the file.
        ++exports;
        std::ofstream(path.ToStdString(), std::ios::binary) << "exchange " << exports << "\n";
        return S_OK;
    }

    // Static because the manager creates the writer itself from its registered name, so a test has
    // no instance to ask.
    static inline int exports = 0;
};

/// Makes a part back from an exchange file, and keeps what it read.
class ExchangeReader : public QORITyxConverter2 {
    QOR_CLASS(ExchangeReader, QORITyxConverter2);

public:
    // The reader is registered with Capability[Read], so the writing direction is not implemented.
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
        // Declared after content, so it is destroyed before the reference to the lock bytes is
        // released. The bytes are opened before their size is asked and their content read.
        LockBytesOpening opening;
        STATSTG status;
        QOR_RETURN_IF_FAILED(opening.Open(*content, STGM_READ));
        QOR_RETURN_IF_FAILED(content->Stat(&status, STATFLAG_NONAME));
        // The buffer takes its size from the status, because ReadExactly fills a given length. For
        // "exchange 1" and its line end that is 11 bytes.
        read.assign(status.cbSize, '\0');
        QOR_RETURN_IF_FAILED(ReadExactly(*content, 0, read.data(), read.size()));
        // The bytes are kept but not interpreted: the document is only initialised, so a derived
        // part says nothing about the feature value of the exported one. A document that does not
        // answer QORInit is left as it is.
        if (const QORInit_var init = &document)
            init->Init(true);
        return S_OK;
    }

    static inline std::string read;
};

}  // namespace
}  // namespace varnholt::test

// The registrations stand at global scope and name the classes in full, which is why the
// namespaces are closed here and opened again below. The unnamed namespace is the same one both
// times.
QOR_ANSWERS(varnholt::test::ExchangeWriter, QORITyxExporter);
QOR_CREATABLE_AS(varnholt::test::ExchangeWriter, "ExchangeWriter");
QOR_ANSWERS(varnholt::test::ExchangeReader, QORITyxConverter2);
// This name must match Converter[ExchangeReader] in the definition that the fixture writes.
QOR_CREATABLE_AS(varnholt::test::ExchangeReader, "ExchangeReader");

namespace varnholt::test {
namespace {

/// An installation where a part exports to the exchange format "xch", a foreign format, and reads back from it.
class CollaborativeStreams : public StreamsTest {
protected:
    CollaborativeStreams()
    {
        // The three files have to agree on "xch": here it is what the writer generates, next what
        // the reader takes as its stored form, and last an extension registered as a document type
        // of its own. The writer's name appears only in the name of this first file.
        m_folder.WriteFile("install/code/ExportRegistry/ExchangeWriter.capa",
                           "From[PLMCoreRepReference, QORPart] Generates[xch, Authoring] On[File]\n");
        m_folder.WriteFile("install/code/XDefinitionRegistery/exchange.xdefinition",
                           "Converter[ExchangeReader] Session[Authoring,DerivedFromCollaborative,QORPart] "
                           "Persistency[xch] Capability[Read]\n");
        m_folder.WriteFile("install/code/NonZYREXStreamDescriptor/Exchange.ExtDefinition",
                           "Extensions[xch] RegisteredAs[xch] Inherits[NonZYREXDocument]\n");
        // The test's own folder comes first and the common resources second, joined by a colon, so
        // both are searched. The final 1 replaces a value that is already set.
        setenv("QORInstallPath", (m_folder.Path("install") + ":" + varnholt::ResourceFolder()).c_str(), 1);
        // Static values outlive a test, so the counter has to start at 0 again for "exchange 1" to
        // be the first export of each test.
        ExchangeWriter::exports = 0;
        ExchangeReader::read.clear();
    }

    /// A saved part in "PLM_Mode".
    QORComponentId SavedPart()
    {
        const QORComponentId part = NewRepresentation("part", 3);
        // Saved before the switch, because a part with unsaved work refuses to be unloaded into
        // "PLM_Mode" by default.
        SaveProduct(part);
        SwitchTo(part, "PLM_Mode");
        return part;
    }

    // Keys are appended to the list if one is given, with " synchro" after those that are up to
    // date. Without a list, only the overall status is of interest.
    static CollaborativeStreamsStatus StatusOf(const QORComponentId& part, std::vector<std::string>* keys = nullptr)
    {
        // The field is an octet and not a bool, so the loop compares it with 1. The build stops
        // here if the type changes.
        static_assert(std::is_same_v<decltype(CollaborativeStreamInfo::synchronized), unsigned char>);
        QORQuvArray<CollaborativeStreamInfo> infos;
        CollaborativeStreamsStatus status{};
        Require(Manager(part).GetCollaborativeStreamInfos(infos, status), "GetCollaborativeStreamInfos");
        for (const CollaborativeStreamInfo& info : infos) {
            if (keys)
                keys->push_back(info.key.GetKeyAsString().ToStdString() + (info.synchronized == 1 ? " synchro" : ""));
        }
        return status;
    }

    static std::vector<std::string> Loadable(const QORComponentId& part)
    {
        QORQuvArray<Key> keys;
        // Accepts each success code, S_FALSE included, and not just S_OK.
        EXPECT_TRUE(SUCCEEDED(Manager(part).GetLoadableKeys(keys)));
        std::vector<std::string> texts;
        for (const Key& key : keys)
            texts.push_back(key.GetKeyAsString().ToStdString());
        return texts;
    }

    /// Each available mode as "access mode: keys".
    static std::vector<std::string> ModesOf(const QORComponentId& part, RepRefDataAccess access)
    {
        // A new list for each call, because ListAvailableModesTuples refuses one that already has
        // entries.
        Manager::Tuples tuples;
        Require(Manager(part).ListAvailableModesTuples(tuples, access), "ListAvailableModesTuples");
        std::vector<std::string> texts;
        for (const QORRef<QORTyxAccessModeSdTuple>& tuple : tuples) {
            // The access is written as its number: "1 PLM_Mode:" is authoring access and "2
            // PLM_Mode:" collaborative access. The colon stays even when a mode loads no stream,
            // so a text that ends in it means an empty key list.
            std::string text =
                std::to_string(static_cast<int>(tuple->GetAccess())) + " " + tuple->GetMode().ToStdString() + ":";
            for (const Key& key : tuple->GetKeys())
                text += " " + key.GetKeyAsString().ToStdString();
            texts.push_back(text);
        }
        return texts;
    }

    QORQuvKeyValueBlock m_options;
};

/// Keeps the type of the document that it is given.
class DerivedReader : public QORTyxAccessCollaborativeStreams {
public:
    std::vector<std::string> seen;

protected:
    HRESULT Visit(QORBaseUnknown*, QORDocument* document) override
    {
        seen.push_back(document ? document->GetType().ToStdString() : "none");
        // S_FALSE instead of S_OK lets a test see that Execute hands back the visitor's own
        // answer.
        return S_FALSE;
    }
};

TEST_F(CollaborativeStreams, AGenerationKeepsTheExportAndADerivedPartUntilTheNativeStreamChanges)
{
    const QORComponentId part = SavedPart();
    // The part is saved, but nothing has been exported yet, so there are no collaborative streams
    // to use.
    EXPECT_EQ(StatusOf(part), CollaborativeStreamsStatus::Unusable);
    // One call runs the whole chain: the writer makes the exchange file, the reader makes a part
    // from it, and the derived streams are stored. The part comes out in the mode and access it
    // had before.
    ASSERT_EQ(Manager(part).GenerateCollaborativeStreamsForZYREXRepRef("exchange.xch", nullptr, m_options), S_OK);
    EXPECT_EQ(ExchangeReader::read, "exchange 1\n");
    EXPECT_EQ(ModeOf(part), "PLM_Mode");
    // The empty value is neither of the two accesses, so the check cannot pass on a variable that
    // the call left alone.
    RepRefDataAccess access{};
    ASSERT_EQ(Manager(part).GetRepRefStreamsAccess(access), S_OK);
    EXPECT_EQ(access, RepRefDataAccess::AuthoringAccess);
    SaveProduct(part);

    std::vector<std::string> keys;
    EXPECT_EQ(StatusOf(part, &keys), CollaborativeStreamsStatus::DerivedStreamsUsable);
    EXPECT_THAT(keys, testing::ElementsAre("Authoring+Collaborative+exchange.xch synchro",
                                           "Authoring+DerivedFromCollaborative+ synchro",
                                           "AuthoringVisu+DerivedFromCollaborative+ synchro"));
    // The native stream has not changed since the first generation, so this one has nothing to do:
    // it answers S_FALSE and the writer's counter stays at 1.
    EXPECT_EQ(Manager(part).GenerateCollaborativeStreamsForZYREXRepRef("exchange.xch", nullptr, m_options), S_FALSE);
    EXPECT_EQ(ExchangeWriter::exports, 1);

    // In collaborative access only the collaborative streams can be loaded, and nothing can be edited.
    EXPECT_THAT(Loadable(part), testing::ElementsAre("Authoring++", "AuthoringVisu++"));
    ASSERT_EQ(Manager(part).SwitchRepRefStreamsAccess(RepRefDataAccess::CollaborativeAccess), S_OK);
    EXPECT_THAT(Loadable(part), testing::UnorderedElementsAre("Authoring+Collaborative+exchange.xch",
                                                              "Authoring+DerivedFromCollaborative+",
                                                              "AuthoringVisu+DerivedFromCollaborative+"));
    // Full edit needs the stream "Authoring++", which is not among the loadable keys in this
    // access. The refusal leaves the mode as it was.
    EXPECT_TRUE(FAILED(Manager(part).SwitchToLoadingMode("AuthoringFullEdit_Mode")));
    EXPECT_EQ(ModeOf(part), "PLM_Mode");

    const std::string folder = m_folder.Path("sent");
    std::filesystem::create_directory(folder);
    // An empty name stands for the stored one, so the file is called exchange.xch; a given name
    // such as copy.xch replaces it.
    ASSERT_EQ(Manager(part).SendCollaborativeStreamToFile(folder, ""), S_OK);
    EXPECT_EQ(ReadFile(folder + "/exchange.xch"), "exchange 1\n");
    ASSERT_EQ(Manager(part).SendCollaborativeStreamToFile(folder, "copy.xch"), S_OK);
    EXPECT_EQ(ReadFile(folder + "/copy.xch"), "exchange 1\n");
    // The target folder has to exist already; sending does not create it.
    EXPECT_EQ(Manager(part).SendCollaborativeStreamToFile(m_folder.Path("absent"), "copy.xch"), E_FAIL);

    // An edit of the native stream leaves the collaborative streams behind.
    ASSERT_EQ(Manager(part).SwitchRepRefStreamsAccess(RepRefDataAccess::AuthoringAccess), S_OK);
    // Full edit can be reached again only after the return to authoring access. Saving the value 4
    // then moves the native stream past the state that was exported.
    SwitchTo(part);
    EXPECT_EQ(S_OK, FeatureOf(part).SetValue(4));
    SaveProduct(part);
    EXPECT_EQ(StatusOf(part), CollaborativeStreamsStatus::Unusable);
}

TEST_F(CollaborativeStreams, EachAccessOffersTheModesThatItsStreamsAllow)
{
    const QORComponentId part = SavedPart();
    // Kept as the reference for the comparisons further down, after the collaborative streams
    // exist.
    const std::vector<std::string> authoring = ModesOf(part, RepRefDataAccess::AuthoringAccess);
    EXPECT_THAT(authoring, testing::Contains("1 PLM_Mode:"));
    EXPECT_THAT(authoring, testing::Contains("1 AuthoringVisu_Mode: AuthoringVisu++"));
    EXPECT_THAT(authoring, testing::Contains("1 AuthoringFullEdit_Mode: Authoring++"));
    EXPECT_THAT(authoring, testing::Not(testing::Contains(testing::HasSubstr("FullLoadingOfAll_Mode"))));
    // Without usable collaborative streams no collaborative access is offered.
    EXPECT_EQ(ModesOf(part, RepRefDataAccess{}), authoring);

    ASSERT_EQ(Manager(part).GenerateCollaborativeStreamsForZYREXRepRef("exchange.xch", nullptr, m_options), S_OK);
    SaveProduct(part);
    // Asks about collaborative access while the part is still in authoring access; the check of
    // the access below shows that asking does not switch it.
    const std::vector<std::string> collaborative = ModesOf(part, RepRefDataAccess::CollaborativeAccess);
    EXPECT_THAT(collaborative, testing::Contains("2 PLM_Mode:"));
    EXPECT_THAT(collaborative, testing::Contains("2 AuthoringVisu_Mode: AuthoringVisu+DerivedFromCollaborative+"));
    EXPECT_THAT(collaborative, testing::Not(testing::Contains(testing::HasSubstr("AuthoringFullEdit_Mode"))));
    // The empty access asks for both lists. The comparison also fixes their order: the authoring
    // modes first, then the collaborative ones.
    std::vector<std::string> both = authoring;
    both.insert(both.end(), collaborative.begin(), collaborative.end());
    EXPECT_EQ(ModesOf(part, RepRefDataAccess{}), both);

    RepRefDataAccess access{};
    ASSERT_EQ(Manager(part).GetRepRefStreamsAccess(access), S_OK);
    EXPECT_EQ(access, RepRefDataAccess::AuthoringAccess);
    Manager::Tuples tuples;
    // Write access is not a kind that can be listed, and the refusal leaves the list empty for the
    // next call.
    EXPECT_EQ(Manager(part).ListAvailableModesTuples(tuples, RepRefDataAccess::CollaborativeAccessWrite), E_INVALIDARG);
    ASSERT_EQ(Manager(part).ListAvailableModesTuplesFromCurrentAccess(tuples), S_OK);
    // The list is filled by now, so the call is refused and adds nothing: the size still equals
    // the number of authoring modes.
    EXPECT_EQ(Manager(part).ListAvailableModesTuples(tuples, RepRefDataAccess::AuthoringAccess), E_INVALIDARG);
    EXPECT_EQ(tuples.Size(), authoring.size());
}

TEST_F(CollaborativeStreams, TheDerivedDocumentIsVisitedOnlyInCollaborativeAccess)
{
    const QORComponentId part = SavedPart();
    ASSERT_EQ(Manager(part).GenerateCollaborativeStreamsForZYREXRepRef("exchange.xch", nullptr, m_options), S_OK);
    SaveProduct(part);
    DerivedReader reader;
    // In authoring access Execute refuses before it calls Visit, which is why nothing has been
    // seen.
    EXPECT_EQ(reader.Execute(part.GetObjectInSession()), E_INVALIDARG);
    EXPECT_THAT(reader.seen, testing::IsEmpty());

    ASSERT_EQ(Manager(part).SwitchRepRefStreamsAccess(RepRefDataAccess::CollaborativeAccess), S_OK);
    EXPECT_EQ(reader.Execute(part.GetObjectInSession()), S_FALSE);
    EXPECT_THAT(reader.seen, testing::ElementsAre("QORPart"));
    // The derived document was loaded just for the visit: afterwards the mode is unchanged and no
    // stream remains loaded.
    EXPECT_EQ(ModeOf(part), "PLM_Mode");
    EXPECT_THAT(LoadedKeys(part), testing::IsEmpty());
}

TEST_F(CollaborativeStreams, AnImportedFileBecomesTheMainStreamOfANewRepresentation)
{
    // A new representation would leave the session with unsaved work.
    const QORComponentId imported = Keep(Product().CreateRepresentation("imported"));
    SaveProduct(imported);
    QORHovUrl url;
    Require(QORHovUrlUtils::FromNativeFilePathToUrl(m_folder.WriteFile("given.xch", "exchange file\n"), url),
            "FromNativeFilePathToUrl");
    // The reverse of an export: the given file is itself the source, and only the derived streams
    // have to be made from it.
    ASSERT_EQ(Manager(imported).GenerateCollaborativeStreamsForExternalFile(url, "given.xch", m_options), S_OK);
    EXPECT_EQ(ExchangeReader::read, "exchange file\n");
    EXPECT_EQ(ModeOf(imported), "PLM_Mode");
    RepRefDataAccess access{};
    ASSERT_EQ(Manager(imported).GetRepRefStreamsAccess(access), S_OK);
    EXPECT_EQ(access, RepRefDataAccess::AuthoringAccess);
    // The imported file takes the place of the main stream under its own name, so there is no
    // separate key with "Collaborative" as there is after an export.
    EXPECT_THAT(KeysOf(Access(imported).GetSDs()),
                testing::ElementsAre("Authoring++given.xch", "Authoring+DerivedFromCollaborative+",
                                     "AuthoringVisu+DerivedFromCollaborative+"));

    SaveProduct(imported);
    const QORComponentId again = Reopen(imported);
    // The relation between the imported file and its derived streams has to survive the save and
    // the reopening.
    EXPECT_EQ(StatusOf(again), CollaborativeStreamsStatus::DerivedStreamsUsable);

    // An empty file, an unset address without a forced update and a file of another system without its type.
    QORHovUrl empty;
    Require(QORHovUrlUtils::FromNativeFilePathToUrl(m_folder.WriteFile("empty.xch", ""), empty),
            "FromNativeFilePathToUrl");
    const QORComponentId refused = Keep(Product().CreateRepresentation("refused"));
    EXPECT_EQ(Manager(refused).GenerateCollaborativeStreamsForExternalFile(empty, "empty.xch", m_options),
              E_INVALIDARG);
    EXPECT_TRUE(FindIncident("ERR_TYX_0913"));
    EXPECT_EQ(Manager(refused).GenerateCollaborativeStreamsForExternalFile(QORHovUrl(), "empty.xch", m_options),
              E_INVALIDARG);
    // url is the file that was imported successfully above, so the refusal is due to this entry
    // point and not to the file.
    EXPECT_EQ(Manager(refused).GenerateCollaborativeStreamsForOlvixExternalFile(url, "given.xch", m_options),
              E_INVALIDARG);
    // None of the three refused calls may leave a descriptor behind.
    EXPECT_THAT(Access(refused).GetSDs(), testing::IsEmpty());
}

TEST_F(CollaborativeStreams, AStoredNameIsNeverAWayOutOfTheTargetFolder)
{
    const QORComponentId part = SavedPart();
    // Generation accepts the name as it is given. It matters as a path only when a file is sent
    // under it.
    ASSERT_EQ(Manager(part).GenerateCollaborativeStreamsForZYREXRepRef("../x.xch", nullptr, m_options), S_OK);
    SaveProduct(part);
    const std::string folder = m_folder.Path("sent");
    std::filesystem::create_directory(folder);
    // Joined to the folder "sent", the stored name would lead one level up, to the very path that
    // the next check finds empty.
    EXPECT_EQ(Manager(part).SendCollaborativeStreamToFile(folder, ""), E_INVALIDARG);
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path("x.xch")));
    // A name given by the caller is used instead of the stored one, so the same stream can still
    // be sent.
    ASSERT_EQ(Manager(part).SendCollaborativeStreamToFile(folder, "x.xch"), S_OK);
    EXPECT_EQ(ReadFile(folder + "/x.xch"), "exchange 1\n");
}

TEST_F(CollaborativeStreams, OnlyAPartInPlmModeOfTheNewerGenerationIsExported)
{
    const QORComponentId part = NewRepresentation("part", 3);
    // The new part is in full edit mode and has not been saved, so the export is refused before
    // the writer is called.
    EXPECT_EQ(Manager(part).GenerateCollaborativeStreamsForZYREXRepRef("exchange.xch", nullptr, m_options), E_FAIL);
    EXPECT_TRUE(FindIncident("ERR_TYX_0903"));
    EXPECT_EQ(Manager(part).SwitchRepRefStreamsAccess(RepRefDataAccess::CollaborativeAccess), E_FAIL);

    SaveProduct(part);
    SwitchTo(part, "PLM_Mode");
    // The mode is right now, but no collaborative streams have been generated, so there is nothing
    // to switch to.
    EXPECT_EQ(Manager(part).SwitchRepRefStreamsAccess(RepRefDataAccess::CollaborativeAccess), E_FAIL);
    EXPECT_TRUE(FindIncident("ERR_TYX_0905"));
    EXPECT_EQ(ExchangeWriter::exports, 0);

    // A representation with a visualisation stream alone is refused as a wrong argument,
    // E_INVALIDARG, while a part in the wrong mode is a failed operation, E_FAIL.
    const Access visualisation = Described({{Visu(""), "vmz"}});
    EXPECT_EQ(Manager(visualisation.GetComponentId())
                  .GenerateCollaborativeStreamsForZYREXRepRef("exchange.xch", nullptr, m_options),
              E_INVALIDARG);
    EXPECT_TRUE(FindIncident("ERR_TYX_0912"));
}

}  // namespace
}  // namespace varnholt::test
