/*
 * Drives QORTyxXConverterManager with sample converters declared in a definition file that the
 * fixture writes, and checks results, files, open documents and collected incidents. TextConverter
 * moves the text of a TextContainer to and from a file and leaves a "3" or "2" in the shared
 * Calls() log, which shows which interface the manager used for a session document. SetUp has to
 * put the definitions in place before it constructs the manager. Tests then go through Write and
 * Read, which share m_parameters and m_collector, or call the manager directly. The last test
 * instantiates a converter of its own and bypasses the manager.
 */
#include "support/DocIds.h"
#include "support/LifeEventLog.h"
#include "support/RepositoryTest.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/Reports.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/document/session/QORIDocLifeEvents.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/QORSessionEventsExt.h"
#include "varnholt/exchange/converters/QORITyxConverter.h"
#include "varnholt/exchange/converters/QORTyxXConverterManager.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/components/QORPLMSDProperties.h"
#include "varnholt/platform/events/QOREventSubscriber.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

#include <sstream>

namespace varnholt::test {
namespace {

using Key = QORTyxLoadableDataUniqueKey;

// Returns the whole content, or the marker "<unreadable>" when opening, sizing or reading fails.
// The marker has no closing line feed, so TextConverter refuses it just as it refuses a cut-off
// stream. Content of size zero gives an empty string, which is refused for the same reason.
std::string ReadAll(QORILockBytes2& content)
{
    LockBytesOpening opening;
    STATSTG status;
    // The content is opened before its size is asked for. STATFLAG_NONAME leaves the name out of
    // the answer, so there is no name string to free afterwards.
    if (FAILED(opening.Open(content, STGM_READ)) || FAILED(content.Stat(&status, STATFLAG_NONAME)))
        return "<unreadable>";
    std::string bytes(status.cbSize, '\0');
    return SUCCEEDED(ReadExactly(content, 0, bytes.data(), bytes.size())) ? bytes : "<unreadable>";
}

// Replaces the content of the target with the bytes.
HRESULT WriteAll(QORILockBytes2& target, const std::string& bytes)
{
    LockBytesOpening opening;
    QOR_RETURN_IF_FAILED(opening.Open(target, STGM_READWRITE));
    // Truncating first matters when the new text is shorter than the old: writing 8 bytes over 18
    // would otherwise leave the last 10 in place.
    QOR_RETURN_IF_FAILED(target.SetSize(0));
    QOR_RETURN_IF_FAILED(WriteExactly(target, 0, bytes.data(), bytes.size()));
    // The result of closing is the result of the write, so a failure that shows up at this point
    // still reaches the caller.
    return opening.Close();
}

/// Which interface of the sample converter did the work, in order.
std::vector<std::string>& Calls()
{
    // A function-local static gives one log per process. The manager creates the converter, so a
    // test holds no instance to ask and reads this log instead.
    static std::vector<std::string> calls;
    return calls;
}

/// The data that the sample converter writes and reads: a text, set directly, since nothing is recorded while a
/// document is being read.
class TextContainer : public DataContainer {
    QOR_CLASS(TextContainer, DataContainer);

public:
    // SetUp defines the type under this same string, and Of passes it to Create; the two uses have
    // to agree.
    static constexpr const char* kType = "SampleTextCont";
    using DataContainer::DataContainer;

    /// Null when the document has none and cannot be given one.
    static TextContainer* Of(QORDocument& document)
    {
        // An existing container is preferred, and one is created when Open finds none. The cast
        // gives null both for a failed creation and for a container of another class under the
        // name "text".
        DataContainer* container = Open(document, "text");
        return dynamic_cast<TextContainer*>(container ? container : Create(document, kType, "text"));
    }

    std::string text;
};

/// Writes the text of a document's TextContainer, and reads it back; between two external formats it turns "=" into
/// ";". Like many converters it moved to the newer interface only in part: it reads through connections. The
/// parameter "OlderOnly" sends writing to the connection too, and "Throw" makes it throw. A stream that does not end
/// with a line feed is damaged.
class TextConverter : public QORETyxConverter3 {
    QOR_CLASS(TextConverter, QORETyxConverter3);

public:
    HRESULT StreamDocumentToExternalFormat(QORDocument& document, QORILockBytes2& target, const QORUnicodeString&,
                                           QORQuvKeyValueBlock& parameters,
                                           const QORIRuzIncidentCollector_var&) override
    {
        // Logged before the parameters are looked at, so a call that goes on to decline or throw
        // is visible too.
        Calls().push_back("3");
        // Tested before the document is touched, so a test of the throw needs no text in its
        // document.
        if (parameters.Locate("Throw"))
            throw QORInternalError("ConverterOutOfPaper", "SampleErrors");
        // With "OlderOnly" the target stays unwritten and E_NOTIMPL tells the manager to try the
        // connection overload; the log then reads "3", "2".
        return parameters.Locate("OlderOnly") ? E_NOTIMPL : WriteAll(target, TextContainer::Of(document)->text);
    }

    // Leaves no entry in Calls(). The source is read as a file found through its URL, not through
    // a stream, and an empty text counts as a failure. "width=1" becomes "width;1".
    HRESULT StreamExternalFormatToExternalFormat(const QORHovUrl& source, const QORUnicodeString&,
                                                 QORILockBytes2& target, const QORUnicodeString&, QORQuvKeyValueBlock&,
                                                 const QORIRuzIncidentCollector_var&) override
    {
        QORUnicodeString path;
        QOR_RETURN_IF_FAILED(QORHovUrlUtils::FromUrlToNativeFilePath(source, path));
        std::string text = ReadFile(path.ToStdString());
        if (text.empty())
            return E_FAIL;
        std::ranges::replace(text, '=', ';');
        return WriteAll(target, text);
    }

    // Shares its name with the lock-bytes overload above. Declaring either name here hides the
    // base class overloads, and the using declarations at the end of the class make them visible
    // again.
    HRESULT StreamDocumentToExternalFormat(QORDocument& document, QORHovURLConnection& target, const QORUnicodeString&,
                                           QORQuvKeyValueBlock&, const QORIRuzIncidentCollector_var&)
    {
        // Logged before the content is fetched, so a connection that has no content to give still
        // leaves a "2".
        Calls().push_back("2");
        QORRef<QORILockBytes2> content;
        QOR_RETURN_IF_FAILED(target.GetILockBytes2(content));
        return WriteAll(*content, TextContainer::Of(document)->text);
    }

    HRESULT UnstreamDocumentFromExternalFormat(QORDocument& document, QORHovURLConnection& source,
                                               const QORUnicodeString&, QORQuvKeyValueBlock&,
                                               const QORIRuzIncidentCollector_var&)
    {
        Calls().push_back("2");
        QORRef<QORILockBytes2> content;
        QOR_RETURN_IF_FAILED(source.GetILockBytes2(content));
        const std::string text = ReadAll(*content);
        // Checked before the document is changed: "width=1\ncut sho" fails here, with no
        // containers set up and no text stored.
        if (!text.ends_with('\n'))
            return E_FAIL;
        // Runs before the TextContainer is requested, and is skipped for a document that does not
        // answer QORInit.
        if (const QORInit_var init = &document)
            init->Init(true);  // the tree of containers that a new part has
        TextContainer* container = TextContainer::Of(document);
        if (!container)
            return E_FAIL;
        container->text = text;
        return S_OK;
    }

    using QORETyxConverter3::StreamDocumentToExternalFormat;
    using QORETyxConverter3::UnstreamDocumentFromExternalFormat;
};
// Both interfaces must be answered: writing begins at QORITyxConverter3 and falls back to
// QORITyxConverter2, while reading by this class works through the connection overload.
QOR_ANSWERS(TextConverter, QORITyxConverter3, QORITyxConverter2);
QOR_CREATABLE(TextConverter);

/// A converter of the older interface alone.
class OlderConverter : public QORITyxConverter2 {
    // Both methods succeed without doing anything or logging. The class is there to be found by a
    // declaration and then turned down for lacking QORITyxConverter3.
    QOR_CLASS(OlderConverter, QORITyxConverter2);

public:
    HRESULT StreamDocumentToExternalFormat(QORDocument&, QORHovURLConnection&, const QORUnicodeString&,
                                           QORQuvKeyValueBlock&, const QORIRuzIncidentCollector_var&) override
    {
        return S_OK;
    }
    HRESULT UnstreamDocumentFromExternalFormat(QORDocument&, QORHovURLConnection&, const QORUnicodeString&,
                                               QORQuvKeyValueBlock&, const QORIRuzIncidentCollector_var&) override
    {
        return S_OK;
    }
};
QOR_CREATABLE(OlderConverter);

// Three declarations, one per line feed; the literals are joined, so the blanks at their ends
// separate the entries. The first serves Write and Read, the second turns PartAsText into
// PartAsCsv, and the third names a converter without the newer interface. PartAsPdf is
// deliberately absent from the list, as a test needs an undeclared format.
constexpr const char* kDefinitions = "Converter[TextConverter] Session[Authoring,,QORPart] "
                                     "Persistency[PartAsText] Capability[Read,Write]\n"
                                     "Converter[TextConverter] From[PartAsText] Persistency[PartAsCsv] "
                                     "Capability[Write]\n"
                                     "Converter[OlderConverter] From[PartAsText] Persistency[PartAsXml] "
                                     "Capability[Write]\n";

/// The declared converters are read and registered once per process, so each test declares its own in a fresh one.
class ConverterManager : public RepositoryTest {
protected:
    void SetUp() override
    {
        DataContainer::DefineType<TextContainer>(TextContainer::kType);
        // The file and the variable that points to its install folder must both exist before the
        // manager is constructed below; definitions written later would not be seen by it.
        m_folder.WriteFile("install/code/XDefinitionRegistery/sample.xdefinition", kDefinitions);
        // The final 1 replaces a value inherited from the environment, which would otherwise lead
        // to another installation.
        setenv("QORInstallPath", m_folder.Path("install").c_str(), 1);
        RepositoryTest::SetUp();
        m_manager = std::make_unique<QORTyxXConverterManager>();  // it reads the definitions
        Calls().clear();
    }

    // The caller owns the connection. Used as *Connect(file) inside a call, it lives until that
    // full expression ends, so it outlasts the conversion and is gone before the next statement
    // inspects the file.
    std::unique_ptr<QORHovURLConnection> Connect(const char* name) const
    {
        QORHovUrl url;
        Require(QORHovUrlUtils::FromNativeFilePathToUrl(m_folder.Path(name), url), "FromNativeFilePathToUrl");
        std::unique_ptr<QORHovURLConnection> connection;
        Require(QORHovUrlAndStreamManager::OpenConnection(url, connection), "OpenConnection");
        return connection;
    }

    // The session strings and the format name repeat those of the first line of kDefinitions;
    // changing one side alone leaves the manager without a matching converter.
    HRESULT Write(QORDocument& document, const char* file)
    {
        return m_manager->StreamDocumentToExternalFormat(document, *Connect(file), "Authoring", "", "QORPart",
                                                         "PartAsText", m_parameters, m_collector);
    }

    // Uses the same document id strings on every call, and hands the manager's result and the
    // document pointer back unchanged. Without a component the null id is passed, and the document
    // is read on its own.
    HRESULT Read(const char* file, QORDocument*& document, const QORComponentId& component = QORComponentId_Null)
    {
        const QORRef<QORIDocId> id = MakeDocId("converted.QORPart", "QORPart");
        return m_manager->UnstreamDocumentFromExternalFormat(*id, component, *Connect(file), "Authoring", "",
                                                             "PartAsText", m_parameters, document, m_collector);
    }

    /// A representation that a read of part.txt, a part of one feature, takes for the component of its document,
    /// which then becomes the representation's authoring stream.
    QORComponentId RepresentationOfAPartToRead()
    {
        m_folder.WriteFile("part.txt", "width=1\n");
        const QORComponentId component = Keep(Product().CreateRepresentation("converted"));
        // The setting stays in m_parameters, so it applies to each later Read of the same test.
        m_parameters.Set("GenerateRepRefFromDocument", 1);
        return component;
    }

    // Filled in SetUp and not in a constructor, because its own construction reads the
    // definitions.
    std::unique_ptr<QORTyxXConverterManager> m_manager;
    // Passed to reads and writes alike. A value set for one call remains for the next until the
    // test assigns an empty block.
    QORQuvKeyValueBlock m_parameters;
    QORIRuzIncidentCollector_var m_collector = QORRuzIncidentCollectorFactory::GetIncidentCollector();
};

/// Counts the containers that the session hears are loaded.
class ContainerLoads : public QOREventSubscriber {
public:
    ContainerLoads()
    {
        // The handler captures this, so the object has to stay at its address while it is
        // subscribed.
        const auto count = [this](auto, auto, QORNotification*, auto) { ++m_count; };
        AddSubscription(QORIDocLifeEvents_var(QORSession::GetPtrSession()).Get(),
                        QORSessionEventsExt::EvtLoadContainerNotification(), count, QORIDocLifeEvents::ClassName());
    }

    int m_count = 0;
};

// The document count is taken after the original exists, so the increase of one is the read
// document alone. The log is not cleared in between: its "3" comes from the write and its "2" from
// the read.
TEST_F(ConverterManager, ADeclaredConverterWritesADocumentAndReadsItBackIntoTheSession)
{
    EXPECT_IN_A_FRESH_PROCESS({
        QORDocument& original = NewDocument();
        TextContainer::Of(original)->text = "width=2.5\ndepth=4\n";
        ASSERT_EQ(Write(original, "part.txt"), S_OK);
        EXPECT_EQ(ReadFile(m_folder.Path("part.txt")), "width=2.5\ndepth=4\n");
        EXPECT_EQ(Calls(), std::vector<std::string>{"3"});

        const int documents = DocumentCount();
        const ContainerLoads loads;
        LifeEventLog events;
        QORDocument* read = nullptr;
        ASSERT_EQ(Read("part.txt", read), S_OK);
        EXPECT_THAT(events.Take(), testing::Contains("EndOpen " + read->storageName()));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(DocumentCount(), documents + 1);
        EXPECT_EQ(TextContainer::Of(*read)->text, "width=2.5\ndepth=4\n");
        EXPECT_EQ(read->IsA(), std::string("QORPart"));
        EXPECT_EQ(read->GetLockSaveState(), 0);
        EXPECT_GE(loads.m_count, 1);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"3", "2"}));  // the newer interface declined to read
    });
}

// The second half clears "OlderOnly" first, so the missing "3" is due to the target having no
// content, not to the parameter. The "2" is logged before fetching the content fails, which is why
// a failed write still shows one call.
TEST_F(ConverterManager, AConverterThatDeclinesTheNewerInterfaceIsCalledThroughTheOlder)
{
    EXPECT_IN_A_FRESH_PROCESS({
        QORDocument& document = NewDocument();
        TextContainer::Of(document)->text = "width=1\n";
        m_parameters.Set("OlderOnly", 1);
        ASSERT_EQ(Write(document, "part.txt"), S_OK);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"3", "2"}));
        EXPECT_EQ(ReadFile(m_folder.Path("part.txt")), "width=1\n");

        // A target without content goes to the older interface at once.
        Calls().clear();
        QORHovURLConnection bare;
        Require(bare.InitWith(QORHovUrl("vault", "nowhere", "part")), "InitWith");
        m_parameters = {};
        EXPECT_TRUE(FAILED(m_manager->StreamDocumentToExternalFormat(document, bare, "Authoring", "", "QORPart",
                                                                     "PartAsText", m_parameters, m_collector)));
        EXPECT_EQ(Calls(), std::vector<std::string>{"2"});
        EXPECT_TRUE(FindIncident("ConverterFailsAtStream"));
    });
}

// The text lacks its closing line feed, so the converter returns E_FAIL. A component is passed as
// well, to show that a failed read neither leaves a document open nor gives the component an
// authoring stream.
TEST_F(ConverterManager, ADamagedStreamLeavesNoDocument)
{
    EXPECT_IN_A_FRESH_PROCESS({
        m_folder.WriteFile("part.txt", "width=1\ncut sho");
        const int documents = DocumentCount();
        const QORComponentId component = Keep(Product().CreateRepresentation("converted"));
        m_parameters.Set("GenerateRepRefFromDocument", 1);
        QORDocument* read = nullptr;

        EXPECT_EQ(Read("part.txt", read, component), E_FAIL);
        EXPECT_EQ(read, nullptr);
        EXPECT_EQ(DocumentCount(), documents);
        EXPECT_TRUE(FindIncident("ConverterFailsAtUnstream"));
        EXPECT_EQ(QORTyxComponentStreamsAccess(component).GetSDByKey(Key::Authoring()), nullptr);
    });
}

// The file is sound, so the second conversion itself can succeed; the failure comes from the
// component, whose place is taken by the first document. The count is sampled after the first
// read, so an equal count means the second document was removed again, while the first stays
// attached.
TEST_F(ConverterManager, AReadDocumentThatCannotBecomeTheAuthoringStreamOfItsComponentFailsAndLeavesNone)
{
    EXPECT_IN_A_FRESH_PROCESS({
        const QORComponentId component = RepresentationOfAPartToRead();
        QORDocument* first = nullptr;
        ASSERT_EQ(Read("part.txt", first, component), S_OK);
        const int documents = DocumentCount();

        QORDocument* second = nullptr;
        EXPECT_EQ(Read("part.txt", second, component), E_FAIL) << "the component has its authoring stream already";
        EXPECT_EQ(second, nullptr);
        EXPECT_EQ(DocumentCount(), documents);
        EXPECT_EQ(QORTyxComponentStreamsAccess(component).GetSDByKey(Key::Authoring())->GetDocument(), first);
    });
}

// Besides the descriptor leading to the very document that was returned, the summary information
// must define "LastSaveVersion" after a plain read, with no save made by the test.
TEST_F(ConverterManager, AReadDocumentCanBecomeTheAuthoringStreamOfItsComponent)
{
    EXPECT_IN_A_FRESH_PROCESS({
        const QORComponentId component = RepresentationOfAPartToRead();
        QORDocument* read = nullptr;
        ASSERT_EQ(Read("part.txt", read, component), S_OK);

        const QORTyxStreamDescriptorObjectImpl* stream =
            QORTyxComponentStreamsAccess(component).GetSDByKey(Key::Authoring());
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->GetDocument(), read);
        const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(read, true);
        ASSERT_TRUE(summary);
        EXPECT_TRUE(summary->is_property_defined("LastSaveVersion"));
    });
}

// The empty log shows that the lock is checked before the converter is called, not after a failed
// attempt.
TEST_F(ConverterManager, ASaveLockedDocumentIsNeverHandedToTheConverter)
{
    EXPECT_IN_A_FRESH_PROCESS({
        QORDocument& document = NewDocument();
        document.LockSave();
        EXPECT_EQ(Write(document, "part.txt"), E_FAIL);
        EXPECT_TRUE(Calls().empty());
        EXPECT_TRUE(FindIncident("DocumentCannotBeSaved"));
    });
}

// The manager turns the exception into E_FAIL. The thrown error is found under its own name and
// takes the place of the general "ConverterFailsAtStream", which is reported when a converter
// returns a failure.
TEST_F(ConverterManager, AnErrorThrownByTheConverterReachesTheCollector)
{
    EXPECT_IN_A_FRESH_PROCESS({
        QORDocument& document = NewDocument();
        m_parameters.Set("Throw", 1);
        EXPECT_EQ(Write(document, "part.txt"), E_FAIL);
        EXPECT_TRUE(FindIncident("ConverterOutOfPaper"));
        EXPECT_FALSE(FindIncident("ConverterFailsAtStream"));
    });
}

// Repeats the save lock case with a null collector: the incident has nowhere to go, yet the result
// must still be E_FAIL.
TEST_F(ConverterManager, AnEmptyCollectorHandleChangesNoResult)
{
    EXPECT_IN_A_FRESH_PROCESS({
        QORDocument& document = NewDocument();
        document.LockSave();
        m_collector = nullptr;
        EXPECT_EQ(Write(document, "part.txt"), E_FAIL);
        EXPECT_FALSE(FindIncident("DocumentCannotBeSaved"));
    });
}

// Source and target are two files and no document takes part. Both "=" signs are replaced, so the
// converter handled the whole text and not just its first line.
TEST_F(ConverterManager, ADeclaredLineConvertsOneExternalFileIntoAnother)
{
    EXPECT_IN_A_FRESH_PROCESS({
        m_folder.WriteFile("part.txt", "width=1\ndepth=2\n");
        EXPECT_EQ(m_manager->StreamExternalFormatToExtenalFormat(
                      *Connect("part.txt"), "PartAsText", *Connect("part.csv"), "PartAsCsv", m_parameters, m_collector),
                  S_OK);
        EXPECT_EQ(ReadFile(m_folder.Path("part.csv")), "width;1\ndepth;2\n");
    });
}

// Tells two failures apart. PartAsXml is declared, but its converter lacks the newer interface:
// E_NOINTERFACE with ERR_TYX_1201. PartAsPdf has no declaration: E_FAIL with ERR_TYX_1200. The
// message is matched literally, so a change to its wording has to be made here too.
TEST_F(ConverterManager, BetweenExternalFormatsOnlyTheNewerInterfaceServes)
{
    EXPECT_IN_A_FRESH_PROCESS({
        LogCapture log;
        m_folder.WriteFile("part.txt", "width=1\n");
        EXPECT_EQ(m_manager->StreamExternalFormatToExtenalFormat(
                      *Connect("part.txt"), "PartAsText", *Connect("part.xml"), "PartAsXml", m_parameters, m_collector),
                  E_NOINTERFACE);
        const QORRef<QORError> error = FindIncident("ERR_TYX_1201");
        ASSERT_TRUE(error);
        EXPECT_THAT(
            error->GetNLSMessage().ToStdString(),
            testing::HasSubstr("converter OlderConverter does not implements QORITyxConverter3 which is mandatory "
                               "for conversion of NonZYREX to NonZYREX streams"));

        EXPECT_EQ(m_manager->StreamExternalFormatToExtenalFormat(
                      *Connect("part.txt"), "PartAsText", *Connect("part.pdf"), "PartAsPdf", m_parameters, m_collector),
                  E_FAIL);
        EXPECT_TRUE(FindIncident("ERR_TYX_1200"));
    });
}

// One connection without an address stands for both source and target. Finding both incidents
// after a single call shows that the check of the second side still runs when the first has
// failed.
TEST_F(ConverterManager, TheAddressesOfBothSidesAreRequired)
{
    EXPECT_IN_A_FRESH_PROCESS({
        m_folder.WriteFile("part.txt", "width=1\n");
        QORHovURLConnection nowhere;
        EXPECT_EQ(m_manager->StreamExternalFormatToExtenalFormat(nowhere, "PartAsText", nowhere, "PartAsCsv",
                                                                 m_parameters, m_collector),
                  E_INVALIDARG);
        EXPECT_TRUE(FindIncident("ERR_TYX_1202"));
        EXPECT_TRUE(FindIncident("ERR_TYX_1203"));
    });
}

// "head|" must survive, so the converter appends where WriteAll would truncate. The text has 7
// characters but 11 bytes in UTF-8; a length counted in characters would stop after "Größe". The
// feature count shows that writing leaves the document as it was, and a block without the Trailer
// key fails without touching the file.
TEST_F(ConverterManager, TheLocalResultConverterAppendsItsTextWhole)
{
    EXPECT_IN_A_FRESH_PROCESS({
        QORITyxConverter2_var converter;
        Require(QORInstantiateComponent("QORTyxConverterForLocalResult", converter), "QORInstantiateComponent");
        m_folder.WriteFile("result.txt", "head|");
        QORDocument& document = NewDocument();
        const int features = static_cast<int>(FeatureContainer::Of(document)->GetFeatures().size());

        m_parameters.Set(sd_keys().Trailer, QORUnicodeString("Größe ✓"));
        EXPECT_EQ(converter->StreamDocumentToExternalFormat(document, *Connect("result.txt"), "any", m_parameters,
                                                            m_collector),
                  S_OK);
        EXPECT_EQ(ReadFile(m_folder.Path("result.txt")), "head|Größe ✓");
        EXPECT_EQ(static_cast<int>(FeatureContainer::Of(document)->GetFeatures().size()), features);

        QORQuvKeyValueBlock none;
        EXPECT_EQ(converter->StreamDocumentToExternalFormat(document, *Connect("result.txt"), "any", none, m_collector),
                  E_FAIL);
        EXPECT_EQ(ReadFile(m_folder.Path("result.txt")), "head|Größe ✓");
    });
}

}  // namespace
}  // namespace varnholt::test
