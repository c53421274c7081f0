// The registry of managers, the type of a file, and what loads and saves share.

#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/exchange/downgrade/QORTyxComponentDownwardServices.h"
#include "varnholt/platform/object/NeverFreed.h"

#include "varnholt/base/reporting/QORReporter.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/document/containers/QORIUuid.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/storage/QORStream.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/managers/QORIDocumentProvider.h"
#include "varnholt/storage/managers/QORStorageData.h"
#include "varnholt/storage/managers/QORTyxStorageManager.h"
#include "varnholt/storage/managers/StorageReports.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

using namespace varnholt;

QORLoadMode QORStorageManager::_LoadMode = QORLoadMode::Partial;

namespace {

constexpr SaveLoadMessage kDamagedFile{1, "ERR_TYX_0054", QORErrorType::Warning};

/// A list will do: it holds only the operations that are running, one inside the other.
std::vector<QORStorageManager*>& Registry()
{
    // Never destroyed: a session may end while statics are torn down.
    static auto* const registry = varnholt::NeverFreed<std::vector<QORStorageManager*>>();
    return *registry;
}

template <class Predicate>
QORStorageManager* FindManager(Predicate matches)
{
    const auto found = std::ranges::find_if(Registry(), matches);
    return found == Registry().end() ? nullptr : *found;
}

const QORUuid* UuidOf(const QORIContainer_var& container)
{
    const QORIUuid_var identity = container;
    return identity ? identity->GetUuid() : nullptr;
}

constexpr SaveLoadMessage kReplacedFile{59, "ERR_TYX_0059"};

std::optional<FileStamp> StampOf(const QORUnicodeString& path)
{
    return FileStampAt(path.ToStdString());
}

/// The storage property of a document that was read or saved, which knows the version of its file.
QORStorageProperty* FilePropertyOf(QORDocument* document)
{
    QORDocumentPrivateData* data = document && !document->IsNull() ? document->GetPrivateData() : nullptr;
    return data ? data->GetStorageProperty(false) : nullptr;
}

using ContainerStorageNames = std::unordered_map<QORUuid, QORUnicodeString>;

struct KnownNames {
    FileStamp stamp;
    std::shared_ptr<const ContainerStorageNames> names;
};

/// The names of the container storages of the files read in this session, by path. The containers of a document are
/// loaded one at a time, each by a manager of its own, and none of them has to read the file's tree of storages again.
std::unordered_map<QORUnicodeString, KnownNames>& KnownContainerStorageNames()
{
    static auto* const known = varnholt::NeverFreed<std::unordered_map<QORUnicodeString, KnownNames>>();
    return *known;
}

/// Past this many files, a file read again costs one more reading of its tree, and the memory stays bounded.
constexpr std::size_t kMostFilesWithKnownNames = 256;

void RememberContainerStorageNames(const QORUnicodeString& file, KnownNames names)
{
    auto& known = KnownContainerStorageNames();
    if (known.size() >= kMostFilesWithKnownNames && !known.contains(file))
        known.erase(known.begin());
    known.insert_or_assign(file, std::move(names));
}

std::shared_ptr<const ContainerStorageNames> NamesOfContainerStorages(const QORStorageData& documentStorage)
{
    auto names = std::make_shared<ContainerStorageNames>();
    for (const QORRef<QORStorageData>& node : documentStorage.GetSubStorages()) {
        if (node->GetStoragePath().IsEmpty())
            continue;
        // Of several storages for one container the one named after it wins, else the last.
        const QORUuid stored = node->GetStoragePropertyImpl()->GetObjectUuid();
        if (QORUnicodeString& name = (*names)[stored]; name.IsEmpty() || name != BuildNameFromUuid(stored))
            name = node->GetName();
    }
    return names;
}

/// The type comes from a file. A document of such a type would be given the interfaces of another class.
bool NamesSomethingElseThanADocument(const QORUnicodeString& type)
{
    const QORMetaClass* meta = fct_FindMetaObject(type);
    return meta && !meta->IsAKindOf(QORDocument::MetaObject()) && !meta->IsAKindOf("QORRaster");
}

bool IsDowngradingPartsToShapes()
{
    DowngradeRunning::Action mode = DowngradeRunning::Action::None;
    static_cast<void>(QORTyxComponentDownwardServices::GetSessionDownwardMode(mode));  // no mode reads as none
    return mode == DowngradeRunning::Action::ToShape;
}

}  // namespace

QORStorageManager::QORStorageManager(QORUnicodeString path, QORTyxStorageManager* rootManager)
    : m_path(std::move(path))
    , m_rootManager(rootManager)
{
    Registry().push_back(this);
}

QORStorageManager::~QORStorageManager()
{
    std::erase(Registry(), this);
    static_cast<void>(m_rootManager->CloseAllStorages(false));  // in a destructor: a failure is logged
    static_cast<void>(m_rootManager->Remove());                 // always S_OK
}

QORStorageManager* QORStorageManager::Provide(const QORUnicodeString& path, QORILockBytes* lockBytes,
                                              QORTyxRootStgContext context)
{
    if (path.IsEmpty())
        return nullptr;

    QORStorageManager* manager = GetStorageManager(path);
    if (!manager) {
        QORTyxStorageManager* rootManager = nullptr;
        if (FAILED(QORTyxStorageManager::RetrieveTyxStorageManager(path, rootManager, context))) {
            rootManager = lockBytes ? QORTyxStorageManager::CreateTyxStorageManager(path, lockBytes, nullptr, context)
                                    : QORTyxStorageManager::CreateTyxStorageManager(path, path, context);
        }
        try {
            manager = new QORStorageManager(path, rootManager);
        } catch (...) {
            static_cast<void>(rootManager->Remove());  // the share that the new manager would have held; always S_OK
            throw;
        }
    }
    if (lockBytes)
        manager->m_lockBytes = lockBytes;
    return manager;
}

QORStorageManager* QORStorageManager::CreateStorageManager(const QORUnicodeString& path, QORILockBytes* lockBytes,
                                                           unsigned char)
{
    return Provide(path, lockBytes, QORTyxRootStgContext::Unspecified);
}

QORStorageManager* QORStorageManager::CreateStorageManager(QORDocument* document, QORILockBytes* lockBytes)
{
    return document ? Provide(document->StorageName(), lockBytes, QORTyxRootStgContext::Document) : nullptr;
}

QORStorageManager* QORStorageManager::GetStorageManager(const QORUnicodeString& path, int mode)
{
    QOR_ASSERT(mode > 0);
    return FindManager([&](const QORStorageManager* manager) { return manager->m_path == path; });
}

namespace {

/// The identifier of the stored document, when it names something other than memory.
std::optional<QORUnicodeString> IdentifierOf(QORIDocId* id)
{
    QORUnicodeString identifier;
    if (!id || FAILED(id->GetIdentifier(identifier)) || identifier.IsEmpty() || identifier.Contains(kInMemoryMark))
        return std::nullopt;
    return identifier;
}

std::optional<QORUnicodeString> IdentifierOf(QORDocument* document)
{
    QORRef<QORIDocId> id;
    return document && SUCCEEDED(document->GetDocId(&id.Out())) ? IdentifierOf(id.Get()) : std::nullopt;
}

}  // namespace

QORUnicodeString QORStorageManager::NameForUser(const QORUnicodeString& storagePath, QORDocument* document)
{
    std::string path = storagePath.ToStdString();
    constexpr std::string_view kMark = kInMemoryMark;
    const std::size_t fileEnd = std::min(path.find(kStoragePathSeparator), path.size());
    if (path.find(kMark) >= fileEnd)
        return storagePath;

    std::optional<QORUnicodeString> file = IdentifierOf(document);
    if (const QORStorageManager* manager = file ? nullptr : GetStorageManager(path.substr(0, fileEnd))) {
        file = IdentifierOf(manager->GetDocument());
        if (!file) {  // the document is not made yet: the memory's bytes were handed over for a stored one
            QORComponentId component;
            QORRef<QORILockBytes2> lockBytes;
            QORRef<QORIDocId> id;
            manager->m_rootManager->GetStorageContext(component, lockBytes, id);
            file = IdentifierOf(id.Get());
        }
    }
    if (file)
        return path.replace(0, fileEnd, file->ToStdString());

    for (std::size_t start = path.find(kMark); start < fileEnd; start = path.find(kMark, start + 1)) {
        const std::size_t digits = start + kMark.size();
        if (const std::size_t end = std::min(path.find_first_not_of("0123456789", digits), path.size()); end > digits)
            return path.replace(start, end - start, "RootStorage");
    }
    return storagePath;
}

QORStorageManager* QORStorageManager::GetStorageManager(const QORDocument* document)
{
    return FindManager([&](const QORStorageManager* manager) { return document && manager->m_document == document; });
}

void QORStorageManager::Detach_Document(QORDocument* document)
{
    while (QORStorageManager* manager = GetStorageManager(document))
        manager->m_document.Reset();
}

void QORStorageManager::RemoveAll()
{
    for (QORStorageManager* manager : std::exchange(Registry(), {}))
        manager->remove();
    KnownContainerStorageNames().clear();
    const std::size_t left = QORTyxStorageManager::ForgetTheManagersLeft();
    QOR_CHECK_TEXT(left == 0, "no QORTyxStorageManager left");
}

void QORStorageManager::remove()
{
    delete this;
}

QORUnicodeString QORStorageManager::GetContainerUUIDInString(const QORIContainer_var& container)
{
    const QORUuid* uuid = UuidOf(container);
    QOR_ASSERT(uuid);
    return BuildNameFromUuid(*uuid);
}

void QORStorageManager::SetFilePath(const QORUnicodeString& path)
{
    if (path == m_path)
        return;
    if (QORStorageManager* other = GetStorageManager(path))
        other->remove();
    m_path = path;
    m_dirty = true;
    static_cast<void>(m_rootManager->CloseAllStorages(false));  // a failure is logged; they close either way
}

const QORComponentId& QORStorageManager::GetComponentId() const
{
    return m_rootManager->GetComponentId();
}

void QORStorageManager::PlugDocId(QORIDocId& id)
{
    m_rootManager->PlugDocId(&id);
}

void QORStorageManager::PlugComponentId(const QORComponentId& componentId)
{
    m_rootManager->PlugComponentId(componentId);
}

HRESULT QORStorageManager::PlugTargetUrl(const QORHovUrl* url)
{
    if (!url)
        return E_INVALIDARG;
    m_targetUrl = *url;
    m_rootManager->PlugTargetName(GetTargetName());
    return S_OK;
}

HRESULT QORStorageManager::SetPersistIntegrityFlag(unsigned char flag)
{
    m_persistIntegrity = flag;
    return S_OK;
}

QORUnicodeString QORStorageManager::GetExpectedExtension() const
{
    return m_documentType.IsEmpty() ? GetFileExtensionName(m_path) : m_documentType;
}

HRESULT QORStorageManager::OpenTransaction(QORStgTransaction transaction)
{
    m_transaction = transaction;
    if (transaction != QORStgTransaction::Load || (!m_lockBytes && GetExpectedExtension() == theQORTyxKey._Vmz))
        return S_OK;

    QORStorage* root = nullptr;
    const HRESULT result = m_rootManager->OpenRootStorageForRead(root, QORTyxOnRootStorageError::Silent);
    if (m_lockBytes)
        return result;
    if (FAILED(result))
        return ReportUnopenableFile(result);

    const QORStorageData::Nodes nodes = GetTopLevelStorageData();
    if (nodes.empty() || !nodes.front()->GetStoragePropertyImpl()->GetObjectType().IsEmpty())
        return S_OK;
    m_transaction = QORStgTransaction::None;
    static_cast<void>(
        m_rootManager->CloseAllStorages(true));  // on the way out of a failure, whose result is the answer
    return E_FAIL;
}

HRESULT QORStorageManager::ReportUnopenableFile(HRESULT result) const
{
    TraceStorage("StorageManager", trace::kError, trace::kLibraryTag, "Open RootStorage FAILED with RC ", result,
                 " for file: ", m_path);
    if (result == STG_E_INVALIDNAME) {
        TraceStorage("StorageManager", trace::kError, trace::kLibraryTag, "Error/Warning INVALIDNAME RC ", result);
        return S_OK;
    }
    if (QORIsStorageFile(m_path) != S_OK)
        return S_OK;
    RecordSaveLoadError(kDamagedFile, {NameForUser(m_path, m_document.Get())}, result);
    return result;
}

HRESULT QORStorageManager::InitStorageData()
{
    return InitStorageData(QORStorageData::Reach::Whole);
}

HRESULT QORStorageManager::InitStorageData(QORStorageData::Reach reach)
{
    if (std::exchange(m_dirty, false))
        m_tree.Reset();
    if (m_tree && (reach == QORStorageData::Reach::TopLevel || m_tree->IsWhole()))
        return S_OK;

    m_storageNames.reset();
    QORStorage* root = nullptr;
    if (m_transaction != QORStgTransaction::None) {
        // A root that cannot be opened stays null, which the reads below take as none.
        static_cast<void>(m_rootManager->OpenRootStorageForRead(root, QORTyxOnRootStorageError::Silent));
    }
    HRESULT result = S_OK;
    if (m_tree) {
        // The properties of the top-level storages stay, with whatever the type lookup set in them.
        m_tree->ReadTheRest(root, m_transaction == QORStgTransaction::None ? nullptr : m_rootManager);
    } else if (m_transaction == QORStgTransaction::None) {
        m_tree = QORMakeRef<QORStorageData>(m_path, &result, reach);
    } else {
        m_tree = QORMakeRef<QORStorageData>(root, m_path, m_rootManager, reach);
    }
    m_treeOpening = m_tree->IsWhole() ? m_rootManager->GetRootOpening() : 0;
    if (FAILED(result))
        NotifyStorageProblem(StorageProblem::UnopenableRoot, m_path, result);
    return result;
}

std::vector<QORRef<QORStorageData>> QORStorageManager::GetRootStorageData()
{
    return GetStorageData(QORStorageData::Reach::Whole);
}

std::vector<QORRef<QORStorageData>> QORStorageManager::GetTopLevelStorageData()
{
    return GetStorageData(QORStorageData::Reach::TopLevel);
}

std::vector<QORRef<QORStorageData>> QORStorageManager::GetStorageData(QORStorageData::Reach reach)
{
    if (!HasStorageTree() || FAILED(InitStorageData(reach)))
        return {};
    return m_tree->GetSubStorages();
}

HRESULT QORStorageManager::GetTypeUnderlyingDoc(QORUnicodeString& type, bool allowShape)
{
    const QORStorageData::Nodes nodes = GetTopLevelStorageData();
    TraceStorage("StorageManager", trace::kInfo, trace::kLibraryTag, "SizeRootStorage: ", nodes.size(),
                 " TypeDoc: ", m_documentType);

    QORUnicodeString found;
    if (nodes.empty()) {
        found = FindTypeWithoutHeader();
    } else if (nodes.size() == 1) {
        found = m_documentType;
        CheckLoadHeader(*nodes.front(), m_path, found, allowShape);
    }
    type = std::move(found);
    if (!type.IsEmpty())
        return S_OK;
    NotifyStorageProblem(StorageProblem::NoStorageProperty, m_path, E_FAIL);
    return E_FAIL;
}

QORUnicodeString QORStorageManager::FindTypeWithoutHeader() const
{
    QORUnicodeString candidate = m_documentType;
    if (candidate.IsEmpty()) {
        if (const QORIDocumentProvider_var provider = QORQueryLateType("QORRaster", QORIDocumentProvider::ClassId()))
            static_cast<void>(provider->GetDocumentType(m_path, candidate));  // an empty type is refused below
    }
    if (candidate.IsEmpty())
        candidate = GetFileExtensionName(m_path);

    const QORMetaClass* meta = fct_FindMetaObject(candidate);
    return meta && meta->IsAKindOf(QORDocument::MetaObject()) ? candidate : QORUnicodeString();
}

void QORStorageManager::CheckLoadHeader(QORStorageData& node, const QORUnicodeString& path, QORUnicodeString& type,
                                        bool allowShape)
{
    QORStorageProperty& header = *node.GetStoragePropertyImpl();
    const QORUnicodeString objectType = header.GetObjectType();
    const QORUnicodeString userId = header.GetPlainObjectUserId();
    TraceStorage("StorageManager", trace::kInfo, trace::kLibraryTag, "ObjectType: ", objectType, " UserId: ", userId);

    if (objectType == userId) {
        type = objectType;
        if (!allowShape || type != tyx_cst().QORPart || !IsDowngradingPartsToShapes())
            return;
        type = tyx_cst().QORShape;
    } else {
        if (type.IsEmpty())
            type = GetFileExtensionName(path);
        if (type != userId && type != objectType) {
            QORTyxReportLoadError("InvalidLoadHeader", {path, objectType, userId}, false);
            type.Clear();
            return;
        }
    }
    header.SetObjectType(type);
    header.SetObjectUserId(type);
}

QORListValQORUnicodeString QORStorageManager::GetListIdUnderlyingDoc()
{
    if (FAILED(GetTypeUnderlyingDoc(m_documentType, true)))
        return {};
    return {m_documentType};
}

QORListPtrQORDocument QORStorageManager::ProvideDocToLoad()
{
    if (FAILED(GetTypeUnderlyingDoc(m_documentType, true)) || NamesSomethingElseThanADocument(m_documentType))
        return {};

    const bool inMemory = m_path.Contains(kInMemoryMark);
    QORFileStatus file;
    if (!inMemory && !m_path.Contains(kEmbeddedMark) && (FAILED(QORFileStat64(m_path, file)) || !file.isRegularFile))
        return {};

    // The list has its room before the document is made: a list that could not be made would leave it in session.
    std::vector<QORDocument*> provided;
    provided.reserve(1);
    QORDocument* document = QORDocument::CreateDocument(m_documentType.ConvertToChar(), m_path);
    document->SetReadOnly(file.ownerCanRead && !file.ownerCanWrite);
    if (inMemory && m_lockBytes)
        static_cast<void>(document->SetILockBytes(m_lockBytes.Get()));  // cannot fail: the document was just made
    provided.push_back(document);
    return QORListPtrQORDocument(std::move(provided));
}

const QORStorageManager::ContainerStorageNames* QORStorageManager::GetContainerStorageNames(bool reread)
{
    if (reread) {
        m_tree.Reset();
        m_storageNames.reset();
    }
    if (m_storageNames && !m_dirty)
        return m_storageNames.get();
    if (!HasStorageTree())
        return nullptr;

    // What a save is writing is no file yet.
    QORStorage* saved = nullptr;
    const std::optional<QORUnicodeString> file =
        SUCCEEDED(m_rootManager->GetRootStorageForSave(saved)) ? std::nullopt : GetFileRead();
    // The root that is open may read a version that the path no longer leads to.
    const std::optional<FileStamp> root = m_rootManager->GetRootFileStamp();
    const std::optional<FileStamp> stamp = !file ? std::nullopt : root ? root : StampOf(*file);
    if (file && stamp && !reread && !m_dirty) {
        const auto known = KnownContainerStorageNames().find(*file);
        if (known != KnownContainerStorageNames().end() && known->second.stamp == *stamp) {
            m_storageNames = known->second.names;
            m_namesOpening = 0;
            return m_storageNames.get();
        }
    }

    const QORStorageData::Nodes nodes = GetRootStorageData();
    if (nodes.size() != 1)
        return nullptr;
    m_storageNames = NamesOfContainerStorages(*nodes.front());
    m_namesOpening = m_treeOpening;
    if (stamp)
        RememberContainerStorageNames(*file, KnownNames{*stamp, m_storageNames});
    else if (file)
        KnownContainerStorageNames().erase(*file);
    return m_storageNames.get();
}

bool QORStorageManager::HasStorageTree() const
{
    const QORUnicodeString extension = GetExpectedExtension();
    return !extension.EqualsIgnoringCase(theQORTyxKey._Vmz) && extension != "tyxMLC";
}

std::optional<QORUnicodeString> QORStorageManager::GetFileRead() const
{
    QORComponentId componentId;
    QORRef<QORILockBytes2> lockBytes;
    QORRef<QORIDocId> docId;
    m_rootManager->GetStorageContext(componentId, lockBytes, docId);
    if (!lockBytes)
        return m_path;
    // Lock bytes in memory have no name; those over a file give its path.
    STATSTG status;
    if (FAILED(lockBytes->Stat(&status, STATFLAG_DEFAULT)))
        return std::nullopt;
    const std::uint64_t size = status.cbSize;
    QORUnicodeString path = status.TakeName();
    const std::optional<FileStamp> stamp = path.IsEmpty() ? std::nullopt : StampOf(path);
    return stamp && stamp->size == size ? std::optional(std::move(path)) : std::nullopt;
}

QORStorage* QORStorageManager::ProvideApplicativeStorage(const QORIContainer_var& container, QORStorageMode mode,
                                                         QORStorage* parent)
{
    if (!parent)
        return nullptr;
    if (mode == STGM_READWRITE)
        return OpenContainerStorage(GetContainerUUIDInString(container), mode, parent);
    const QORUuid* uuid = UuidOf(container);
    if (!uuid)
        return nullptr;

    // The names may have been read before another program rewrote the file in place, keeping its size and time: a
    // storage serves only when its property names the container, and otherwise the names are read from the file again.
    for (const bool reread : {false, true}) {
        const bool hadTree = static_cast<bool>(m_tree);
        const ContainerStorageNames* names = GetContainerStorageNames(reread);
        if (!names)
            return nullptr;
        const auto found = names->find(*uuid);
        QORStorage* storage = found == names->end() ? nullptr : OpenContainerStorage(found->second, mode, parent);
        if (storage && (AreNamesOfThisOpening() || HoldsContainer(*storage, *uuid)))
            return storage;
        if (storage)
            static_cast<void>(CloseAStorage(storage));  // not the one asked for: a failure to close it is logged
        if (!hadTree && m_tree)
            return nullptr;  // the names were just read from the file
    }
    return nullptr;
}

QORStorage* QORStorageManager::OpenContainerStorage(const QORUnicodeString& name, QORStorageMode mode,
                                                    QORStorage* parent)
{
    if (name.IsEmpty())
        return nullptr;

    // Asked in two steps, since a file may call a container's storage like the document storage.
    unsigned char isOpen = 0;
    QORStorage* storage = nullptr;
    static_cast<void>(m_rootManager->IsStorageAlreadyOpened(name, mode, isOpen));  // always S_OK
    if (isOpen != 0)
        static_cast<void>(m_rootManager->GetOpenedStorage(name, storage));  // null when it cannot be had
    else if (QORStoragePtr opened; SUCCEEDED(parent->OpenStorage(name, mode, opened))) {
        // Closed, unless the root manager files it.
        static_cast<void>(m_rootManager->RegisterStorageToManager(name, opened.get(), mode));  // always S_OK
        storage = opened.release();
    }
    return storage;
}

bool QORStorageManager::AreNamesOfThisOpening() const
{
    return m_namesOpening != 0 && m_namesOpening == m_rootManager->GetRootOpening();
}

bool QORStorageManager::HoldsContainer(QORStorage& storage, const QORUuid& uuid)
{
    // The record of the property names the object; its property sets are left to the container.
    QORStreamPtr stream;
    if (FAILED(storage.OpenStream(kStoragePropertyStreamName, STGM_READ, stream)))
        return false;
    const QORRef<QORStorageProperty> property = QORMakeRef<QORStorageProperty>();
    return SUCCEEDED(property->LoadFromStream(stream.get())) && property->GetObjectUuid() == uuid;
}

QORStorage* QORStorageManager::OpenDocumentStorageForRead(QORTyxOnRootStorageError onError)
{
    QORStorage* root = nullptr;
    QORStorage* storage = nullptr;
    if (SUCCEEDED(m_rootManager->OpenRootStorageForRead(root, onError)) && ReadsTheVersionOfItsDocument())
        static_cast<void>(m_rootManager->RetrieveZYREX1Storage(STGM_READ, storage));  // null when it cannot be had
    return storage;
}

bool QORStorageManager::ReadsTheVersionOfItsDocument()
{
    if (!m_document || IsFileVersionOf(*m_document, m_rootManager->GetRootFileStamp()))
        return true;
    RecordSaveLoadError(kReplacedFile, {FilePropertyOf(m_document.Get())->GetVersionedFile()});
    static_cast<void>(m_rootManager->CloseAllStorages(false));  // on the way out: the recorded error is the answer
    return false;
}

bool QORStorageManager::IsFileVersionOf(QORDocument& document, const std::optional<FileStamp>& read)
{
    // Another program may have replaced the file since the document was read: what is left of it in the file is gone
    // then, and reading the containers of another version would mix two versions in one document.
    const QORStorageProperty* property = FilePropertyOf(&document);
    const std::optional<FileStamp> kept = property ? property->GetFileVersion() : std::nullopt;
    return !kept || !read || kept == read;
}

HRESULT QORStorageManager::CheckFileVersion(QORDocument& document, const QORStorage& root)
{
    if (IsFileVersionOf(document, root.GetFileStamp()))
        return S_OK;
    // The document may wear already the name of a file that a save under another name is about to write.
    RecordSaveLoadError(kReplacedFile, {FilePropertyOf(&document)->GetVersionedFile()});
    return E_FAIL;
}

void QORStorageManager::KeepFileVersionOfDocument()
{
    // What the document left in the file it was read from was copied into the file just written, when that is its own
    // file and not a copy elsewhere.
    // The commit has just renamed the file to the name it was written under, so that a document of that very name
    // needs no look at what the name leads to.
    QORStorageProperty* property = FilePropertyOf(m_document.Get());
    const std::optional<FileStamp> written = m_rootManager->GetRootFileStamp();
    if (!property || !written)
        return;
    const QORUnicodeString& name = m_document->StorageName();
    const std::string* writtenAs = m_rootManager->GetRootFilePath();
    if ((writtenAs && name.View() == *writtenAs) || StampOf(name) == written)
        property->SetFileVersion(written, name);
}

QORStorage* QORStorageManager::GetDocumentStorage(QORStorageMode mode, int)
{
    if (mode == STGM_READ)
        return OpenDocumentStorageForRead(QORTyxOnRootStorageError::ReportAndAbort);

    QORStorage* root = nullptr;
    QORStorage* storage = nullptr;
    if (SUCCEEDED(m_rootManager->GetRootStorageForSave(root)))
        static_cast<void>(m_rootManager->RetrieveZYREX1Storage(mode, storage));  // null when it cannot be had
    return storage;
}

HRESULT QORStorageManager::StandardInitOperation(QORDocument* document, QORStorageMode mode)
{
    if (!document)
        return E_FAIL;
    m_document = document;
    if (GetDocumentStorage(mode))
        return S_OK;
    m_document.Reset();
    return E_FAIL;
}

HRESULT QORStorageManager::CloseAStorage(QORStorage* storage, int)
{
    return m_rootManager->CloseAStorage(storage);
}

HRESULT QORStorageManager::Commit()
{
    QOR_RETURN_IF_FAILED(m_rootManager->CommitZYREX1Storage());
    const HRESULT result = m_rootManager->CommitRootStorage();
    // Nothing reaches the medium before this, so here is where it turns out to be full.
    if (result == STG_E_MEDIUMFULL)
        RecordSaveLoadError(kMediumFull, {GetTargetName()}, result);
    return result;
}

QORUnicodeString QORStorageManager::GetTargetName() const
{
    return m_targetUrl.IsSet() ? m_targetUrl.GetText() : m_path;
}

HRESULT QORStorageManager::StandardEndOperation(bool commit, bool abort)
{
    if (commit && !IsTransferAborted()) {
        if (SUCCEEDED(Commit()))
            KeepFileVersionOfDocument();
        else
            AbortTransfer();
    }
    if (m_transaction == QORStgTransaction::None
        && FAILED(m_rootManager->CloseAllStorages(abort || IsTransferAborted())))
        AbortTransfer();
    return S_OK;
}

namespace varnholt {

StorageManagerLease::StorageManagerLease(const QORUnicodeString& path, QORILockBytes* lockBytes)
    : m_manager(QORStorageManager::GetStorageManager(path))
    , m_isNew(!m_manager)
{
    if (m_isNew)
        m_manager = QORStorageManager::CreateStorageManager(path, lockBytes);
}

StorageManagerLease::StorageManagerLease(QORDocument& document, QORILockBytes* lockBytes)
    : m_manager(QORStorageManager::GetStorageManager(&document))
{
    if (!m_manager)
        m_manager = QORStorageManager::GetStorageManager(document.StorageName());
    m_isNew = !m_manager;
    if (m_isNew)
        m_manager = QORStorageManager::CreateStorageManager(&document, lockBytes);
}

void StorageManagerLease::End()
{
    if (QORStorageManager* manager = std::exchange(m_manager, nullptr); manager && m_isNew)
        manager->remove();
}

}  // namespace varnholt
