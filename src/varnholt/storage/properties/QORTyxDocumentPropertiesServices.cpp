#include "varnholt/storage/properties/QORTyxDocumentPropertiesServices.h"

#include "varnholt/document/files/DocumentLookup.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/properties/QORPropertySet.h"

HRESULT QORTyxDocumentPropertiesServices::RetrievesPropertiesFromCatalogFile(const QORUnicodeString& path,
                                                                             QORListValQORUnicodeString& names,
                                                                             QORListValQORBaseUnknown_var& sets)
{
    sets.RemoveAll();
    if (const QORUnicodeString extension = GetFileExtensionName(path);
        extension != "fea" && !varnholt::IsCatalog(extension))
        return E_INVALIDARG;

    QORStoragePtr root;
    QORStoragePtr documentStorage;
    QOR_RETURN_IF_FAILED(QORStorage::OpenRootStg(path, STGM_READ, root));
    QOR_RETURN_IF_FAILED(root->OpenStorage(varnholt::kDocumentStorageName, STGM_READ, documentStorage));

    QORPropertySet stored;
    QOR_RETURN_IF_FAILED(stored.load(documentStorage.get(), QORPropertySet::LoadMode::Whole));
    return stored.list_properties(names, sets);
}

HRESULT QORTyxDocumentPropertiesServices::RetrievesPropertiesFromFile(const QORUnicodeString& path,
                                                                      QORListValQORUnicodeString& names,
                                                                      QORListValQORBaseUnknown_var& sets,
                                                                      bool checkFile)
{
    if (checkFile && QORIsStorageFile(path) != S_OK)
        return E_INVALIDARG;

    QORDocument* open = nullptr;
    static_cast<void>(QORDocumentServices::GetDocumentInSession(path, open));  // checked below
    if (QORUuid uuid = QORUuid::Null(); !open && checkFile && SUCCEEDED(QORGetIdentifierFromPath(path, uuid)))
        static_cast<void>(QORDocumentServices::GetDocumentInSession(path, uuid, open));  // checked below
    return open ? E_INVALIDARG : RetrievesPropertiesFromCatalogFile(path, names, sets);
}
