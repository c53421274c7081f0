#pragma once

#include "support/SessionTest.h"
#include "support/platform/Products.h"
#include "varnholt/host/repository/Repository.h"

namespace varnholt::test {

/// A session with a repository in the test's folder. What the helpers make stays in session until `m_bag` is emptied.
class RepositoryTest : public SessionTest {
protected:
    using LoadingMode = host::Repository::LoadingMode;

    void TearDown() override;

    static ProductStructure Product() { return ProductStructure::Authoring(); }
    QORComponentId Keep(const QORComponentId& component);
    QORComponentId NewReference(const char* alias) { return Keep(Product().CreateReference(alias)); }
    /// A representation in "AuthoringFullEdit_Mode", whose document has the feature "feature" with that value.
    QORComponentId NewRepresentation(const char* alias, double value = 0, const char* documentType = "QORPart");

    /// Both need the authoring stream loaded.
    static QORDocument& DocumentOf(const QORComponentId& representation);
    static Feature& FeatureOf(const QORComponentId& representation);
    static std::string ModeOf(const QORComponentId& representation);
    static void SwitchTo(const QORComponentId& representation, const char* mode = "AuthoringFullEdit_Mode");

    void SaveProduct(const QORComponentId& root) const;
    QORComponentId OpenProduct(const QORPLMID& root, LoadingMode mode = LoadingMode::PLMMode);
    /// Also empties the stream cache, as in a new process. The ids of the former session keep only their identifiers.
    void RestartSession();
    /// Saves, restarts the session and opens again.
    QORComponentId Reopen(const QORComponentId& root, LoadingMode mode = LoadingMode::PLMMode);
    /// The id that a component of a former session has in this one, loaded or not.
    static QORComponentId Again(const QORComponentId& former) { return Reserve(Product(), former.GetPLMID()); }

    host::Repository m_repository{m_folder.Path("repository")};
    QORPLMBag m_bag;

private:
    int m_restarts = 0;
};

}  // namespace varnholt::test
