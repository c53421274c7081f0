#include "varnholt/naming/locating/DocumentSearch.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/files/QORTyxPrivateDocPathServices.h"
#include "varnholt/document/files/SearchOrder.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORDocLocatorManager.h"
#include "varnholt/document/identity/QORIDocDescriptor.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/services/QORTYXPrivateServices.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORNameServices.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/storage/managers/DocumentFileNames.h"

namespace {

SeekParameters SeekModeOf(QORIBindParameters& parameters)
{
    const int foldersOnly = parameters.Get(QORParameterKind::SearchOrderOnly);
    const int position = parameters.Get(QORParameterKind::SearchOrderPosition);
    if (parameters.IsLoadProhibited())
        return SeekParameters::PathThenFolders;
    if (foldersOnly == 1)
        return SeekParameters::FoldersOnly;
    if (position == 1)
        return SeekParameters::PathOnly;
    return position < foldersOnly ? SeekParameters::FoldersThenPath : SeekParameters::PathThenFolders;
}

bool TakeIfExists(const QORUnicodeString& path, QORUnicodeString& found)
{
    const bool exists = LinkExistUnicodeName(path);
    if (exists)
        found = path;
    return exists;
}

bool TakeFromFolders(const QORUnicodeString& path, QORUnicodeString& found)
{
    bool exists = false;
    StorageToSearchOrder(path, found, exists);
    return exists;
}

/// Empty for a hint that names no document in the current form.
QORRef<QORIDocId> DocIdOfHint(_SHAREDSEQUENCE_octet hint)
{
    _SHAREDSEQUENCE_octet tag, sequence, additionalInfos, ts;
    if (!QORSplitHint_B(hint, tag, sequence, additionalInfos, ts) || tag.empty() || sequence.empty())
        return nullptr;
    if (!QORIsDocId(tag)) {
        QORTyxLinkError::QORTyxBrokenContratMustFix(
            QORTyxLinkError::Usage, " Illegal use of SeekDocument : you should use this api with a update sequence ",
            "type_B == TYXOCTETKEY(DocId)");
        return nullptr;
    }
    QORRef<QORIDocId> docId;
    // A sequence that cannot be read gives no identifier.
    static_cast<void>(QORLinkPrivateServices::CreateDocIdFromSequence(&docId.Out(), sequence));
    return docId;
}

bool IsUnloadable(const QORUnicodeString& type)
{
    return type == theQORTyxKey._Unloadable || type == theQORTyxKey._LinkNotChecked
           || (!type.IsEmpty() && FAILED(QORDocumentServices::IsKnownAsAPersistentType(type)));
}

bool MayOpenDocuments()
{
    return QORDocument::GetNumDocUnderRemove() == 0;
}

[[nodiscard]] HRESULT SeekByHint(QORDocument*& document, _SHAREDSEQUENCE_octet hint, bool load)
{
    document = nullptr;
    const QORRef<QORIDocId> docId = DocIdOfHint(hint);
    if (!docId)
        return HR_LINKSOLVE_InvalidLink;

    const QORUnicodeString type = varnholt::TypeOf(*docId);
    if (QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::InternalSeekDocumentOptim) && !varnholt::IsCatalog(type))
        // A document not in the session is null, which the next lines take as none.
        static_cast<void>(QORDocumentServices::GetDocumentInSession(varnholt::IdentifierOf(*docId), document));
    else
        // A document not in the session is null, which the next lines take as none.
        static_cast<void>(QORDocumentServices::GetDocumentInSession(docId.Get(), document));
    if (document)
        return S_FALSE;

    if (IsUnloadable(type))
        return HR_LINKSOLVE_UnloadableDocument;
    if (!load || !MayOpenDocuments())
        return HR_LINKSOLVE_NoDocumentFound;
    const HRESULT result = QORDocumentServices::Open(docId.Get(), document);
    return document ? result : HR_LINKSOLVE_ComponentDoesNotExist;
}

/// The identifier of that name in the environment of a document, or without one in that of files.
QORRef<QORIDocId> MakeDocId(QORDocument* document, const QORUnicodeString& storageName, const QORUnicodeString& type)
{
    QORRef<QORIDocEnvironment> environment = QORTyxGetFileDocEnvironment();
    if (document)
        static_cast<void>(document->GetDocEnvironment(&environment.Out()));  // checked below
    QORRef<QORIDocId> docId;
    if (environment)
        // A failure gives no identifier, which the callers take as none.
        static_cast<void>(environment->RecoverDocId(storageName, type, &docId.Out()));
    return docId;
}

_SEQUENCE_octet LinkableNameOf(const QORRef<QORIDocId>& docId)
{
    _SEQUENCE_octet name;
    return SUCCEEDED(GetDocumentLinkableName(docId.Get(), name)) ? name : _SEQUENCE_octet();
}

}  // namespace

bool FindDocumentPath(const QORUnicodeString& path, QORUnicodeString& found, QORIBindParameters* parameters)
{
    const QORUnicodeString extension = GetFileExtensionName(path);
    if (varnholt::IsCatalog(extension))
        return TakeIfExists(QORTyxPrivateDocPathServices::GetFileNameInRTV(path, extension, true), found);

    switch (SeekModeOf(parameters ? *parameters : *QORBindParameters::Default())) {
    case SeekParameters::PathThenFolders:
        return TakeIfExists(path, found) || TakeFromFolders(path, found);
    case SeekParameters::FoldersThenPath:
        return TakeFromFolders(path, found) || TakeIfExists(path, found);
    case SeekParameters::PathOnly:
        return !varnholt::DirectoryOf(path).IsEmpty() && TakeIfExists(path, found);
    case SeekParameters::FoldersOnly:
        return TakeFromFolders(path, found);
    }
    return false;
}

HRESULT SeekDocument(QORDocument*& document, _SHAREDSEQUENCE_octet hint, QORIBindParameters* parameters)
{
    QOR_ASSERT_TEXT(parameters, "params");
    return SeekByHint(document, hint, !parameters->IsLoadProhibited());
}

HRESULT SeekDocument(QORDocument*& document, _SHAREDSEQUENCE_octet hint, SeekParameters, bool load)
{
    const HRESULT result = SeekByHint(document, hint, load);
    return FAILED(result) ? E_FAIL : result;
}

QORDocument* SeekDocument(_SHAREDSEQUENCE_octet hint, SeekParameters, bool load)
{
    QORDocument* document = nullptr;
    return SUCCEEDED(SeekByHint(document, hint, load)) ? document : nullptr;
}

HRESULT QORFindDocDescriptor(_SHAREDSEQUENCE_octet name, QORIDocDescriptor** descriptor, QORIDocId* pointing)
{
    QORRef<QORIDocId> pointed;
    // No identifier: the locators find nothing for it.
    static_cast<void>(QORLinkPrivateServices::CreateDocIdFromNameB(&pointed.Out(), name));
    return QORDocLocatorManager::GetDocLocatorManager()->Retrieve(pointed.Get(), descriptor, pointing);
}

HRESULT QORFindDocDescriptor(_SHAREDSEQUENCE_octet name, QORIDocDescriptor** descriptor, QORDocument* pointing)
{
    const QORRef<QORIDocId> docId = pointing ? MakeDocId(pointing, pointing->StorageName(), pointing->IsA()) : nullptr;
    return QORFindDocDescriptor(name, descriptor, docId.Get());
}

HRESULT QORFindDocId(_SHAREDSEQUENCE_octet name, QORIDocId** docId, QORDocument* pointing)
{
    *docId = nullptr;
    QORRef<QORIDocDescriptor> descriptor;
    static_cast<void>(QORFindDocDescriptor(name, &descriptor.Out(), pointing));  // no descriptor is answered below
    return descriptor ? descriptor->GetDocId(docId) : E_FAIL;
}

HRESULT QORFindDocId(_SHAREDSEQUENCE_octet name, QORUnicodeString& environment, QORUnicodeString& identifier,
                     QORDocument* pointing)
{
    if (name.empty())
        return E_FAIL;

    QORRef<QORIDocId> docId;
    static_cast<void>(QORFindDocId(name, &docId.Out(), pointing));  // no identifier: the hint is read below
    if (const QORRef<QORIDocEnvironment> found = docId ? varnholt::EnvironmentOf(*docId) : nullptr) {
        environment = varnholt::LateTypeOf(*found);
        identifier = varnholt::IdentifierOf(*docId);
        return S_OK;
    }

    _SHAREDSEQUENCE_octet uuid, relativeName, locatorKey, hint;
    QORUnicodeString type;
    // What the hint holds, if anything, with S_FALSE either way.
    if (QORSplitName_B(name, uuid, relativeName, locatorKey, hint))
        static_cast<void>(QORGetPtdDocInfosFromHint(environment, type, identifier, hint));
    return S_FALSE;
}

QORILinkableObject_var QORBindInDocument(_SHAREDSEQUENCE_octet name, QORIDocId* docId, QORIBindParameters* parameters)
{
    _SEQUENCE_octet newName;
    QORBaseUnknown_var object;
    // An object not bound is null.
    if (!name.empty() && docId && SUCCEEDED(QORReplaceDocInfo(newName, name, docId)))
        static_cast<void>(QORLinkPrivateServices::BindFromLinkName(newName, parameters, &object.Out(),
                                                                   QORILinkableObject::ClassName()));
    return object;
}

QORILinkableObject_var QORBindInDocument(const QORILinkableObject_var& object, QORIDocId* docId,
                                         QORIBindParameters* parameters)
{
    if (!object || !docId)
        return nullptr;
    const _SEQUENCE_octet name = object->GetName_B(QORNameKind::Complete);
    return QORBindInDocument(_SHAREDSEQUENCE_octet(name), docId, parameters);
}

HRESULT FindThroughStorageName(QORDocument*& document, const QORUnicodeString& type,
                               const QORUnicodeString& storageName, bool load)
{
    document = nullptr;
    if (storageName.IsEmpty())
        return E_FAIL;

    const bool open = load && MayOpenDocuments() && !storageName.Contains(varnholt::kEmbeddedMark);
    const HRESULT result = open ? QORDocumentServices::Open(storageName, document, type)
                                : QORDocumentServices::GetDocumentInSession(storageName, document);
    if (FAILED(result))
        document = nullptr;
    return open || FAILED(result) ? result : S_FALSE;
}

QORDocument* FindThroughStorageName(const QORUnicodeString& type, const QORUnicodeString& storageName, bool load)
{
    QORDocument* document = nullptr;
    static_cast<void>(FindThroughStorageName(document, type, storageName, load));  // no document found is null
    return document;
}

HRESULT GetDocumentLinkableName(QORIDocId* docId, _SEQUENCE_octet& name)
{
    return QORLinkPrivateServices::GetDocumentLinkableName(docId, name, theQORTyxKey._OSeq,
                                                           theQORTyxKey._GenericLocateSeq, {}, {});
}

_SEQUENCE_octet GetDocumentLinkableName(QORDocument* document)
{
    QORRef<QORIDocId> docId;
    if (document)
        // No identifier gives an empty name.
        static_cast<void>(QORTYXPrivateServices::GetDocIdFromDoc(*document, docId.Out()));
    return LinkableNameOf(docId);
}

_SEQUENCE_octet GetDocumentLinkableName(const QORUnicodeString& storageName, const QORUnicodeString& type)
{
    QORDocument* document = nullptr;
    // A document not in the session leaves the name to make the identifier.
    static_cast<void>(QORDocumentServices::GetDocumentInSession(storageName, document));
    return LinkableNameOf(MakeDocId(document, storageName, type));
}
