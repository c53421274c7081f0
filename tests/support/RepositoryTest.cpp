/*
 * Builds products in a session, saves them to a repository and opens them again in a fresh
 * session. Components that the helpers create or open go into the shared bag. Reopen strings the
 * steps together: save, restart, then open by identifier.
 */
#include "support/RepositoryTest.h"

#include "varnholt/platform/components/QORIxoStreamDescriptorsMediator.h"
#include "varnholt/platform/vault/QORHovEnv.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"

namespace varnholt::test {

void RepositoryTest::TearDown()
{
    SessionTest::TearDown();
    m_bag.SetUsage(nullptr);
    // The setting belongs to the process, so without this the next test would inherit a folder of
    // this one.
    QORHovEnv::env.cacheFolder.clear();
}

QORComponentId RepositoryTest::Keep(const QORComponentId& component)
{
    Require(m_bag.InsertRoot(component), "InsertRoot");
    return component;
}

QORComponentId RepositoryTest::NewRepresentation(const char* alias, double value, const char* documentType)
{
    const QORComponentId representation = Keep(Product().CreateRepresentation(alias));
    Require(host::Repository::CreateAuthoringStream(representation, documentType), "CreateAuthoringStream");
    AddFeature(DocumentOf(representation), "feature", value);
    return representation;
}

QORDocument& RepositoryTest::DocumentOf(const QORComponentId& representation)
{
    QORDocument* const document = host::Repository::GetAuthoringDocument(representation);
    // Require takes a result code, so a null document becomes E_POINTER and throws before the
    // dereference.
    Require(document ? S_OK : E_POINTER, "GetAuthoringDocument");
    return *document;
}

Feature& RepositoryTest::FeatureOf(const QORComponentId& representation)
{
    return GetFeature(DocumentOf(representation), "feature");
}

std::string RepositoryTest::ModeOf(const QORComponentId& representation)
{
    QORUnicodeString mode;
    // Without a mediator the mode stays empty and no expectation fails.
    if (QORIxoStreamDescriptorsMediator* const mediator = QORIxoStreamDescriptorsMediator::Search(representation)) {
        EXPECT_TRUE(SUCCEEDED(mediator->GetCurrentLoadingMode(mode)));
    }
    return std::string(ViewOf(mode));
}

void RepositoryTest::SwitchTo(const QORComponentId& representation, const char* mode)
{
    Require(QORTyxComponentStreamsAccess(representation).SwitchToLoadingMode(mode), "SwitchToLoadingMode");
}

void RepositoryTest::SaveProduct(const QORComponentId& root) const
{
    Require(m_repository.Save(root), "Repository::Save");
}

QORComponentId RepositoryTest::OpenProduct(const QORPLMID& root, LoadingMode mode)
{
    QORComponentId opened;
    const HRESULT result = m_repository.Open(root, m_bag, opened, mode);
    // S_FALSE is a success code that Require alone would let pass, so it is turned into E_FAIL and
    // throws too.
    Require(result == S_FALSE ? E_FAIL : result, "Repository::Open");
    return opened;
}

void RepositoryTest::RestartSession()
{
    SessionTest::RestartSession();
    m_bag.SetUsage(nullptr);
    // The counter rises first, so the folders are "cache 1", "cache 2" and so on, and no restart
    // sees what an earlier session cached.
    QORHovEnv::env.cacheFolder = m_folder.MakeFolder("cache " + std::to_string(++m_restarts));
}

QORComponentId RepositoryTest::Reopen(const QORComponentId& root, LoadingMode mode)
{
    // Taken while the root's session is alive; it is what finds the product in the next one.
    const QORPLMID identifier = root.GetPLMID();
    SaveProduct(root);
    RestartSession();
    return OpenProduct(identifier, mode);
}

}  // namespace varnholt::test
