#include "varnholt/document/services/QORDocumentServices.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/clipboard/transfer/Clipboard.h"
#include "varnholt/clipboard/transfer/ClipboardDocuments.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORIDocDescriptor.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/notifications/DocumentNotifications.h"
#include "varnholt/document/object/DocumentTraces.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORIDocAlias.h"
#include "varnholt/document/object/QORIPersistent.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/document/services/PathFailures.h"
#include "varnholt/document/services/QORTyxDocServices.h"
#include "varnholt/document/session/QORDocumentsInSession.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/QORSessionEventsExt.h"
#include "varnholt/document/session/QORTyxNameFolder.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/exchange/downgrade/QORTyxComponentDownwardServices.h"
#include "varnholt/lifecycle/transactions/QORLifeCycleTransaction.h"
#include "varnholt/naming/link_table/PendingRenameMarks.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/QORXHContext.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/PosixFile.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/managers/StorageReports.h"
#include "varnholt/storage/open_save/QORTyxDocumentPersistService.h"
#include "varnholt/storage/open_save/QORTyxPrivateLoadPersistServices.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"
#include "varnholt/storage/open_save/QORTyxPrivateSavePersistServices.h"
#include "varnholt/storage/properties/QORIProperty.h"
#include "varnholt/undo/services/QORTyxUndoRedoLifeCycleManager.h"

#include <algorithm>
#include <new>
#include <optional>

#include <sys/stat.h>

namespace {

/// Reading a file is no modification: no document becomes dirty while one of these lives.
class UpdateStampsOff {
public:
    UpdateStampsOff()
    {
        const HRESULT stampsOff = QORTyxDocUpdateStampServices::GloballyDeactivateUpdateStampStorage();
        QOR_ASSERT(SUCCEEDED(stampsOff));
    }
    ~UpdateStampsOff()
    {
        const HRESULT stampsOn = QORTyxDocUpdateStampServices::GloballyActivateUpdateStampStorage();
        QOR_ASSERT(SUCCEEDED(stampsOn));
    }
    UpdateStampsOff(const UpdateStampsOff&) = delete;
    UpdateStampsOff& operator=(const UpdateStampsOff&) = delete;
};

using varnholt::IsCatalog;

void Initialize(QORDocument& document, QORInit& init)
{
    using varnholt::SendDocumentEvent;
    using Events = QORSessionEventsExt;

    // Always S_OK here: it fails only where earlier switches left the count wrong, and a new document has had none.
    static_cast<void>(QORTyxDocUpdateStampServices::DeactivateUpdateStampStorage(&document));
    const varnholt::ScopeExit stampsOn([&] {
        // S_FALSE while an outer switch keeps them off.
        static_cast<void>(QORTyxDocUpdateStampServices::ActivateUpdateStampStorage(&document));
    });

    SendDocumentEvent<QORBeforeDocInitNotification>(Events::EvtBeforeDocInitNotification(), &document);
    varnholt::TraceSession("Document is going to be initialized", &document);
    init.Init(true);
    SendDocumentEvent<QORInitializeDocumentNotification>(Events::EvtInitializeDocumentNotification(), &document);
    SendDocumentEvent<QORAfterDocInitNotification>(Events::EvtAfterDocInitNotification(), &document);
    varnholt::TraceSession("Document has been Initialized", &document);
}

QORIDocDescriptor_var DescriptorOf(QORIDocId* id)
{
    QORIDocEnvironment_var environment;
    QORIDocDescriptor_var descriptor;
    if (id)
        static_cast<void>(id->GetDocEnvironment(environment.Out()));  // checked below
    if (!environment || FAILED(environment->RecoverDocDescriptor(id, descriptor.Out())))
        return nullptr;
    return descriptor;
}

[[nodiscard]] HRESULT LoadInOpenBracket(QORIDocDescriptor& descriptor, QORDocument*& document, bool readOnly)
{
    static_cast<void>(QORStartOpen());  // always S_OK
    HRESULT result = E_FAIL;
    try {
        const UpdateStampsOff stampsOff;
        result = descriptor.LoadDoc(&document);
    } catch (...) {
        // The bracket is closed here rather than from a destructor: its end needs memory, and what the load threw
        // stays the answer when there is none left.
        try {
            static_cast<void>(QOREndOpen());  // always S_OK
        } catch (const std::bad_alloc&) {
        }
        throw;
    }

    if (document && readOnly)
        document->SetReadOnly(true);
    try {
        const varnholt::DocumentLock keptFromListeners(document);
        static_cast<void>(QOREndOpen());  // always S_OK
    } catch (const std::bad_alloc&) {
        // Memory ran out as the listeners heard of the open: the document goes back as one that could not be read.
        if (document)
            QORTyxPrivateLoadPersistServices::TakeBackOpened(document);
        return E_OUTOFMEMORY;
    }
    return result;
}

/// What a failed save gives back to its document. Its former identity is made before the save, so that a document
/// that kept its name and environment, as one saved in place does, is given back nothing, and nothing is made for it.
struct FormerIdentity {
    QORUnicodeString storageName;
    QORUnicodeString identifier;
    QORUnicodeString type;
    QORIDocEnvironment_var environment;
    QORIDocId_var id;  ///< null where its environment gives none for the identifier

    [[nodiscard]] HRESULT Read(QORDocument& document)
    {
        QORIDocId_var current;
        QOR_RETURN_IF_FAILED(document.GetDocId(current.Out()));
        if (!current)
            return E_FAIL;
        storageName = document.StorageName();
        QOR_RETURN_IF_FAILED(current->GetIdentifier(identifier));
        QOR_RETURN_IF_FAILED(current->GetType(type));
        QOR_RETURN_IF_FAILED(current->GetDocEnvironment(environment.Out()));
        if (IsCatalog(type))
            identifier = storageName;  // the identifier of a catalog has lost its folder
        // One that its environment does not give keeps the name alone.
        static_cast<void>(environment->RecoverDocId(identifier, type, id.Out()));
        return S_OK;
    }

    /// Whether the document has the name and the environment that it had.
    bool IsKept(QORDocument& document) const
    {
        QORIDocEnvironment_var current;
        static_cast<void>(document.GetDocEnvironment(current.Out()));  // none differs from any
        return document.StorageName() == identifier && QORComCmp(current.Get(), environment.Get());
    }

    /// A rename can run out of memory: it is called on the way out of a failed save, never from a destructor, and
    /// what it throws is the save's answer.
    void Restore(QORDocument& document) const
    {
        if (IsKept(document))
            return;
        document.storageName(identifier.ConvertToChar());
        // Whose answer says what happened: one that its environment does not rename keeps the name above.
        if (id)
            static_cast<void>(document.SetDocId(id.Get()));
    }

    [[nodiscard]] HRESULT Rename(QORDocument& document, QORIDocEnvironment* within, const QORUnicodeString& name) const
    {
        QORIDocId_var id;
        if (!within)
            return E_FAIL;
        QOR_RETURN_IF_FAILED(within->RecoverDocId(name, type, id.Out()));
        return id ? document.SetDocId(id.Get()) : E_FAIL;
    }
};

/// A relative path names a file of the working directory of the moment it is given: no later call may follow a change
/// of that directory and write a second file elsewhere.
QORUnicodeString Anchored(const QORUnicodeString& path)
{
    return QORIsAbsolutePath(path) == S_OK || path.Contains(varnholt::kEmbeddedMark) ? path
                                                                                     : varnholt::RealPathOrSame(path);
}

/// Two documents with one file would each overwrite what the other saved. A document that was never saved holds no
/// file, though its name may lead to one that another took meanwhile; each document of that name is asked, since the
/// first may be this one.
bool IsHeldByAnother(const QORDocument& document, const QORUnicodeString& path)
{
    const QORDocumentsInSession* documents = ListDocuments2();
    const auto holds = [&](const QORDocument* other) {
        return other != &document && other->IsSaved() && other->IsNamed(path);
    };
    if (!documents || std::ranges::none_of(documents->WithFileNameOf(path), holds))
        return false;
    varnholt::RecordSaveLoadError(varnholt::kHeldByAnotherDocument, {path});
    return true;
}

[[nodiscard]] HRESULT StreamToFile(QORDocument& document, const QORUnicodeString& path)
{
    QORHovUrl url;
    std::unique_ptr<QORHovURLConnection> connection;
    HRESULT result = QORHovUrlUtils::FromNativeFilePathToUrl(path, url);
    if (SUCCEEDED(result))
        result = QORHovUrlAndStreamManager::OpenConnection(url, connection);
    if (!QOR_CHECK(SUCCEEDED(result)))
        return result;
    return QORTyxDocumentPersistService().StreamDocumentToUrlConnection(&document, connection.get());
}

}  // namespace

HRESULT QORDocumentServices::New(const QORUnicodeString& type, QORDocument*& document)
{
    if (type.IsEmpty())
        return E_FAIL;
    if (!QORSession::GetPtrSession())
        QORSession::Create_Session("test session");

    QORUnicodeString name;
    QORUnicodeString realType;
    static_cast<void>(QORTyxBuildNewDocumentName(type, name, &realType));  // always S_OK

    static_cast<void>(QORTyxUndoRedoLifeCycleManager::StartDocumentContext(TYX_NEWCONTEXTDOC));  // always S_OK
    QORDocument& created = *QORDocument::CreateDocument(realType.ConvertToChar(), name);
    document = &created;
    bool initialized = false;
    const varnholt::ScopeExit endContext([&] {
        // A document that the engine refused has no context to end.
        static_cast<void>(QORTyxUndoRedoLifeCycleManager::EndDocumentContext(created, initialized, TYX_NEWCONTEXTDOC));
    });

    if (const HRESULT marked = QORTyxPrivateComponentDnwdServices::MarkForRunningDowngrade(created); FAILED(marked)) {
        varnholt::TraceSession("Failed to mark Document for QORBack", &created);
        return marked;
    }

    const QORInit_var init = &created;
    if (!init) {
        std::exchange(document, nullptr)->remove();
        return E_NOINTERFACE;
    }

    QORXHContext frame;
    initialized = frame.Run([&] { Initialize(created, *init); });
    if (initialized)
        return S_OK;
    static_cast<void>(Remove(created));  // on the way out: the failed initialisation is the answer
    QORTyxErrorContext().LogTyxError("ERR_TYX_1013", "QORDVSaveLoadError", QORErrorType::Critical,
                                     {.message = {frame.GetError()->GetNLSMessage()}});
    return E_FAIL;
}

HRESULT QORTyxVolatileDocumentServices::New(const QORUnicodeString& type, QORDocument*& document)
{
    document = nullptr;
    if (type != "fea" && type != "QORkwd")
        return E_INVALIDARG;
    QOR_RETURN_IF_FAILED(QORDocumentServices::New(type, document));
    document->LockSave();
    return S_OK;
}

HRESULT QORDocumentServices::OpenPath(const QORUnicodeString& givenPath, QORDocument*& document,
                                      const QORUnicodeString& type, bool readOnly)
{
    if (givenPath.IsEmpty())
        return E_INVALIDARG;
    const QORUnicodeString path = Anchored(givenPath);
    document = GetDocumentFromStorageName(path);
    if (document)
        return CompleteLoadedDocument(document);

    const UpdateStampsOff stampsOff;
    QORUnicodeString foundType = GetFileExtensionName(path);
    if (!IsCatalog(foundType))
        QOR_RETURN_IF_FAILED(QORTyxPrivateLoadPersistServices::RetrieveDocumentType(path, type, foundType));
    if (IsCatalog(foundType))
        return QORTyxPrivateLoadPersistServices::Open(nullptr, path, document, {}, readOnly);

    QORIDocId_var id;
    const HRESULT result = QORTyxGetFileDocEnvironment()->RecoverDocId(path, foundType, id.Out());
    if (!QOR_CHECK_TEXT(SUCCEEDED(result) && id, "SUCCEEDED(RC) && pDocId != NULL"))
        return FAILED(result) ? result : E_FAIL;
    return Open(id.Get(), document, readOnly);
}

HRESULT QORDocumentServices::Open(const QORUnicodeString& path, QORDocument*& document, const QORUnicodeString& type,
                                  bool readOnly)
{
    return varnholt::WatchedPathCall(
        varnholt::PathUse::Open, [&] { return path; }, [&] { return OpenPath(path, document, type, readOnly); });
}

HRESULT QORDocumentServices::Open(const QORUnicodeString& path, QORDocument*& document, bool readOnly)
{
    return Open(path, document, QORUnicodeString(), readOnly);
}

HRESULT QORDocumentServices::Open(QORIDocId* id, QORDocument*& document, bool readOnly)
{
    document = nullptr;
    const QORIDocDescriptor_var descriptor = DescriptorOf(id);
    if (!descriptor)
        return E_FAIL;
    if (SUCCEEDED(descriptor->GetDocument(&document)) && document)
        return CompleteLoadedDocument(document);
    return LoadInOpenBracket(*descriptor, document, readOnly);
}

HRESULT QORDocumentServices::CompleteLoadedDocument(QORDocument*& document)
{
    QOR_ASSERT_TEXT(document, "oOpenedDoc");
    if (QORStorageManager::GetLoadMode() == QORLoadMode::Partial || QORIsDocumentGloballyLoaded(document) == S_OK
        || QORWTyxContainer().BindToRootContainer(document).IsLoaded() == E_ACCESSDENIED
        || QORTyxPrivatePersistServices::IsGubDocument(document) != S_OK)
        return S_FALSE;

    const HRESULT result = QORTyxPrivatePersistServices::SwitchToGloballyLoaded(document);
    if (SUCCEEDED(result))
        return S_FALSE;
    document = nullptr;
    return result;
}

HRESULT QORDocumentServices::OpenDocument(const QORUnicodeString& path, QORDocument*& document, bool readOnly)
{
    if (IsCatalog(GetFileExtensionName(path)))
        return E_FAIL;
    const HRESULT result = Open(path, document, readOnly);
    if (FAILED(result) || !document || !IsCatalog(document->GetType()))
        return result;
    document = nullptr;
    return E_FAIL;
}

namespace {

QORUnicodeString FormatOf(QORDocument& document, const QORUnicodeString& type)
{
    return type.IsEmpty() ? document.GetType() : type;
}

/// A path without an extension takes that of the format.
QORUnicodeString TargetOf(const QORUnicodeString& path, const QORUnicodeString& format)
{
    return GetFileExtensionName(path).IsEmpty() ? path + '.' + format : path;
}

/// A new document's name is not the user's choice: its first save replaces no file that it did not write. A folder of
/// that name, which no write replaces, is left for the write to report.
[[nodiscard]] HRESULT CheckFirstSave(QORDocument& document)
{
    const QORUnicodeString target = Anchored(TargetOf(document.StorageName(), document.GetType()));
    if (IsHeldByAnother(document, target))
        return E_FAIL;
    struct stat status;
    if (::lstat(target.ToStdString().c_str(), &status) != 0 || S_ISDIR(status.st_mode))
        return S_OK;
    varnholt::RecordSaveLoadError(varnholt::kNewDocumentWouldReplace, {target});
    return E_FAIL;
}

[[nodiscard]] HRESULT SaveInPlace(QORDocument& document, bool saveAll)
{
    if (document.GetLockSaveState())
        return E_FAIL;
    if (!document.IsSaved())
        QOR_RETURN_IF_FAILED(CheckFirstSave(document));
    if (document.IsSaved()) {
        const QORIPersistent_var persistent = &document;
        if (!persistent)
            return E_FAIL;
        if (!persistent->Dirty() && !saveAll)
            return S_FALSE;
        if (!persistent->Dirty()) {
            // The documents that it points at may have changed all the same; a new one among them takes a name in
            // its folder, which its file must then hold.
            varnholt::FolderSyncs folderSyncs;
            QOR_RETURN_IF_FAILED(
                QORTyxPrivateSavePersistServices::SavePointedDocuments(&document, document.StorageName()));
            const HRESULT result = persistent->Dirty() ? QORDocumentServices::SaveAs(document, document.StorageName(),
                                                                                     document.GetType(), false)
                                                       : S_FALSE;
            QOR_RETURN_IF_FAILED(result);
            QOR_RETURN_IF_FAILED(folderSyncs.Finish());
            return result;
        }
    }
    return QORDocumentServices::SaveAs(document, document.StorageName(), document.GetType(), saveAll);
}

/// The steps of a save that the document's former identity is given back after, when one fails.
[[nodiscard]] HRESULT WriteUnderName(QORDocument& document, const FormerIdentity& former,
                                     const QORUnicodeString& target, bool saveAll, varnholt::FolderSyncs& folderSyncs)
{
    // The document takes its new name before the documents that it points at are written, so that those of them that
    // point back name it as it will be found; a link of theirs that found it nowhere, and would find it by the name of
    // its file, seeks it first, so as to follow it there.
    if (saveAll)
        QORTyxPrivateSavePersistServices::SeekPointedDocuments(document);
    if (!former.type.IsEmpty())
        QOR_RETURN_IF_FAILED(former.Rename(document, QORTyxGetFileDocEnvironment(), target));
    if (saveAll)
        QOR_RETURN_IF_FAILED(QORTyxPrivateSavePersistServices::SavePointedDocuments(&document, target, true));
    QOR_RETURN_IF_FAILED(StreamToFile(document, target));
    return folderSyncs.Finish();
}

[[nodiscard]] HRESULT SaveToPath(QORDocument& document, const QORUnicodeString& givenPath, const QORUnicodeString& type,
                                 bool saveAll)
{
    const QORUnicodeString path = Anchored(givenPath);
    const QORUnicodeString format = FormatOf(document, type);
    const QORUnicodeString target = TargetOf(path, format);
    QOR_RETURN_IF_FAILED(QORTyxPrivateSavePersistServices::IsSavingAllowed(&document, path.IsEmpty() ? path : target));
    if (!path.IsEmpty() && IsHeldByAnother(document, target))
        return E_FAIL;

    if (format != document.GetType())
        return QORTyxPrivateSavePersistServices::ExportDocumentToNewFormat(&document, target, format);
    // The documents pointed at and this one sync each of their folders once, after the last rename into it.
    varnholt::FolderSyncs folderSyncs;
    // A document read in part needs its file to write the rest.
    QOR_RETURN_IF_FAILED(QORTyxDocServices::PlugUrlAndILockBytesOnDocument(document));

    FormerIdentity former;
    QOR_RETURN_IF_FAILED(former.Read(document));
    varnholt::PendingRenameMarks pointingMarks(document);  // a failed save takes its new name back
    HRESULT result = E_FAIL;
    try {
        result = WriteUnderName(document, former, target, saveAll, folderSyncs);
    } catch (...) {
        former.Restore(document);
        throw;
    }
    if (FAILED(result)) {
        former.Restore(document);
        return result;
    }
    pointingMarks.Keep();
    return QORTyxPrivateSavePersistServices::ValidateDocSaveStatus(&document, former.storageName);
}

/// Whether a document whose removal was refused would go but for the locks that the history keeps, on it and on the
/// documents that point at it: then an undo or a redo lets it go.
bool OnlyTheHistoryKeeps(QORDocument& document)
{
    if (QORLifeCycleTransaction::Find())
        return false;  // the running one decides when it commits
    const varnholt::ScopedLifeCycleTransaction asked(QORLifeCycleOperation::REMOVE);
    asked->SetIgnoreHistoryLocks();
    bool clipboardFlushRequired = false;
    return document.IsRemovable(clipboardFlushRequired) == S_OK;
}

}  // namespace

HRESULT QORDocumentServices::Save(QORDocument& document, bool saveAll)
{
    return varnholt::WatchedPathCall(
        varnholt::PathUse::Save, [&] { return document.StorageName(); },
        [&] { return SaveInPlace(document, saveAll); });
}

HRESULT QORDocumentServices::SaveAs(QORDocument& document, const QORUnicodeString& path, const QORUnicodeString& type,
                                    bool saveAll)
{
    return varnholt::WatchedPathCall(
        varnholt::PathUse::Save, [&] { return path.IsEmpty() ? path : TargetOf(path, FormatOf(document, type)); },
        [&] { return SaveToPath(document, path, type, saveAll); });
}

HRESULT QORDocumentServices::Remove(QORDocument& document, bool clipboardCheck)
{
    // A source that goes along with the document takes the clipboard documents with it: the clipboard must not offer
    // their objects any longer.
    std::vector<QORRef<QORDocument>> sources;
    if (clipboardCheck && QORTyxIsSourceDocument(&document)) {
        QOROpenClipboard();
        QORCloseClipboard();
    } else if (clipboardCheck) {
        for (QORQuvIter<QORDocument*> clipboards = QORTyxGetAllClipboards();
             QORDocument* const* clipboard = clipboards.Next();)
            sources.emplace_back(QORTyxGetSourceDocument(*clipboard));
    }
    if (const LifeCycleObject_var life = &document) {
        // After an undo or a redo a removal is no command's change: what the commands did to the document is taken
        // out of every command, so the locks that the history keeps for a link that a command replaced or undid do
        // not keep a document that the user removes. While a command records, its removal would leave the commands
        // unplayable, and those locks keep the document, as they do against the removals that the library makes.
        std::optional<varnholt::ScopedLifeCycleTransaction> transaction;
        if (!QORLifeCycleTransaction::Find() && QORTyxUndoRedoLifeCycleManager::RemovalIsNoCommandsChange()) {
            transaction.emplace(QORLifeCycleOperation::REMOVE);
            (*transaction)->SetIgnoreHistoryLocks();
        }
        life->remove(0);
        if (transaction)
            // What the commit could not remove is answered below: a document that stays is refused.
            static_cast<void>((*transaction)->Commit());
    }
    if (std::ranges::any_of(sources, [](const QORRef<QORDocument>& source) { return source && source->IsNull(); })) {
        QOROpenClipboard();
        QORCloseClipboard();
    }
    if (document.IsNull())
        return S_OK;
    QORTyxErrorContext().LogTyxError("ERR_TYX_DocumentStays", varnholt::kSaveLoadCatalog, QORErrorType::Error,
                                     {.message = {document.StorageName()}});
    // A lock that the history keeps is none that the user took: say what keeps the document, and until when, when
    // those locks alone keep it. After an undo or a redo they keep nothing, and another lock keeps it.
    if (document.LocksForTheHistory() > 0 && OnlyTheHistoryKeeps(document))
        QORTyxErrorContext().LogTyxError("ERR_TYX_DocumentKeptForUndo", varnholt::kSaveLoadCatalog, QORErrorType::Error,
                                         {.message = {document.StorageName()}});
    return E_FAIL;
}

HRESULT QORDocumentServices::GetDocumentInSession(const QORUnicodeString& storageName, QORDocument*& document)
{
    document = GetDocumentFromStorageName(storageName);
    return document ? S_OK : E_FAIL;
}

HRESULT QORDocumentServices::GetDocumentInSession(const QORUnicodeString& storageName, const QORUuid& uuid,
                                                  QORDocument*& document)
{
    const QORDocumentsInSession* documents = ListDocuments2();
    document = documents ? documents->Locate(storageName, uuid) : nullptr;
    return document ? S_OK : E_FAIL;
}

HRESULT QORDocumentServices::GetDocumentInSession(QORIDocId* id, QORDocument*& document)
{
    document = nullptr;
    const QORIDocDescriptor_var descriptor = DescriptorOf(id);
    return descriptor ? descriptor->GetDocument(&document) : E_FAIL;
}

HRESULT QORDocumentServices::GetDocumentLastSaveVersion(QORIDocId* id, QORUnicodeString& version)
{
    if (!id)
        return E_FAIL;
    QORIProperty_var summary;
    QOR_RETURN_IF_FAILED(QORGetDocumentPropertySet(id, tyx_cst().QORSummaryInformation, summary.Out()));

    const CORBAAny value = summary->get_property_value("LastSaveVersion");
    const auto* text = value.Get<QORUnicodeString>();
    if (!text || text->IsEmpty())
        return E_FAIL;
    const int hotFix = text->SearchSubString("<HotFix>");
    version = hotFix > 0 ? text->SubString(0, hotFix) : *text;
    return S_OK;
}

HRESULT QORDocumentServices::IsKnownAsAPersistentType(const QORUnicodeString& type)
{
    const QORMetaClass* known = QueryMetaObject(type.View());
    return known && known->IsAKindOf(QORDocument::MetaObject()) ? S_OK : E_FAIL;
}

HRESULT QORDocumentServices::IsKnownAsAnAliasType(const QORUnicodeString& type)
{
    if (QORSession::GetPtrSession()) {
        static const std::vector<std::string> aliases = QORMetaClass::ListOfSupportedClass(QORIDocAlias::ClassName());
        if (std::ranges::find(aliases, type.ToStdString()) != aliases.end())
            return S_OK;
    }
    return IsKnownAsAPersistentType(type);
}
