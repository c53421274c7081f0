#include "varnholt/storage/open_save/QORTyxPrivateLoadPersistServices.h"

#include "varnholt/base/diagnostics/QORTyxMonitor.h"
#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORIPersistent.h"
#include "varnholt/document/object/QORIUnload.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/exchange/downgrade/QORTyxComponentDownwardServices.h"
#include "varnholt/exchange/foreign/QORTyxNonZYREXStreamDescriptorServices.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/managers/StorageReports.h"
#include "varnholt/storage/open_save/QORITyxStreamDescriptorPersistent.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"
#include "varnholt/storage/open_save/QORTyxStreamDescriptorOpenMediator.h"
#include "varnholt/undo/services/QORTyxUndoRedoLifeCycleManager.h"

#include <new>
#include <utility>

using namespace varnholt;

namespace {

using Loader = QORTyxPrivateLoadPersistServices;

constexpr SaveLoadMessage kReaderFailed{3, "ERR_TYX_1003"};
constexpr SaveLoadMessage kInitialisationFailed{4, "ERR_TYX_1010"};
constexpr SaveLoadMessage kUnknownType{1, "ERR_1155"};

template <class... Pieces>
void Trace(HRESULT result, const Pieces&... pieces)
{
    TraceStorage("LoadPersistService", FAILED(result) ? trace::kError : trace::kInfo, trace::kLibraryTag, pieces...);
}

bool IsRefusedType(const QORUnicodeString& type)
{
    return type == theQORTyxKey._Unloadable || type == theQORTyxKey._LinkNotChecked;
}

/// The session, made when there is none, without the failures of earlier transfers.
QORSession& PrepareSession()
{
    QORSession* session = QORSession::GetPtrSession();
    if (!session)
        session = QORSession::Create_Session("test session");
    QOR_ASSERT_TEXT(session, "pSession");
    ResetTransferState();
    return *session;
}

/// A storage name for the length of one open from memory, unlike those of the opens around it.
class InMemoryName {
public:
    InMemoryName()
        : m_name(kInMemoryMark + QORUnicodeString::FromNumber(++s_running))
    {
    }
    ~InMemoryName() { --s_running; }
    InMemoryName(const InMemoryName&) = delete;
    InMemoryName& operator=(const InMemoryName&) = delete;

    const QORUnicodeString& Get() const { return m_name; }

private:
    static inline int s_running = 0;
    QORUnicodeString m_name;
};

/// Unloads a locked document that could not be opened. It becomes null when that worked, and else stays locked.
void TakeBack(QORDocument*& document)
{
    const QORRef<QORDocument> failed = document;
    // The life cycle spares a document that a manager still works on.
    QORStorageManager::Detach_Document(document);
    failed->ReleaseForLock(false);
    if (const QORIUnload_var unload = failed)
        static_cast<void>(unload->Unload());  // clean-up on the way out

    if (failed->IsNull())
        document = nullptr;
    else
        failed->AddRefForLock();
    if (QORSession* session = QORSession::GetPtrSession())
        session->SetDataTransferAborted(false);
}

/// What stands around the reading of one document: the undo engine's context, the session's open bracket, the lock.
class Opening {
public:
    /// The manager, if any, is let go of inside the context and outside the bracket.
    explicit Opening(QORSession& session, StorageManagerLease* manager = nullptr)
        : m_session(session)
        , m_manager(manager)
    {
        const HRESULT result = QORTyxUndoRedoLifeCycleManager::StartDocumentContext(TYX_OPENCONTEXTDOC);
        QOR_ASSERT(SUCCEEDED(result));
        m_bracketStarted = SUCCEEDED(QORStartOpen());
    }

    Opening(const Opening&) = delete;
    Opening& operator=(const Opening&) = delete;

    ~Opening()
    {
        if (m_ended)
            return;
        try {
            static_cast<void>(End(E_FAIL));  // the way out of a failure, which is the answer
        } catch (const std::bad_alloc&) {
        }
    }

    /// Ends it, giving `result` back: memory that runs out as the listeners hear of the end of the open, when this
    /// bracket is the outermost, or as the undo engine takes the document in takes the document back, and the open
    /// fails.
    [[nodiscard]] HRESULT End(HRESULT result)
    {
        m_ended = true;
        bool announced = true;
        if (m_bracketStarted) {
            try {
                static_cast<void>(QOREndOpen());  // always S_OK
            } catch (const std::bad_alloc&) {
                announced = false;
            }
        }
        if (m_manager)
            m_manager->End();
        if (!m_document)
            return announced ? result : E_OUTOFMEMORY;
        m_document->ReleaseForLock(false);
        try {
            const HRESULT ended = QORTyxUndoRedoLifeCycleManager::EndDocumentContext(*m_document, m_valid && announced,
                                                                                     TYX_OPENCONTEXTDOC);
            QOR_ASSERT(SUCCEEDED(ended));
            if (announced)
                return result;
        } catch (const std::bad_alloc&) {
        }
        m_document->AddRefForLock();
        TakeBack(m_document);
        if (m_document)
            std::exchange(m_document, nullptr)->ReleaseForLock(false);
        return E_OUTOFMEMORY;
    }

    /// Null before there is one, and after a failed one was unloaded.
    QORDocument* Document() const { return m_document; }

    void Take(QORDocument& document)
    {
        m_document = &document;
        document.AddRefForLock();
    }

    /// Takes the document that the manager makes for its file.
    [[nodiscard]] HRESULT TakeFromFile()
    {
        const QORListPtrQORDocument documents = (*m_manager)->ProvideDocToLoad();
        if (documents.IsEmpty()) {
            ResetTransferState();
            return E_FAIL;
        }
        Take(*documents[1]);
        return S_OK;
    }

    [[nodiscard]] HRESULT AttachAndRead(QORIDocId* id, QORILockBytes2* lockBytes, const QORUnicodeString* path)
    {
        return TakenBackWhenMemoryRunsOut([&] {
            QOR_RETURN_IF_FAILED(QORTyxStreamDescriptorOpenMediator::AttachOpenedDocument(id, m_document));
            return ReadSteps(id, lockBytes, path, false);
        });
    }

    /// Only the open from a path tells the trace which of the two steps failed.
    enum class FailedStep { Untraced, Traced };

    [[nodiscard]] HRESULT Read(QORIDocId* id, QORILockBytes2* lockBytes, const QORUnicodeString* path,
                               FailedStep failedStep)
    {
        return TakenBackWhenMemoryRunsOut(
            [&] { return ReadSteps(id, lockBytes, path, failedStep == FailedStep::Traced); });
    }

private:
    /// A document that memory ran out for goes back like one that could not be read.
    template <class Steps>
    [[nodiscard]] HRESULT TakenBackWhenMemoryRunsOut(const Steps& steps)
    {
        try {
            return steps();
        } catch (const std::bad_alloc&) {
            if (m_document)
                TakeBack(m_document);
            return E_OUTOFMEMORY;
        }
    }

    [[nodiscard]] HRESULT ReadSteps(QORIDocId* id, QORILockBytes2* lockBytes, const QORUnicodeString* path, bool traced)
    {
        if (const HRESULT result = Loader::UnstreamDocument(m_document, id, lockBytes, m_session, path);
            FAILED(result)) {
            if (traced)
                Trace(result, "UnstreamDocument FAILED ", result);
            return result;
        }
        if (const HRESULT result = Loader::InitializeDocument(m_document); FAILED(result)) {
            if (traced)
                Trace(result, "InitializeDocument FAILED ", result);
            return result;
        }
        m_valid = true;
        return S_OK;
    }

    QORSession& m_session;
    StorageManagerLease* m_manager;
    QORDocument* m_document = nullptr;
    bool m_bracketStarted = false;
    bool m_valid = false;
    bool m_ended = false;
};

void KeepOrMakeReadOnly(QORDocument& document, bool readOnly)
{
    document.SetReadOnly(readOnly || document.DocReadOnly());
}

[[nodiscard]] HRESULT CompleteDocumentInSession(QORDocument*& document)
{
    if (QORStorageManager::GetLoadMode() == QORLoadMode::Partial
        || QORTyxPrivatePersistServices::IsGubDocument(document) != S_OK
        || SUCCEEDED(QORTyxPrivatePersistServices::SwitchToGloballyLoaded(document)))
        return S_FALSE;
    document = nullptr;
    return E_FAIL;
}

[[nodiscard]] HRESULT RunReader(QORDocument& document, QORILockBytes2* lockBytes, const QORUnicodeString* path)
{
    const bool fromLockBytes = lockBytes && !path;
    const QORITyxStreamDescriptorPersistent_var streamReader = &document;
    const QORIPersistent_var fileReader = &document;
    QOR_ASSERT_TEXT(!fromLockBytes || streamReader, "!!SDperDoc");
    QOR_ASSERT_TEXT(fromLockBytes || fileReader, "!!perDoc");
    QOR_ASSERT_TEXT(fromLockBytes || path, "Path");

    const QORUnicodeString lateType = document.GetType();
    try {
        QORTyxMonitor::Add(QORTyxMonitor::DocumentLoaded, 1);
        if (fromLockBytes)
            return streamReader->Unstream(lockBytes);
        fileReader->Load(path->ConvertToChar(), true);
        return S_OK;
    } catch (const QORError& error) {
        RecordSaveLoadError(kReaderFailed, {lateType, error.GetMsgId(), error.GetNLSMessage()});
        return E_FAIL;
    }
}

/// A document that was made for an older level is an ordinary one again at the level that it came from.
[[nodiscard]] HRESULT ClearObsoleteDowngradeMark(QORDocument& document)
{
    using Downward = QORTyxComponentDownwardServices;
    QORUnicodeString targetText;
    QORUnicodeString originText;
    if (!Downward::IsDocumentMarkedAsZilToZilDowngraded(document, targetText, originText))
        return S_OK;

    QORLevelInfo target;
    QORLevelInfo origin;
    if (FAILED(Downward::GetVersionReleaseFromString(targetText, target.version, target.release))
        || FAILED(Downward::GetVersionReleaseFromString(originText, origin.version, origin.release))) {
        Trace(E_FAIL, "Error during parse of downgrad Zil-Zil flags : originLevel ", originText,
              " # downgradLevel : ", targetText);
        return E_FAIL;
    }
    constexpr int kNewerGeneration = 6;
    if (target.version != kNewerGeneration || origin.version != kNewerGeneration)
        return S_OK;
    QORLevelInfo running;
    if (QORGetZYREXLevelInfo(running) != QORLibSuccess)
        return E_FAIL;
    return origin.release <= running.release
               ? QORTyxPrivateComponentDnwdServices::ClearZilToZilDowngradedFlag(&document)
               : S_OK;
}

[[nodiscard]] HRESULT UpdateDowngradeMarks(QORDocument& document)
{
    QOR_RETURN_IF_FAILED(ClearObsoleteDowngradeMark(document));
    QORTyxDowngradeMode mode = QORTyxDowngradeMode::Unchanged;
    QORUnicodeString release;
    if (!QORTyxDownwardContext::isZilToGubDownwardRunning(mode, release))
        return S_OK;
    return QORTyxPrivateComponentDnwdServices::MarkDocAsZilToGubDowngraded(
        &document, DowngradedUsing::CheckList::CatalogCheck, mode, release);
}

void RunInit(QORDocument& document)
{
    try {
        if (const QORInit_var init = &document)
            init->Init(true);
    } catch (const QORError&) {
        AbortTransfer();
    }
}

bool IsKnownDocumentType(const QORUnicodeString& type)
{
    const QORMetaClass* meta = fct_FindMetaObject(type);
    if (meta && meta->IsAKindOf(QORDocument::MetaObject()))
        return true;
    QORTyxNonZYREXSDExtensionDefinition definition;
    return QORTyxNonZYREXStreamDescriptorServices::CheckExtensionIsAvailableForNonZYREXStreamDescriptor(type,
                                                                                                        definition)
           == S_OK;
}

/// Leaves `result` as it is when the file belongs to a document in session that no longer has its bytes.
void ReadTypeFromHeader(const QORUnicodeString& path, QORRef<QORILockBytes> lockBytes, QORUnicodeString& type,
                        HRESULT& result)
{
    if (!lockBytes && !QORStorageManager::GetStorageManager(path)) {
        if (const QORDocument* open = GetDocumentFromStorageName(path);
            open && FAILED(open->GetILockBytes(&lockBytes.Out())))
            return;
    }
    if (const StorageManagerLease manager(path, lockBytes.Get()); manager) {
        result = manager->OpenTransaction(QORStgTransaction::Load);
        if (SUCCEEDED(result))
            result = manager->GetTypeUnderlyingDoc(type);
    }
}

QORUnicodeString TypeFromExtension(const QORUnicodeString& extension)
{
    if (extension.EqualsIgnoringCase(theQORTyxKey._Model) || extension.EqualsIgnoringCase(theQORTyxKey._Vmz))
        return extension.Lowered();
    return IsKnownDocumentType(extension) ? extension : QORUnicodeString();
}

}  // namespace

HRESULT QORTyxPrivateLoadPersistServices::Open(QORIDocId* id, const QORUnicodeString& path, QORDocument*& document,
                                               const QORUnicodeString& type, bool readOnly)
{
    document = nullptr;
    if (path.IsEmpty() || IsRefusedType(type))
        return E_FAIL;
    QORSession& session = PrepareSession();
    if (SUCCEEDED(QORDocumentServices::GetDocumentInSession(path, document))) {
        KeepOrMakeReadOnly(*document, readOnly);
        return CompleteDocumentInSession(document);
    }

    StorageManagerLease manager(path);
    if (QORUnicodeString idType; id && SUCCEEDED(id->GetType(idType)))
        manager->SetDocumentType(idType);
    if (manager.IsNew())
        QOR_RETURN_IF_FAILED(manager->OpenTransaction(QORStgTransaction::Load));

    // A document in session of this file's identity but from a file of that name in another folder is not this
    // file's: the user asked for what this file holds, which may differ, and saving it would write over the other.
    Opening opening(session, &manager);
    QOR_RETURN_IF_FAILED(opening.TakeFromFile());
    HRESULT result = opening.Read(id, nullptr, &path, Opening::FailedStep::Traced);
    if (SUCCEEDED(result))
        KeepOrMakeReadOnly(*opening.Document(), readOnly);
    result = opening.End(result);
    document = SUCCEEDED(result) ? opening.Document() : nullptr;
    return result;
}

HRESULT QORTyxPrivateLoadPersistServices::OpenHov(QORIDocId* id, const QORUnicodeString& path, QORDocument*& document,
                                                  const QORUnicodeString& type)
{
    document = nullptr;
    if (path.IsEmpty() || IsRefusedType(type))
        return E_FAIL;
    QORSession& session = PrepareSession();
    StorageManagerLease manager(path);
    manager->SetDocumentType(type);

    Opening opening(session, &manager);
    QOR_RETURN_IF_FAILED(opening.TakeFromFile());
    const HRESULT result = opening.End(opening.AttachAndRead(id, nullptr, &path));
    document = opening.Document();
    return result;
}

HRESULT QORTyxPrivateLoadPersistServices::OpenFromILockBytes2(QORILockBytes2* lockBytes,
                                                              const QORComponentId& componentId, QORIDocId& id,
                                                              QORDocument*& document)
{
    QOR_ASSERT_TEXT(lockBytes, "iLB2 != NULL");
    document = nullptr;
    const InMemoryName name;
    StorageManagerLease manager(name.Get(), lockBytes);
    if (!manager.IsNew())
        return E_FAIL;  // somebody's manager of that name would read other bytes
    manager->PlugComponentId(componentId);
    manager->PlugDocId(id);
    if (const HRESULT result = manager->OpenTransaction(QORStgTransaction::Load); FAILED(result)) {
        QORTyxErrorContext(componentId, lockBytes, &id).LogIOError(result);
        return E_FAIL;
    }

    const HRESULT result = OpenHov(&id, name.Get(), document, TypeOf(id));
    manager.End();
    if (FAILED(result) && document)
        TakeBackOpened(document);
    return result;
}

void QORTyxPrivateLoadPersistServices::TakeBackOpened(QORDocument*& document)
{
    document->AddRefForLock();
    TakeBack(document);
    if (document)
        std::exchange(document, nullptr)->ReleaseForLock(false);
}

HRESULT QORTyxPrivateLoadPersistServices::OpenNonZYREXDocument(QORIDocId& id, QORDocument*& document)
{
    document = nullptr;
    const QORUnicodeString type = TypeOf(id);
    if (type.IsEmpty() || IsRefusedType(type))
        return E_FAIL;
    const HRESULT foreign = QORTyxPrivatePersistServices::IsNonZYREXDocument(&id);
    QOR_ASSERT(foreign == S_OK);

    QORUnicodeString lateType;
    // An extension that no declaration names is its own type.
    static_cast<void>(QORTyxNonZYREXStreamDescriptorPrivateServices::GetGenericExtension(type, lateType));
    const InMemoryName name;
    Opening opening(PrepareSession());
    opening.Take(*QORDocument::CreateDocument(lateType.ConvertToChar(), name.Get()));
    const HRESULT result = opening.End(opening.AttachAndRead(&id, nullptr, &name.Get()));
    document = opening.Document();
    return result;
}

HRESULT QORTyxPrivateLoadPersistServices::UnstreamDocumentFromILB2(QORILockBytes2* lockBytes, QORIDocId* id,
                                                                   QORDocument*& document)
{
    document = nullptr;
    QOR_ASSERT_TEXT(lockBytes && id, "iLB2 && iDocId");
    const QORUnicodeString type = TypeOf(*id);
    if (type.IsEmpty() || IsRefusedType(type))
        return E_FAIL;

    Opening opening(PrepareSession());
    opening.Take(*QORDocument::CreateDocument(type.ConvertToChar(), {}, id));
    const HRESULT result = opening.End(opening.AttachAndRead(id, lockBytes, nullptr));
    document = opening.Document();
    return result;
}

HRESULT QORTyxPrivateLoadPersistServices::UnstreamDocument(QORDocument*& document, QORIDocId* id,
                                                           QORILockBytes2* lockBytes, QORSession& session,
                                                           const QORUnicodeString* path)
{
    Trace(S_OK, "Entering UnstreamDocument ...");
    QOR_ASSERT_TEXT(document, "ioDoc");
    // A document that cannot take the identifier reads under the name it was made with.
    static_cast<void>(document->SetDocId(id));
    ClearSaveLoadError();

    const HRESULT reading = RunReader(*document, lockBytes, path);
    document->SetSaveFlag(true);
    const HRESULT result = FAILED(reading) || GetSaveLoadError() || session.IsDataTransferAborted() ? E_FAIL : S_OK;
    if (FAILED(result)) {
        TakeBack(document);
        ClearSaveLoadError();  // it was reported when it was recorded
    }
    Trace(result, "... Exiting UnstreamDocument with RC ", result);
    return result;
}

HRESULT QORTyxPrivateLoadPersistServices::InitializeDocument(QORDocument*& document)
{
    const QORSession* session = QORSession::GetPtrSession();
    QOR_ASSERT(session);
    QOR_CHECK(!session->IsDataTransferAborted());
    QOR_ASSERT_TEXT(document, "ioDoc");

    if (SUCCEEDED(UpdateDowngradeMarks(*document))) {
        RunInit(*document);
        if (!session->IsDataTransferAborted())
            return S_OK;
        RecordSaveLoadError(kInitialisationFailed, {});
    }
    TakeBack(document);
    return E_FAIL;
}

HRESULT QORTyxPrivateLoadPersistServices::RetrieveDocumentType(const QORUnicodeString& path,
                                                               const QORUnicodeString& explicitType,
                                                               QORUnicodeString& type, QORILockBytes* lockBytes)
{
    QORUnicodeString found;
    HRESULT result = S_OK;
    if (explicitType.IsEmpty()) {
        const QORUnicodeString extension = GetFileExtensionName(path);
        result = QORIsStorageFile(path);
        const bool isNative = (result == S_OK && extension != theQORTyxKey._Vmz)
                              || QORTyxPrivatePersistServices::IsFeatureDocumentType(extension) == S_OK;
        if (isNative || extension.IsEmpty())
            ReadTypeFromHeader(path, lockBytes, found, result);
        if (!isNative && found.IsEmpty()) {
            if (extension.IsEmpty()) {
                type.Clear();
                return E_FAIL;
            }
            found = TypeFromExtension(extension);
        }
    } else if (IsKnownDocumentType(explicitType)) {
        found = explicitType;
    }

    type = std::move(found);
    if (SUCCEEDED(result) && !type.IsEmpty())
        return result;
    RecordSaveLoadError(kUnknownType, {path, ""});
    return FAILED(result) ? result : E_FAIL;
}
