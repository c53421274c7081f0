/*
 * Gives a test its own session on the host modeler, with helpers that make, fill, save and open
 * documents in it. Failed results and null pointers go through Require or Required, which throw
 * with the recorded incidents in the text. Follow instead returns null for a link that leads
 * nowhere.
 */
#include "support/SessionTest.h"

#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/storage/managers/QORStorageManager.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace varnholt::test {

void Require(HRESULT result, std::string_view step)
{
    // S_FALSE passes here as well, so a caller that must refuse it has to map it to a failure
    // first.
    if (SUCCEEDED(result))
        return;
    std::ostringstream text;
    text << step << " failed with 0x" << std::hex << result;
    // Without a collector the text holds the step and the code alone.
    if (const auto collector = QORRuzIncidentCollectorFactory::GetIncidentCollector()) {
        for (const QORRef<QORError>& error : collector->ListIncidents())
            text << '\n' << error->GetMsgId() << ": " << error->GetNLSMessage();
    }
    throw std::runtime_error(text.str());
}

namespace {

// Throws for null as for a failed step and otherwise gives a reference, so that lookups can be
// nested as in GetFeature.
template <class T>
T& Required(T* object, std::string_view step)
{
    Require(object ? S_OK : E_POINTER, step);
    return *object;
}

}  // namespace

SessionTest::SessionTest()
    : m_loadMode(QORStorageManager::GetLoadMode())
{
}

SessionTest::~SessionTest()
{
    // GoogleTest destroys the fixture after TearDown, so the mode comes back once the session has
    // ended.
    QORStorageManager::SetLoadMode(m_loadMode);
}

void SessionTest::SetUp()
{
    // Runs for each test and again at each restart, so it has to bear repeated calls.
    host::StartModeler();
    QORSession* session = nullptr;
    Require(Create_Session(kSessionName, session), "Create_Session");
}

void SessionTest::TearDown()
{
    // A test may have ended the session itself, and then there is nothing to delete.
    if (QORSession::GetPtrSession())
        Require(Delete_Session(kSessionName), "Delete_Session");
}

void SessionTest::RestartSession()
{
    // The qualified names bypass overrides. SavedTargetTest, for one, would otherwise make and
    // save its part again at each restart.
    SessionTest::TearDown();
    SessionTest::SetUp();
}

QORDocument& SessionTest::NewDocument(const char* type)
{
    QORDocument* document = nullptr;
    Require(QORDocumentServices::New(type, document), "New");
    return *document;
}

Feature& SessionTest::AddFeature(QORDocument& document, const char* name, double value, Feature* parent)
{
    FeatureContainer& features = Required(FeatureContainer::Of(document), "FeatureContainer::Of");
    return Required(features.AddFeature(name, value, parent), "AddFeature");
}

Feature& SessionTest::GetFeature(QORDocument& document, const char* name)
{
    return Required(Required(FeatureContainer::Of(document), "FeatureContainer::Of").FindFeature(name), "FindFeature");
}

Feature* SessionTest::Follow(const Feature& feature, const char* attribute)
{
    QORBaseUnknown_var target;
    static_cast<void>(feature.FollowLink(attribute, target));  // a link that cannot be followed reaches nothing
    // A target that is not a Feature gives null as well.
    return QORSysDynamicCast<Feature>(target.Get());
}

DataContainer& SessionTest::AddData(QORDocument& document, const char* userId, std::string_view bytes)
{
    DataContainer& container = Required(DataContainer::Create(document, "TestData", userId), "DataContainer::Create");
    Require(container.SetData(QORBinary(AsOctets(bytes))), "SetData");
    return container;
}

std::string SessionTest::GetData(QORDocument& document, const char* userId)
{
    return std::string(AsChars(Required(DataContainer::Open(document, userId), "DataContainer::Open").GetData()));
}

std::string SessionTest::SaveAs(QORDocument& document, std::string_view relativePath) const
{
    const std::filesystem::path path = m_folder.Path(relativePath);
    // For "a/p.QORPart" this makes the folder "a"; folders that exist already are no error.
    std::filesystem::create_directories(path.parent_path());
    Require(QORDocumentServices::SaveAs(document, path.string()), "SaveAs");
    // The name comes from the document rather than from the path above, so it is spelled as the
    // document holds it.
    return document.StorageName().ToStdString();
}

QORDocument& SessionTest::Open(std::string_view relativePath) const
{
    QORDocument* document = nullptr;
    Require(QORDocumentServices::Open(m_folder.Path(relativePath), document), "Open");
    return *document;
}

int SessionTest::DocumentCount()
{
    return ListDocuments()->Size();
}

}  // namespace varnholt::test
