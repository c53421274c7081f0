#include "varnholt/document/identity/QORDocId.h"

#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/identity/LeakTracking.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/session/GubTyxSession.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Registration.h"

QOR_ANSWERS(QORDocId, QORIDocId);
QOR_ANSWERS(QORDocIdPointingDoc, QORIDocId);
QOR_DEFINE_CLASS(QORTyxCatalogDocId);

namespace {

constinit QORQuvMlkTracker tracker("QORDocId");

}  // namespace

QORDocId::QORDocId(QORIDocEnvironment* environment, const QORUnicodeString& identifier, const QORUnicodeString& type)
    : m_environment(environment)
    , m_identifier(identifier)
    , m_type(type.IsEmpty() ? GetFileExtensionName(identifier) : type)
{
    QOR_ASSERT_TEXT(m_environment, "_Environment");
    tracker.ReportConstruction(this);
}

QORDocId::QORDocId(const QORDocId& other) = default;
QORDocId& QORDocId::operator=(const QORDocId& other) = default;

QORDocId::~QORDocId()
{
    tracker.ReportDestruction(this);
}

std::uint32_t QORDocId::AddRef()
{
    return varnholt::TrackedAddRef(tracker, *this);
}

std::uint32_t QORDocId::Release()
{
    return varnholt::TrackedRelease(tracker, *this);
}

HRESULT QORDocId::GetDocEnvironment(QORIDocEnvironment** environment)
{
    if (!environment)
        return E_FAIL;
    *environment = QORDocEnvManager::HandOut(m_environment.Get()).Detach();
    return S_OK;
}

HRESULT QORDocId::GetIdentifier(QORUnicodeString& identifier)
{
    identifier = m_identifier;
    return S_OK;
}

HRESULT QORDocId::GetType(QORUnicodeString& type)
{
    type = m_type;
    return S_OK;
}

HRESULT QORDocId::SetIdentifier(const QORUnicodeString& identifier)
{
    if (GubTyxSession* session = GubTyxSession::GetSession(); session->isFeatureActive("TYX_RESOLUTION_LINK_CACHING"))
        // An identifier without an address is not in the cache.
        static_cast<void>(session->GetCacheDataSession()->RemoveDocId(this));
    m_identifier = identifier;
    return S_OK;
}

HRESULT QORDocId::GetHandle(QORComponentId&)
{
    return E_FAIL;
}

HRESULT QORDocId::SetHandle(const QORComponentId&)
{
    return E_FAIL;
}

QORTyxCatalogDocId::QORTyxCatalogDocId(QORIDocEnvironment* environment, const QORUnicodeString& fileName,
                                       const QORUnicodeString& type, const QORUnicodeString& fullPath)
    : QORDocId(environment, fileName, type)
    , m_fullPath(fullPath)
{
}

QORDocIdPointingDoc::QORDocIdPointingDoc(const QORUnicodeString& name, QORIDocId* docId)
    : m_name(name)
    , m_docId(docId)
{
    QOR_ASSERT_TEXT(docId, "ipiDocId");  // the caller's contract
}

HRESULT QORDocIdPointingDoc::GetDocEnvironment(QORIDocEnvironment** environment)
{
    return m_docId->GetDocEnvironment(environment);
}

HRESULT QORDocIdPointingDoc::GetIdentifier(QORUnicodeString& identifier)
{
    return m_docId->GetIdentifier(identifier);
}

HRESULT QORDocIdPointingDoc::GetType(QORUnicodeString& type)
{
    return m_docId->GetType(type);
}

QORBaseUnknown* QORDocIdPointingDoc::GetDocIdImpl()
{
    return m_docId->GetImpl();
}
