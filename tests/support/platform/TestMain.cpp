#include "support/platform/FreshProcess.h"
#include "support/platform/TemporaryFolder.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/identifiers/QORIxoDevStatus.h"
#include "varnholt/platform/system/Resources.h"
#include "varnholt/platform/system/SoftwareLevel.h"

#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <map>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

Variables CurrentVariables()
{
    Variables variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text = *entry;
        const std::size_t equals = text.find('=');
        variables.emplace(text.substr(0, equals), equals == text.npos ? "" : text.substr(equals + 1));
    }
    return variables;
}

/// The keys that the test raised in catalogs of the library that have no text for them; forgets the incidents.
std::vector<std::string> UntoldKeys(const testing::TestInfo& test)
{
    std::vector<std::string> untold;
    QORRuzIncidentCollectorFactory::SetAvailable(true);
    const QORIRuzIncidentCollector_var collector = QORRuzIncidentCollectorFactory::GetIncidentCollector();
    for (const QORRef<QORError>& error : collector->ListIncidents()) {
        const std::string catalog = error->GetMsgCatalog() ? error->GetMsgCatalog() : "";
        const std::string file = varnholt::ResourceFolder() + "/messages/" + catalog + ".txt";
        if (!catalog.empty() && std::filesystem::exists(file) && !error->HasNLSMessage()) {
            untold.push_back(std::string(test.test_suite_name()) + "." + test.name() + " raised the key "
                             + error->GetMsgId() + ", which has no text in the catalog " + catalog);
        }
    }
    collector->Clear();
    return untold;
}

/// What tests raised in catalogs of the library that the catalog has no text for.
std::vector<std::string> g_untold;

/// Each test finds the environment variables, the stage, the flags of behaviour being introduced, the style of death
/// tests and the incidents of the process as the test before it found them, so that it passes or fails alike alone,
/// with the others of its program and in any order. Every incident that the library raised in a catalog of its own has
/// a text there; incidents of catalogs that the library does not ship are the tests' own.
class EachTestAlone final : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        m_variables = CurrentVariables();
        m_deathTestStyle = GTEST_FLAG_GET(death_test_style);
        m_development = QORDevelopmentStage();
        m_flags = QORIxoDevStatus::env();
    }

    void OnTestEnd(const testing::TestInfo& test) override
    {
        for (const auto& [name, value] : CurrentVariables()) {
            if (!m_variables.contains(name))
                unsetenv(name.c_str());
        }
        for (const auto& [name, value] : m_variables)
            setenv(name.c_str(), value.c_str(), 1);
        GTEST_FLAG_SET(death_test_style, m_deathTestStyle);
        varnholt::SetDevelopmentStage(m_development);
        QORIxoDevStatus::env() = m_flags;

        for (std::string& untold : UntoldKeys(test))
            g_untold.push_back(std::move(untold));
    }

private:
    Variables m_variables;
    std::string m_deathTestStyle;
    bool m_development = false;
    QORIxoDevFlags m_flags;
};

class RaisedKeysHaveTexts final : public testing::Environment {
public:
    void TearDown() override
    {
        for (const std::string& untold : g_untold)
            ADD_FAILURE() << untold;
    }
};

}  // namespace

void varnholt::test::ExpectTheRaisedKeysHaveTexts()
{
    for (const std::string& untold : UntoldKeys(*testing::UnitTest::GetInstance()->current_test_info()))
        ADD_FAILURE() << untold;
}

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new EachTestAlone);
    testing::AddGlobalTestEnvironment(new RaisedKeysHaveTexts);

    // No test reads or changes the user's own settings, vault or cache.
    const varnholt::test::TemporaryFolder home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"})
        setenv(variable, home.MakeFolder(variable).c_str(), 1);

    return RUN_ALL_TESTS();
}
