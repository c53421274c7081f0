// Writing a document's containers and properties.

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/document/containers/QORIPersistStorage.h"
#include "varnholt/document/containers/QORITyxPlug.h"
#include "varnholt/document/containers/QORIUserId.h"
#include "varnholt/document/containers/QORTyxInfraServices.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/GubTyxSession.h"
#include "varnholt/document/session/QORTyxDocumentTransaction.h"
#include "varnholt/exchange/downgrade/QORTyxComponentDownwardServices.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/managers/QORTyxStorageManager.h"
#include "varnholt/storage/properties/QORStorageProperty.h"

#include <algorithm>

using namespace varnholt;

namespace {

/// Besides the storages of loaded containers, what a save writes anew or leaves behind.
constexpr const char* kNeverCopied[] = {"Indexe", "Data", "\003QORDocumentProperty", "CompositeHeader",
                                        kRepresentationsStorageName};

auto HasUserId(const char* userId)
{
    return [userId](const QORIContainer_var& container) {
        const QORIUserId_var named = container;
        return named && named->GetUserId() == userId;
    };
}

bool IsMarkedAsDowngradedToOlderGeneration(QORDocument& document)
{
    std::uint8_t marked = 0;
    QORUnicodeString check;
    QORUnicodeString release;
    QORUnicodeString mode;
    // A document without the mark reads as not downgraded.
    static_cast<void>(
        QORTyxComponentDownwardServices::IsDocumentMarkedAsZilToGubDowngraded(document, marked, check, release, mode));
    return marked == 1;
}

bool IsRefusedByDowngrade(const QORWTyxContainer& container)
{
    QORITyxPlug* plug = container.GetPlug();
    return plug && plug->GetDocument() && plug->IsFlaggedToBeRemoved()
           && IsMarkedAsDowngradedToOlderGeneration(*plug->GetDocument());
}

void NoteContainerSaved(QORDocument* document, const QORIContainer_var& container)
{
    QORTyxDocumentTransaction* record = nullptr;
    // Checked below.
    static_cast<void>(
        GubTyxSession::GetSession()->GetTransactionMgr()->FindDocumentTransactionByIdentifierAndForDocument(
            GubTyxTransactionMgr::kZeroTransaction, document, record));
    if (record)
        static_cast<void>(record->ContainerHasBeenSaved(container));  // always S_OK
}

}  // namespace

HRESULT QORStorageManager::InitSaveOperation(QORDocument* document)
{
    if (!document)
        return E_FAIL;
    QORStorage* root = nullptr;
    if (const HRESULT result = m_rootManager->GetRootStorageForSave(root); FAILED(result)) {
        static_cast<void>(
            m_rootManager->CloseAllStorages(true));  // on the way out of a failure, whose result is the answer
        m_document.Reset();
        return result;
    }
    m_document = document;
    return document->UpdateProperties();
}

HRESULT QORStorageManager::EndOfSaveOperation(int flag)
{
    QOR_ASSERT(flag == 0);
    QORStorage* root = nullptr;
    QORStorage* documentStorage = GetDocumentStorage(STGM_READWRITE);
    if (!documentStorage || FAILED(m_rootManager->GetRootStorageForSave(root)))
        return E_FAIL;

    QOR_RETURN_IF_FAILED(SaveCompoundContainer(*documentStorage));
    QOR_RETURN_IF_FAILED(SaveDocProperty(*documentStorage));
    QOR_RETURN_IF_FAILED(SaveFileStorageProperty(*root));
    return StandardEndOperation(true, false);
}

HRESULT QORStorageManager::GetDocumentContainersByLoadState(QORDocument* document, Containers& loaded)
{
    const QORIContainer_var compound = document ? document->GetCompoundContainer() : QORIContainer_var();
    if (!compound)
        return E_FAIL;

    Containers unloaded;
    for (const QORBaseUnknown_var& container : QORTyxBaseListMembers(compound.Get(), "QORIContainer")) {
        const QORIPersistStorage_var persistent = container;
        (persistent && persistent->IsLoaded() == S_OK ? loaded : unloaded).emplace_back(container);
    }

    // The lightweight representation is made from the part's geometry: without that, the stored one stands.
    if (document->IsAKindOf(tyx_cst().QORPart) && std::ranges::any_of(unloaded, HasUserId("QORPrtCont"))) {
        if (const auto representation = std::ranges::find_if(loaded, HasUserId("QORVMZCont"));
            representation != loaded.end())
            loaded.erase(representation);
    }
    return S_OK;
}

HRESULT QORStorageManager::SaveCompoundContainer(QORStorage& documentStorage)
{
    QOR_ASSERT(m_document);
    Containers loaded;
    QOR_RETURN_IF_FAILED(GetDocumentContainersByLoadState(m_document.Get(), loaded));
    for (const QORIContainer_var& container : loaded) {
        QOR_RETURN_IF_FAILED(SaveApplicativeContainer(container, documentStorage));
        NoteContainerSaved(m_document.Get(), container);
    }
    return S_OK;
}

HRESULT QORStorageManager::SaveApplicativeContainer(const QORIContainer_var& container, QORStorage& documentStorage)
{
    const QORWTyxContainer wrapper(container.Get());
    if (IsRefusedByDowngrade(wrapper)) {
        QORSysLogAbend("A container is flagged as to be removed on a running QORBackAsSpec : Not allowed");
        return E_FAIL;
    }

    QORStorage* storage = ProvideApplicativeStorage(container, STGM_READWRITE, &documentStorage);
    if (!storage)
        return E_FAIL;
    // Its content is committed below, or the save fails: a failure to close is only logged.
    const ScopeExit close([&] { static_cast<void>(CloseAStorage(storage)); });
    for (const QORWTyxContainer& member : wrapper.GetSubContainers(QORSubContainers::SelfAndDescendants)) {
        if (const QORIPersistStorage_var persistent = member.GetImpl())
            QOR_RETURN_IF_FAILED(persistent->Save(storage, true));
    }
    return storage->Commit();
}

HRESULT QORStorageManager::SaveDocProperty(QORStorage& documentStorage)
{
    if (!m_document)
        return E_FAIL;
    const QORIPersistStorage_var property = m_document->GetDocumentDescriptor();
    QOR_ASSERT(property);
    return property->Save(&documentStorage, true);
}

HRESULT QORStorageManager::SaveFileStorageProperty(QORStorage& root)
{
    const auto property = QORMakeRef<QORStorageProperty>();
    property->SetStorageType(QORStorageType::File);
    property->SetObjectType(QORTyxContainerApplicationName);
    property->SetObjectUserId(FileNameOf(GetTargetName()));
    return property->Save(&root);
}

HRESULT QORStorageManager::GetStreamToExcludeForDoc(QORDocument* document, SNB& names)
{
    names = nullptr;
    Containers loaded;
    QOR_RETURN_IF_FAILED(GetDocumentContainersByLoadState(document, loaded));

    std::vector<QORUnicodeString> excluded;
    for (const QORIContainer_var& container : loaded)
        excluded.push_back(GetContainerUUIDInString(container));
    excluded.insert(excluded.end(), std::begin(kNeverCopied), std::end(kNeverCopied));
    return QORBuildSNB(excluded, names);
}

HRESULT QORStorageManager::TyxDirectStreamCopyOfUnmodifiedStorage(QORDocument* document, QORStorage* source,
                                                                  QORStorage* target)
{
    if (!source || !target)
        return E_INVALIDARG;
    SNB excluded = nullptr;
    QOR_RETURN_IF_FAILED(GetStreamToExcludeForDoc(document, excluded));
    const ScopeExit release([&] { QORFreeSNB(excluded); });
    return source->CopyTo(excluded, target);
}
