// The host's document types: how a document gets its containers, and how it is written and read.

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/support/Pooled.h"
#include "varnholt/base/support/SlotPool.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORIPersistent.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/DataContainer.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/loading/technological/QORTyxTechnologicalRepStaticServices.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/managers/DocumentFileNames.h"
#include "varnholt/storage/managers/QORStorageData.h"
#include "varnholt/storage/managers/QORStorageManager.h"
#include "varnholt/storage/managers/QORTyxStorageManager.h"
#include "varnholt/storage/open_save/QORTyxPrivatePersistServices.h"
#include "varnholt/storage/properties/QORStorageProperty.h"
#include "varnholt/undo/recording/QORTyxSessionRecorder.h"

namespace varnholt::host {
namespace {

constexpr const char* kFeatureDocument = "QORFeatureDocument";
constexpr const char* kFeatureDocumentTypes[] = {"QORPart", "QORShape", "QORProduct",  "QORDrawing", "QORData",
                                                 "fea",     "QORkwd",   "QORSpecClip", "feat",       "QORfct"};

void PlantTree(QORDocument& document, const QORUuid& rootUuid, QORRef<CompoundContainer> compound)
{
    const auto root = QORMakeRef<Container>(Container::kRootType);
    root->SetUuid(rootUuid);
    root->Adopt(std::move(compound));
    document.AddContainerToDocument(root.Get());

    root->RegisterForUndo();
    if (SUCCEEDED(QORTyxSessionRecorder::StartModelerInitStep(root.Get())))
        static_cast<void>(QORTyxSessionRecorder::EndModelerInitStep(root.Get()));  // ends the step that started
}

/// What a storage inside a document's storage may be. One whose description could not be read, or was damaged, says
/// something else: a file or a document lie only above.
bool MayLieInADocument(QORStorageType type)
{
    return type == QORStorageType::Container || type == QORStorageType::SubDocument;
}

void ReportDamagedDescription(const QORDocument& document, const QORUnicodeString& storage)
{
    const QORUnicodeString path =
        document.StorageName() + kStoragePathSeparator + kDocumentStorageName + kStoragePathSeparator + storage;
    QORTyxErrorContext().LogTyxError("ERR_TYX_0009", "QORDVSaveLoadError", QORErrorType::Critical, {.message = {path}});
}

/// Rebuilds the tree from the description of the file. The containers' data stays in the file.
[[nodiscard]] HRESULT ReadTree(QORDocument& document, const QORStorageData& documentStorage)
{
    QORUuid rootUuid = QORUuid::Null();
    QOR_RETURN_IF_FAILED(documentStorage.GetStoragePropertyImpl()->GetRootContainerUuid(rootUuid));

    auto compound = QORMakeRef<CompoundContainer>();
    for (const QORRef<QORStorageData>& storage : documentStorage.GetSubStorages()) {
        const QORStorageProperty& property = *storage->GetStoragePropertyImpl();
        if (!MayLieInADocument(property.GetStorageType())) {
            compound->HoldUnreadable();
            if (property.GetStorageType() != QORStorageType::Unset)  // else the description was told unreadable
                ReportDamagedDescription(document, storage->GetName());
        }
        if (property.GetStorageType() != QORStorageType::Container)
            continue;
        // No container is made of such a storage, which is told and kept as the file holds it: its user identifier,
        // which the damage of the late type leaves unchecked, would give the container that the user asks for anew.
        if (!DataContainer::MayBeAName(property.GetObjectType().View())) {
            compound->HoldUnreadable();
            ReportDamagedDescription(document, storage->GetName());
            continue;
        }
        const QORRef<DataContainer> container = DataContainer::Make(property.GetObjectType());
        if (!container)
            return E_FAIL;
        container->SetUuid(property.GetObjectUuid());
        container->SetLoadState(QORContainerLoadState::NotLoaded);
        compound->Adopt(container);
    }
    PlantTree(document, rootUuid, std::move(compound));
    return S_OK;
}

[[nodiscard]] HRESULT ReadDocument(QORDocument& document, const QORUnicodeString& path)
{
    QORStorageManager* manager = QORStorageManager::GetStorageManager(path);
    if (!manager)
        return E_FAIL;
    QOR_RETURN_IF_FAILED(manager->InitLoadOperation(&document));

    const std::vector<QORRef<QORStorageData>> storages = manager->GetRootStorageData();
    QOR_RETURN_IF_FAILED(storages.empty() ? E_FAIL : ReadTree(document, *storages.front()));
    return manager->EndOfLoadOperation();
}

[[nodiscard]] HRESULT OpenFormerFile(QORDocument& document, QORStoragePtr& root)
{
    const QORRef<QORILockBytes> lockBytes = QORTyxPrivatePersistServices::GetStoredLockBytes(document);
    return lockBytes ? QORStorage::OpenRootStg(lockBytes.Get(), STGM_READ, root)
                     : QORStorage::OpenRootStg(document.StorageName(), STGM_READ, root);
}

/// Carries the containers that are not loaded, and the storages that could not be read, over from the file that the
/// document was read from.
[[nodiscard]] HRESULT CopyUnloadedContainers(QORDocument& document, QORStorageManager& manager)
{
    const QORHandle<CompoundContainer> compound(document.GetCompoundContainer());
    if (!compound || (!compound->HoldsUnreadable() && compound->HoldsOnlyLoaded()))
        return S_OK;

    QORStoragePtr formerRoot;
    QORStoragePtr source;
    QOR_RETURN_IF_FAILED(OpenFormerFile(document, formerRoot));
    QOR_RETURN_IF_FAILED(QORStorageManager::CheckFileVersion(document, *formerRoot));
    QOR_RETURN_IF_FAILED(formerRoot->OpenStorage(kDocumentStorageName, STGM_READ, source));
    QORStorage* target = manager.GetDocumentStorage(STGM_READWRITE);
    if (!target)
        return E_FAIL;
    QOR_RETURN_IF_FAILED(QORStorageManager::TyxDirectStreamCopyOfUnmodifiedStorage(&document, source.get(), target));

    for (const QORUnicodeString& name : compound->GetRemovedStorages())
        static_cast<void>(target->DestroyElement(name));  // it may never have been saved
    return S_OK;
}

[[nodiscard]] HRESULT WriteDocument(QORDocument& document, const QORUnicodeString& path)
{
    const StorageManagerLease manager(path);
    QORTyxStorageManager* shared = nullptr;
    QOR_RETURN_IF_FAILED(manager ? QORTyxStorageManager::RetrieveTyxStorageManager(path, shared) : E_FAIL);
    const QORTyxStorageManagerPtr file(shared);
    // On the way out of a failure, whose result is the answer.
    ScopeExit abandon([&] { static_cast<void>(file->CloseAllStorages(/*abort=*/true)); });

    QORStorage* root = nullptr;
    QOR_RETURN_IF_FAILED(file->OpenRootStorageForSaveAs(root));
    QOR_RETURN_IF_FAILED(manager->InitSaveOperation(&document));
    QOR_RETURN_IF_FAILED(CopyUnloadedContainers(document, *manager));
    QOR_RETURN_IF_FAILED(manager->EndOfSaveOperation());
    abandon.Dismiss();
    return S_OK;
}

class FeatureDocument : public QORBaseUnknown {
    QOR_CLASS(FeatureDocument, QORBaseUnknown);
    VARNHOLT_POOLED;

public:
    void Init(bool /*isNew*/)
    {
        if (!GetRootContainer(QORIContainer::ClassName()))
            PlantTree(Document(), QORUuid(), QORMakeRef<CompoundContainer>());
        if (Document().IsAKindOf("QORData")) {
            // An Init answers nobody; a set that cannot be read is reported.
            static_cast<void>(QORTyxTechnologicalRepStaticServices::InitTechnologicalRepDocAfterLoad(Document()));
        }
    }

    QORBaseUnknown_var GetRootContainer(const char* name) { return Document().GetRootContainer(name); }
    bool Dirty() { return Document().Dirty(); }

    void Save() { Finish(WriteDocument(Document(), Document().StorageName())); }
    void SaveAs(const char* path, bool /*sameAsLoad*/) { Finish(WriteDocument(Document(), path)); }
    void SaveAs_B(const _SEQUENCE_octet& name, bool /*sameAsLoad*/)
    {
        Finish(WriteDocument(Document(), AsChars(name)));
    }
    void Load(const char* path, bool /*readOnly*/) { Finish(ReadDocument(Document(), path)); }
    void Load_B(const _SEQUENCE_octet& name, bool /*readOnly*/) { Finish(ReadDocument(Document(), AsChars(name))); }

private:
    QORDocument& Document() const { return *QORSysDynamicCast<QORDocument>(this); }

    /// QORIPersistent has no results: the session's flag tells of a failure.
    static void Finish(HRESULT result)
    {
        if (QORSession* session = QORSession::GetPtrSession(); session && FAILED(result))
            session->SetDataTransferAborted(true);
    }
};

VARNHOLT_DEFINE_POOLED(FeatureDocument);

}  // namespace

void RegisterDocumentTypes()
{
    QORObject::DefType(kFeatureDocument, QORDocument::ClassName());
    for (const char* type : kFeatureDocumentTypes)
        QORObject::DefType(type, kFeatureDocument);
    QORFillDictionary::RegisterExtension<FeatureDocument, QORInit, QORIPersistent>(kFeatureDocument);
}

}  // namespace varnholt::host
