#include "varnholt/document/session/GubTyxSession.h"

#include "varnholt/document/identity/QORIDocDescriptor.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/platform/system/Environment.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

constexpr std::array<std::string_view, 2> kPermanentFeatures = {"TYX_COMPO_ACTIVE", "RUZ_TARVIO_ACTIVE"};
constexpr std::array<std::string_view, 4> kSwitchedFeatures = {"TYX_RESOLUTION_LINK_CACHING", "TYX_MONITORING_ENABLED",
                                                               "QORTYXProxyTS", "TYX_Hov_DONT_CLONE"};

GubTyxSession* theSession = nullptr;

}  // namespace

HRESULT GubTyxServices::GetURLIdentifier(QORIDocId* id, QORUnicodeString& url) const
{
    QORIDocEnvironment_var environment;
    QORUnicodeString identifier;
    QORUnicodeString type;
    if (!id || FAILED(id->GetDocEnvironment(environment.Out())))
        return E_FAIL;
    if (!environment || FAILED(id->GetIdentifier(identifier)) || FAILED(id->GetType(type)))
        return E_FAIL;

    const QORUnicodeString environmentName = environment->GetImpl()->IsA();
    if (environmentName == "File")
        // S_FALSE only for an empty path, whose name is empty too.
        static_cast<void>(RetrieveFileNameFromFilePath(identifier, identifier));
    url = environmentName + "://" + identifier + '.' + type;
    return S_OK;
}

HRESULT GubTyxServices::GetURLIdentifier(QORDocument* document, QORUnicodeString& url) const
{
    url.Clear();
    QORIDocId_var id;
    if (document)
        static_cast<void>(document->GetDocId(id.Out()));  // none is refused by the call below
    return GetURLIdentifier(id.Get(), url);
}

HRESULT GubTyxServices::RetrieveFileNameFromFilePath(const QORUnicodeString& path, QORUnicodeString& name) const
{
    const HRESULT result = path.IsEmpty() ? S_FALSE : S_OK;
    name = path.SubString(path.SearchLastSubString(path.Contains("\\") ? "\\" : "/") + 1);
    return result;
}

GubTyxCacheDataSession::GubTyxCacheDataSession(GubTyxSession& session)
    : m_session(session)
{
}

GubTyxCacheDataSession::~GubTyxCacheDataSession() = default;

GubTyxCacheDataSession::Lookup GubTyxCacheDataSession::RetrieveInCache(QORIDocId* id,
                                                                       QORIDocDescriptor** descriptor) const
{
    QORUnicodeString url;
    if (!descriptor || FAILED(m_session.GetServices()->GetURLIdentifier(id, url)))
        return Lookup::Failed;

    if (const auto found = m_descriptors.find(url); found != m_descriptors.end()) {
        *descriptor = QORRef(found->second).Detach();
        return Lookup::Found;
    }
    return m_missing.contains(url) ? Lookup::KnownMissing : Lookup::Unknown;
}

HRESULT GubTyxCacheDataSession::RegisterInCache(QORIDocId* id, Lookup outcome, QORIDocDescriptor* descriptor)
{
    QORUnicodeString url;
    QOR_RETURN_IF_FAILED(m_session.GetServices()->GetURLIdentifier(id, url));

    if (outcome == Lookup::Found && descriptor)
        return m_descriptors.try_emplace(url, descriptor).second ? S_OK : S_FALSE;
    if (outcome != Lookup::KnownMissing)
        return E_FAIL;
    m_missing.insert(url);
    return S_OK;
}

template <class Document>
HRESULT GubTyxCacheDataSession::Remove(Document* document)
{
    QORUnicodeString url;
    QOR_RETURN_IF_FAILED(m_session.GetServices()->GetURLIdentifier(document, url));
    m_descriptors.erase(url);
    m_missing.erase(url);
    return S_OK;
}

HRESULT GubTyxCacheDataSession::RemoveDocument(QORDocument* document)
{
    return Remove(document);
}

HRESULT GubTyxCacheDataSession::RemoveDocId(QORIDocId* id)
{
    return Remove(id);
}

HRESULT GubTyxCacheDataSession::ClearData()
{
    m_missing.clear();
    m_descriptors.clear();
    return S_OK;
}

QORTyxTransaction::QORTyxTransaction() = default;
QORTyxTransaction::~QORTyxTransaction() = default;

HRESULT QORTyxTransaction::AddDocument(QORDocument& document)
{
    const Entry entry{&document, QORMakeRef<QORTyxDocumentTransaction>()};
    return m_entries.try_emplace(&document, entry).second ? S_OK : E_FAIL;
}

QORTyxDocumentTransaction* QORTyxTransaction::FindDocumentTransaction(const QORDocument& document) const
{
    const auto found = m_entries.find(&document);
    return found == m_entries.end() ? nullptr : found->second.record.Get();
}

HRESULT GubTyxTransactionMgr::CreateZeroTransaction()
{
    m_zeroTransaction = std::make_unique<QORTyxTransaction>();
    return S_OK;
}

HRESULT GubTyxTransactionMgr::CloseZeroTransaction()
{
    m_zeroTransaction.reset();
    return S_OK;
}

HRESULT GubTyxTransactionMgr::AddDocumentToTransactionByIdentifier(int id, QORDocument* document)
{
    if (id != kZeroTransaction || !document || !m_zeroTransaction)
        return E_FAIL;
    return m_zeroTransaction->AddDocument(*document);
}

HRESULT
GubTyxTransactionMgr::FindDocumentTransactionByIdentifierAndForDocument(int id, QORDocument* document,
                                                                        QORTyxDocumentTransaction*& record) const
{
    if (id != kZeroTransaction || !document || record || !m_zeroTransaction)
        return E_FAIL;
    record = m_zeroTransaction->FindDocumentTransaction(*document);
    return record ? S_OK : E_FAIL;
}

HRESULT GubTyxTransactionMgr::FindTransactionByIdentifier(int id, QORTyxTransaction*& transaction) const
{
    if (id != kZeroTransaction || transaction)
        return E_FAIL;
    transaction = m_zeroTransaction.get();
    return S_OK;
}

GubTyxSession* GubTyxSession::GetSession(const char* /*name*/)
{
    if (!theSession)
        theSession = new GubTyxSession;
    return theSession;
}

void GubTyxSession::close_Session(const char* /*name*/)
{
    delete std::exchange(theSession, nullptr);
}

GubTyxSession& GubTyxSession::operator=(const GubTyxSession& other)
{
    m_switches = other.m_switches;
    m_bindSequenceBeforeLinkCreation = other.m_bindSequenceBeforeLinkCreation;
    return *this;
}

unsigned char GubTyxSession::isFeatureActive(const char* name)
{
    const auto feature = std::ranges::find(kSwitchedFeatures, varnholt::ViewOf(name));
    if (feature == kSwitchedFeatures.end())
        return std::ranges::count(kPermanentFeatures, varnholt::ViewOf(name)) != 0;

    std::optional<bool>& active = m_switches[feature - kSwitchedFeatures.begin()];
    if (!active)
        active = QORGetEnv(name) != nullptr;
    return *active;
}
