#pragma once

#include "support/platform/TemporaryFolder.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/host/modeler/FeatureContainer.h"

#include <gmock/gmock.h>
#include <string>

enum class QORLoadMode;

namespace varnholt::test {

using host::DataContainer;
using host::Feature;
using host::FeatureContainer;

/// Throws, with the recorded incidents, when the result is a failure.
void Require(HRESULT result, std::string_view step);

/// A session with the host modeler and a folder for its files. A helper that cannot do its job throws, which fails the
/// test. Set environment variables and the development stage in the constructor of a derived fixture.
class SessionTest : public testing::Test {
protected:
    static constexpr const char* kSessionName = "test session";

    SessionTest();
    ~SessionTest() override;

    void SetUp() override;
    void TearDown() override;

    /// Ends the session, and with it every document, and starts another.
    void RestartSession();

    static QORDocument& NewDocument(const char* type = "QORPart");
    /// Adds a feature to the document's FeatureContainer.
    static Feature& AddFeature(QORDocument& document, const char* name, double value = 0, Feature* parent = nullptr);
    static Feature& GetFeature(QORDocument& document, const char* name);
    /// The feature that an attribute points at, or null when the link does not resolve.
    static Feature* Follow(const Feature& feature, const char* attribute);

    /// Adds a container that holds these bytes, and reads those of one.
    static DataContainer& AddData(QORDocument& document, const char* userId, std::string_view bytes);
    static std::string GetData(QORDocument& document, const char* userId);

    /// Both take a path inside the test's folder. SaveAs makes the folders on the way and returns the whole path.
    std::string SaveAs(QORDocument& document, std::string_view relativePath) const;
    QORDocument& Open(std::string_view relativePath) const;

    static int DocumentCount();

    TemporaryFolder m_folder;

private:
    /// The storage managers' load mode belongs to the process and outlives sessions: a test that sets it leaves the
    /// next test the mode that it found.
    QORLoadMode m_loadMode;
};

}  // namespace varnholt::test
