#include "varnholt/document/files/QORFileDocEnv.h"

#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/files/QORFileDocDescriptor.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORDocLocatorManager.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/platform/errors/QORMsgCatalog.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/Paths.h"

#include <utility>

QOR_LATE_TYPE("QORDocLocator", "QORObject");
QOR_DEFINE_EXTENSION(QORFileDocEnv, "File", QORExtensionKind::Data);
QOR_ANSWERS(QORFileDocEnv, QORIDocEnvironment);
QOR_ANSWERS(QORFileDocEnv, LifeCycleObject);

HRESULT QORFileDocEnv::GetName(QORUnicodeString& name)
{
    name = QORGetNLSResourceFromKey("DocEnv.Name", "File");
    return S_OK;
}

bool QORFileDocEnv::HasMyName(QORIDocEnvironment& environment)
{
    return std::string_view(varnholt::LateTypeOf(environment)) == varnholt::LateTypeOf(*this);
}

HRESULT QORFileDocEnv::GetDocDisplayName(QORIDocId* docId, QORUnicodeString& name)
{
    if (!docId)
        return E_FAIL;

    QORDocument* document = nullptr;
    // A document not in the session is null, which the next lines take as none.
    static_cast<void>(QORDocumentServices::GetDocumentInSession(docId, document));
    if (document && document->displayName() != document->StorageName()
        && SUCCEEDED(QORGetPrintablePath(document->displayName(), name)))
        return S_OK;

    QORRef<QORIDocEnvironment> environment;
    const HRESULT result = docId->GetDocEnvironment(&environment.Out());
    if (FAILED(result) || !environment || !HasMyName(*environment))
        return result;
    QOR_RETURN_IF_FAILED(docId->GetIdentifier(name));
    return QORGetPrintablePath(name, name);
}

HRESULT QORFileDocEnv::GetDocLocators(QORListValQORBaseUnknown_var& locators)
{
    if (!m_locators) {
        // Kept only once whole: a list that memory ran out for would leave the environment without its locators.
        QORListValQORBaseUnknown_var made;
        const std::string prefix = std::string(varnholt::LateTypeOf(*this)) + '_';
        for (const std::string& name : QORMetaClass::ListOfSupportedClass(QORIDocLocator::ClassName()))
            if (name.starts_with(prefix))
                made.Append(QORMakeRef<QORObject>(name, "QORDocLocator"));
        m_locators = std::move(made);
    }
    locators = *m_locators;
    return S_OK;
}

HRESULT QORFileDocEnv::RecoverDocId(const QORUnicodeString& path, const QORUnicodeString& type, QORIDocId** docId)
{
    if (!docId)
        return E_FAIL;
    *docId = varnholt::IsCatalog(type) ? new QORTyxCatalogDocId(this, varnholt::FileNameOf(path), type, path)
                                       : new QORDocId(this, path, type);
    return S_OK;
}

HRESULT QORFileDocEnv::RecoverDocDescriptor(QORIDocId* docId, QORIDocDescriptor** descriptor)
{
    if (!descriptor)
        return E_FAIL;
    const QORRef<QORIDocEnvironment> environment = docId ? varnholt::EnvironmentOf(*docId) : nullptr;
    *descriptor = environment && HasMyName(*environment) ? new QORFileDocDescriptor(docId) : nullptr;
    return *descriptor ? S_OK : E_FAIL;
}

HRESULT QORFileDocEnv::RegisterDoc(QORDocument*, QORIDocId*)
{
    return E_FAIL;
}

void QORFileDocEnv::remove(int)
{
    m_locators.emplace();
}

HRESULT QORGetDocDescriptorFromStorageName(const QORUnicodeString& path, const QORUnicodeString& type,
                                           QORIDocDescriptor** descriptor)
{
    QORIDocEnvironment* environment = QORTyxGetFileDocEnvironment();
    if (!environment)
        return E_FAIL;
    QORRef<QORIDocId> docId;
    QOR_RETURN_IF_FAILED(environment->RecoverDocId(path, type, &docId.Out()));
    return environment->RecoverDocDescriptor(docId.Get(), descriptor);
}

QORUnicodeString QORGetNLSResourceFromKey(const char* key, const char* defaultText)
{
    return QORMsgCatalog::BuildMessage("QORFileEnv", key, {}, defaultText);
}

HRESULT QORTyxServicesForNORBI::ForceActivationOfFileLocators()
{
    QORIDocEnvironment* environment = QORTyxGetFileDocEnvironment();
    if (!environment)
        return E_FAIL;
    QORDocLocatorManager* manager = QORDocLocatorManager::GetDocLocatorManager();
    if (manager->m_locators && manager->m_locators->HasEnvironment(*environment))
        return S_FALSE;
    return manager->AddLocatorsForEnv(environment) > 0 ? S_OK : E_FAIL;
}
