#include "varnholt/document/services/QORTYXPrivateServices.h"

#include "varnholt/document/containers/QORIPersistStorage.h"
#include "varnholt/document/containers/QORISpecObject.h"
#include "varnholt/document/files/DocumentLookup.h"
#include "varnholt/document/files/QORTyxPrivateDocPathServices.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/errors/Assertions.h"

namespace {

int endOpenProtection = 0;

HRESULT GetNameInEnvironment(QORDocument& document, QORUnicodeString& name)
{
    QORIDocId_var id;
    QOR_RETURN_IF_FAILED(document.GetDocId(id.Out()));
    QORIDocEnvironment_var environment;
    const HRESULT result = id ? id->GetDocEnvironment(environment.Out()) : E_FAIL;
    return environment ? environment->GetDocDisplayName(id.Get(), name) : result;
}

}  // namespace

HRESULT QORTYXPrivateServices::GetDocIdFromDoc(QORDocument& document, QORIDocId*& id)
{
    id = nullptr;
    QORIDocEnvironment_var environment;
    if (FAILED(document.GetDocEnvironment(environment.Out())))
        return E_FAIL;

    QORUnicodeString type = document.GetType();
    if (type == "Plurnmodel" && environment->GetImpl()->IsAKindOf("File"))
        type = "model";  // the type of the files that such documents are stored in
    return SUCCEEDED(environment->RecoverDocId(document.StorageName(), type, &id)) && id ? S_OK : E_FAIL;
}

HRESULT QORTYXPrivateServices::GetDocName(QORDocument& document, QORUnicodeString& name)
{
    name.Clear();
    const HRESULT result = GetNameInEnvironment(document, name);
    if (FAILED(result) || name.IsEmpty())
        name = document.displayName();
    return result;
}

HRESULT QORTYXPrivateServices::GetPointingDocs(QORDocument& document, QORListPtrQORDocument& pointing)
{
    QORQuvSet<QORDocument*> distinct;
    distinct.InsertAll(pointing);
    if (const QORListPtrQORDocument* found = document.IsPointedBy())
        distinct.InsertAll(*found);
    pointing = distinct.ToVector();
    return S_OK;
}

HRESULT QORTYXPrivateServices::GetPointingEntity(QORDocument& document, QORListValQORBaseUnknown_var& entities,
                                                 bool all)
{
    const QORIContainer_var root = document.GetRootContainer(QORIContainer::ClassName());
    if (!root)
        return E_FAIL;

    const std::unique_ptr<QORListValQORBaseUnknown_var> containers(GetListContainers(root));
    for (const QORBaseUnknown_var& listed : *containers) {
        // The root and the compound container have nothing of their own to load.
        if (const QORIPersistStorage_var persistent = listed; !all && persistent && persistent->IsLoaded() != S_OK)
            continue;
        const QORIContainer_var container = listed;
        QOR_ASSERT_TEXT(container, "NULL_var != MyCont");
        entities.AppendAll(container->ListMembers(QORISpecObject::ClassName()));
    }
    return S_OK;
}

void QORTYXPrivateServices::SetEndOpenProtection(int protection)
{
    endOpenProtection = protection;
}

int QORTYXPrivateServices::GetEndOpenProtection()
{
    return endOpenProtection;
}

QORUnicodeString QORTYXPrivateServices::FindInRTV(const QORUnicodeString& path, const QORUnicodeString& type, bool flag)
{
    return QORTyxPrivateDocPathServices::GetFileNameInRTV(path, type, flag);
}
