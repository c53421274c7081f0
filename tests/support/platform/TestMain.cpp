#include "support/platform/TemporaryFolder.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/system/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>

namespace {

/// Every incident that the library raised in a catalog of its own has a text there. Incidents of catalogs that the
/// library does not ship are the tests' own.
class RaisedKeysHaveTexts final : public testing::Environment {
public:
    void TearDown() override
    {
        const QORIRuzIncidentCollector_var collector = QORRuzIncidentCollectorFactory::GetIncidentCollector();
        if (!collector)
            return;
        for (const QORRef<QORError>& error : collector->ListIncidents()) {
            const std::string catalog = error->GetMsgCatalog() ? error->GetMsgCatalog() : "";
            const std::string file = varnholt::ResourceFolder() + "/messages/" + catalog + ".txt";
            if (!catalog.empty() && std::filesystem::exists(file) && !error->HasNLSMessage())
                ADD_FAILURE() << "the key " << error->GetMsgId() << " has no text in the catalog " << catalog;
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    testing::AddGlobalTestEnvironment(new RaisedKeysHaveTexts);

    // No test reads or changes the user's own settings, vault or cache.
    const varnholt::test::TemporaryFolder home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"})
        setenv(variable, home.MakeFolder(variable).c_str(), 1);

    return RUN_ALL_TESTS();
}
