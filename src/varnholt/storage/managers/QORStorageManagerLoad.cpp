// Loading a document's link table and containers.

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/containers/QORIContPersistStorage.h"
#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/document/containers/QORIPersistStorage.h"
#include "varnholt/document/containers/QORTyxInfraServices.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/managers/QORStorageData.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/managers/QORTyxStorageManager.h"
#include "varnholt/storage/managers/StorageReports.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

#include <algorithm>
#include <new>

using namespace varnholt;

namespace {

constexpr SaveLoadMessage kNoDocumentStorage{1007, "ERR_TYX_1007", QORErrorType::Warning};
constexpr SaveLoadMessage kUnreadableLinkTable{8, "ERR_TYX_0008"};

/// The user identifiers of which a sound document has one container at most.
constexpr const char* kSingleContainers[] = {"BfmCont", "AsdJointCont"};

void KeepFailure(HRESULT& kept, HRESULT result)
{
    if (FAILED(result))
        kept = result;
}

bool IsLeftUnloaded(const QORWTyxContainer& container, const QORDocument& document)
{
    if (!QORTyxVariables::NoVMZContLoad() || container.GetLateType() != tyx_cst().QORVMZCont)
        return false;
    const QORTyxDocumentSD* descriptor = QORTyxWDoc::GetDocumentSD(&document);
    return descriptor && descriptor->GetRole() != tyx_cst().ZYREXGubINZil
           && descriptor->GetRole() != tyx_cst().ZYREXGub;
}

}  // namespace

HRESULT QORStorageManager::InitLoadOperation(QORDocument* document)
{
    const HRESULT result = UpdateDocProperties(document);
    if (FAILED(result) && QORTyxPrivatePersistServices::IsGubDocument(document) != S_OK)
        return result;
    return StandardInitOperation(document, STGM_READ);
}

HRESULT QORStorageManager::UpdateDocProperties(QORDocument* document)
{
    const QORStorageData::Nodes nodes = GetRootStorageData();
    if (nodes.empty()) {
        RecordSaveLoadError(kNoDocumentStorage, {NameForUser(m_path, document)});
        return E_FAIL;
    }
    QORStorageData& node = *nodes.front();
    QORStorageProperty& property = *node.GetStoragePropertyImpl();
    if (!document || document->IsNull() || property.GetStorageType() != QORStorageType::Document)
        return E_FAIL;

    const ScopeExit leavePropertyToDocument([&] {
        try {
            node.ResetProperties();
        } catch (const std::bad_alloc&) {
            // Without a copy the tree would share the document's property: it is read from the file again instead.
            m_tree.Reset();
            m_storageNames.reset();
        }
    });
    QORStorage* storage = OpenDocumentStorageForRead(QORTyxOnRootStorageError::Silent);
    if (!storage)
        return E_FAIL;
    property.SetFileVersion(m_rootManager->GetRootFileStamp(), document->StorageName());

    QORRef<QORDocumentProperty> linkTable;
    HRESULT result = QORDocumentProperty::Unmarshalling(GetComponentId(), *document, *storage, linkTable.Out());
    if (SUCCEEDED(result) && !linkTable)
        result = E_FAIL;
    property.SetDocumentProperty(linkTable.Get());
    if (FAILED(result)) {
        RecordSaveLoadError(kUnreadableLinkTable, {NameForUser(m_path, document)}, result);
        document->GetDocumentProperty(false);  // drops the table that failed, so that an empty one can take its place
    }
    document->GetPrivateData()->SetStorageProperty(&property, true);
    return result;
}

HRESULT QORStorageManager::LoadAllContainers(QORDocument* document, bool featureOnly)
{
    if (!document)
        return E_FAIL;
    if (m_loading)
        return S_FALSE;

    const ScopedValue loading(m_loading, true);
    const ScopeExit end([&] { static_cast<void>(StandardEndOperation(false, false)); });  // always S_OK
    static_cast<void>(InitStorageData());  // a file that cannot be read fails the next step
    QOR_RETURN_IF_FAILED(StandardInitOperation(document, STGM_READ));
    // Each container that fails is told by its own load, and the others are read.
    static_cast<void>(InternalLoadAllContainers(document, featureOnly));
    return S_OK;
}

HRESULT QORStorageManager::InternalLoadAllContainers(QORDocument* document, bool featureOnly)
{
    const ScopedValue loading(m_loading, true);
    HRESULT result = S_OK;
    for (const QORWTyxContainer& container : QORWTyxContainer::GetApplicativeContainers(document)) {
        // The load of one container may remove another.
        if (!container.IsValid() || (featureOnly && !container.GetImpl()->IsAKindOf(tyx_cst().QORFeatCont)))
            continue;
        if (!IsLeftUnloaded(container, *document))
            KeepFailure(result, LoadApplicativeContainer(container));
    }
    return result;
}

HRESULT QORStorageManager::LoadApplicativeContainer(const QORWTyxContainer& container)
{
    if (QORIPersistStorage_var(container.GetImpl())->IsLoaded() == S_OK)
        return S_OK;
    if (QORDocument* document = container.GetDocument())
        QOR_RETURN_IF_FAILED(StandardInitOperation(document, STGM_READ));

    QORStorage* storage = ProvideApplicativeStorage(container.GetImpl(), STGM_READ, GetDocumentStorage(STGM_READ));
    if (!storage)
        return E_FAIL;
    const ScopeExit close([&] { static_cast<void>(CloseAStorage(storage)); });  // on the way out: a failure is logged

    HRESULT result = S_OK;
    for (const QORWTyxContainer& member : container.GetSubContainers(QORSubContainers::SelfAndDescendants)) {
        if (const QORIPersistStorage_var persistent = member.GetImpl())
            KeepFailure(result, persistent->Load(storage));
    }
    return result;
}

QORStorage* QORStorageManager::ProvideContainerStorage(const QORIContainer_var& container, QORStorageMode mode)
{
    if (!container)
        return nullptr;
    // Reading finds the storage by the names of the file's container storages, which are known once its tree is read.
    if (mode != STGM_READ)
        static_cast<void>(InitStorageData());  // a file that cannot be read fails the next step

    QORWTyxContainer applicative(container.Get());
    QORDocument* document = applicative.GetDocument();
    if (!document || (m_document ? m_document != document : FAILED(StandardInitOperation(document, mode))))
        return nullptr;

    QORStorage* documentStorage = GetDocumentStorage(mode);
    while (applicative.IsValid() && !applicative.IsApplicative(true))
        applicative = applicative.GetParent(true);
    return applicative.IsValid() ? ProvideApplicativeStorage(applicative.GetImpl(), mode, documentStorage) : nullptr;
}

HRESULT QORStorageManager::UpdateAppliContProperties()
{
    QOR_ASSERT(m_document);
    const QORIContainer_var compound = m_document->GetCompoundContainer();
    QORStorage* documentStorage = compound ? GetDocumentStorage(STGM_READ) : nullptr;
    if (!documentStorage)
        return E_FAIL;

    HRESULT result = S_OK;
    for (const QORBaseUnknown_var& container : QORTyxBaseListMembers(compound.Get(), "QORIContainer")) {
        QORStorage* storage = ProvideApplicativeStorage(container, STGM_READ, documentStorage);
        if (!storage) {
            result = E_FAIL;
            continue;
        }
        const ScopeExit close(
            [&] { static_cast<void>(CloseAStorage(storage)); });  // on the way out: a failure is logged
        const QORIContPersistStorage_var persistent = container;
        if (persistent && FAILED(persistent->LoadProperties(storage))) {
            result = E_FAIL;
            ReportUnreadableDescription(container);
        }
    }
    return result;
}

void QORStorageManager::ReportUnreadableDescription(const QORBaseUnknown_var& container) const
{
    // The path that the manager reads may be that of the file's bytes in memory, which means nothing to a user.
    const QORUnicodeString file = m_document ? m_document->StorageName() : m_path;
    const QORUnicodeString path = file + kStoragePathSeparator + kDocumentStorageName + kStoragePathSeparator
                                  + GetContainerUUIDInString(container);
    QORTyxErrorContext().LogTyxError("ERR_TYX_0009", kSaveLoadCatalog, QORErrorType::Critical, {.message = {path}});
}

void QORStorageManager::ReportRepeatedContainers() const
{
    const std::vector<QORWTyxContainer> containers = QORWTyxContainer::GetApplicativeContainers(m_document.Get());
    const auto isRepeated = [&](const char* userId) {
        return std::ranges::count_if(containers, [&](const auto& one) { return one.GetUserId() == userId; }) > 1;
    };
    if (!std::ranges::any_of(kSingleContainers, isRepeated))
        return;
    // In the context of the file, which tells it for a plain document too: a context for the component alone, which a
    // plain document lacks, would tell nobody.
    QORComponentId component;
    QORRef<QORILockBytes2> lockBytes;
    QORRef<QORIDocId> docId;
    m_rootManager->GetStorageContext(component, lockBytes, docId);
    QORTyxErrorContext(component, lockBytes.Get(), docId.Get())
        .LogTyxError("ERR_TYX_0012", kSaveLoadCatalog, QORErrorType::Warning,
                     {.message = {NameForUser(m_path, m_document.Get())}});
}

HRESULT QORStorageManager::EndOfLoadOperation()
{
    const QORRef<QORDocument> document = m_document;
    if (!document)
        return E_FAIL;

    static_cast<void>(UpdateAppliContProperties());  // each description that cannot be read is reported
    ReportRepeatedContainers();
    GetContainerStorageNames();  // so that the containers loaded later find their storages without reading the tree
    const HRESULT result = _LoadMode == QORLoadMode::Global ? InternalLoadAllContainers(document.Get(), false) : S_OK;
    static_cast<void>(StandardEndOperation(false, false));  // always S_OK
    return result;
}
