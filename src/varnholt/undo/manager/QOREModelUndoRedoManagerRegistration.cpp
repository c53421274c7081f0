#include "varnholt/document/containers/QORITyxPlug.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/services/QORTyxSpecialStepHandler.h"

#include <atomic>
#include <utility>

using enum UndoRedoDocument::State;

namespace {

/// The container records that have left any manager: while the count stays, a record that was found is still there.
std::atomic<std::uint64_t> g_removedContainerRecords{0};

void CountRemoval()
{
    g_removedContainerRecords.fetch_add(1, std::memory_order_relaxed);
}

/// What a container gets for being registered in a document of that state.
std::uint32_t FlagsForContainerOf(const UndoRedoDocument& document)
{
    if (document.IsInContext())
        return CONT_F_WAITINGCTX;
    QOR_ASSERT_TEXT(document.state == TYX_DOC_READY, "0");
    return document.containersUpdated ? CONT_F_UNDODIRTYM : CONT_F_DIRTYM;
}

}  // namespace

std::optional<HRESULT> QOREModelUndoRedoManager::RefusalOfRegistration() const
{
    switch (m_mode) {
    case TYX_UNR_NOTSTARTED:
    case TYX_UNR_INIT:
    case TYX_UNR_RECORD:
    case TYX_UNR_LOCKED:
    case TYX_UNR_DISABLED_BYINHIBITORS:
    case TYX_UNR_RESET:
        return std::nullopt;
    case TYX_UNR_PLAY:
        return E_UNEXPECTED;
    default:
        return S_FALSE;
    }
}

bool QOREModelUndoRedoManager::AcceptsRemovals() const
{
    return !RefusalOfRegistration() || m_mode == TYX_UNR_DELETE || m_mode == TYX_UNR_PURGE;
}

UndoRedoDocument* QOREModelUndoRedoManager::LocateDocumentInUndoRedoEngine(const QORDocument* document) const
{
    return m_documents.Locate(document);
}

std::uint64_t QOREModelUndoRedoManager::CountRemovedContainerRecords()
{
    return g_removedContainerRecords.load(std::memory_order_relaxed);
}

UndoRedoContainer* QOREModelUndoRedoManager::LocateContainerInUndoRedoEngine(const QORBaseUnknown* container) const
{
    return m_containers.Locate(QORImplOf(container));
}

UndoRedoDocument& QOREModelUndoRedoManager::RegisterDocument(QORDocument& document, UndoRedoDocument::State state)
{
    return m_documents.FindOrAdd(&document, [&] {
        auto record = QORMakeRef<UndoRedoDocument>(document, state);
        record->cameWithin = RecordsIntoCommand() ? CurrentId() : 0;
        return record;
    });
}

UndoRedoContainer& QOREModelUndoRedoManager::RegisterContainer(QORDocument& document, QORBaseUnknown& container,
                                                               std::uint32_t flags)
{
    QORBaseUnknown& implementation = *container.GetImpl();
    return m_containers.FindOrAdd(&implementation, [&] {
        auto record = QORMakeRef<UndoRedoContainer>(implementation, flags);
        record->SetContainerTypeFlag(document);
        return record;
    });
}

UndoRedoContainer& QOREModelUndoRedoManager::RegisterOnDemand(QORBaseUnknown& container)
{
    if (UndoRedoContainer* const record = LocateContainerInUndoRedoEngine(&container))
        return *record;
    return RegisterNewOnDemand(container);
}

UndoRedoContainer& QOREModelUndoRedoManager::RegisterNewOnDemand(QORBaseUnknown& container)
{
    const QORITyxPlug_var plug(&container);
    QORDocument* const document = plug ? plug->GetDocument() : nullptr;
    QOR_ASSERT_TEXT(document, "pDoc");
    // A document registered here goes again when memory runs out before its container is registered.
    const bool known = LocateDocumentInUndoRedoEngine(document);
    const std::uint32_t flags = FlagsForContainerOf(RegisterDocument(*document, TYX_DOC_READY));
    try {
        return RegisterContainer(*document, container, flags);
    } catch (...) {
        if (!known)
            m_documents.Remove(document);
        throw;
    }
}

std::vector<QORRef<UndoRedoContainer>> QOREModelUndoRedoManager::RecordsOfContainers(QORDocument& document) const
{
    std::vector<QORRef<UndoRedoContainer>> records;
    QORWTyxContainer root;
    root.BindToRootContainer(&document);
    for (const QORWTyxContainer& container : root.GetSubContainers(QORSubContainers::SelfAndDescendants)) {
        if (UndoRedoContainer* const record = LocateContainerInUndoRedoEngine(container.GetImpl()))
            records.emplace_back(record);
    }
    return records;
}

HRESULT QOREModelUndoRedoManager::NotifyContainerEvent(Event event, const UndoRedoContainer& record)
{
    QOR_ASSERT_TEXT(record.HasCFlag(CONT_F_CONTYPE), "iContainerInfo.HasCFlag(CONT_F_CONTYPE)");
    return record.HasCFlag(CONT_F_DESIGNCONT) ? m_observers.SendContainer(event, *record.GetContainer()) : E_NOTIMPL;
}

HRESULT QOREModelUndoRedoManager::UpdateDocumentContext(QORDocument& document, TyxDocumentUndoRedoContext context)
{
    if (document.IsAKindOf("vmz"))
        return S_OK;
    if (const auto refusal = RefusalOfRegistration())
        return *refusal;
    if (const UndoRedoDocument* const record = LocateDocumentInUndoRedoEngine(&document))
        return record->IsInContext() ? S_FALSE : E_FAIL;

    // A document is registered and pending, or, when memory runs out on the way, unknown as before.
    const bool opening = context == TYX_NEWCONTEXTDOC || context == TYX_OPENCONTEXTDOC;
    UndoRedoDocument& record = RegisterDocument(document, opening ? TYX_DOC_OPENING : TYX_DOC_PENDING);
    bool collected = false;
    try {
        m_pendingDocuments.Append(record);
        if (m_collectingDocuments)
            collected = m_collectedDocuments.insert(&document).second;
        auto* const switchStep = dynamic_cast<QORTyxSpecialStepHandlerForSwitchInEditMode*>(m_stepHandler);
        if (m_switchInEditMode && switchStep)
            switchStep->AddDocument(document);
    } catch (...) {
        if (collected)
            m_collectedDocuments.erase(&document);
        m_pendingDocuments.Remove(&record);
        m_documents.Remove(&document);
        throw;
    }
    return S_OK;
}

HRESULT QOREModelUndoRedoManager::EndDocumentContext(QORDocument& document, bool succeeded, TyxDocumentUndoRedoContext)
{
    if (document.IsAKindOf("vmz"))
        return S_OK;
    if (const auto refusal = RefusalOfRegistration())
        return *refusal;
    UndoRedoDocument* const record = LocateDocumentInUndoRedoEngine(&document);
    if (!record)
        return E_FAIL;

    const bool addUndoOnContainer = varnholt::IsDefined<"TYXAddUndoOnContainer">();
    record->state = succeeded ? TYX_DOC_READY : TYX_DOC_FAILED;
    // A command that opened the document is undone with what it changed in it afterwards, as it is with what it
    // changed elsewhere: its changes are recorded from now on, not only from the next command.
    if (succeeded && RecordsIntoCommand()) {
        MakeReady(*record);
        return S_OK;
    }
    return UpdateAllContainerAtEnd(&document, succeeded, addUndoOnContainer ? CONT_F_UNDODIRTYM : CONT_F_DIRTYM);
}

bool QOREModelUndoRedoManager::RecordsIntoCommand() const
{
    const Transaction* const transaction = GetCurrentTransaction();
    return transaction && transaction != m_zeroTransaction.Get();
}

void QOREModelUndoRedoManager::MakeReady(UndoRedoDocument& record)
{
    const QORRef<UndoRedoDocument> keep = &record;
    m_pendingDocuments.Remove(&record);
    record.state = TYX_DOC_READY;
    record.containersUpdated = true;
    // The record has a document.
    static_cast<void>(UpdateAllContainerAtEnd(record.GetDocument(), true, CONT_F_UNDODIRTYM));
    for (const auto& container : RecordsOfContainers(*record.GetDocument())) {
        m_pendingContainers.Remove(container.Get());
        // Observers' failures are reported.
        static_cast<void>(NotifyContainerEvent(Event::ContainerInitialized, *container));
    }
}

HRESULT QOREModelUndoRedoManager::UpdateAllContainerAtEnd(QORDocument* document, bool succeeded, std::uint32_t flags)
{
    if (!document)
        return E_FAIL;
    for (const auto& record : RecordsOfContainers(*document)) {
        if (!succeeded) {
            record->AddFlags(CONT_F_FAILEDCTX);
            continue;
        }
        record->AddFlags(flags);
        record->ClearFlags(CONT_F_WAITINGCTX);
        if (m_switchInEditMode)
            // Observers' failures are reported.
            static_cast<void>(NotifyContainerEvent(Event::ContainerInitialized, *record));
    }
    return S_OK;
}

HRESULT QOREModelUndoRedoManager::RegisterContainerInUndoRedoEngine(QORDocument& document, QORBaseUnknown& container)
{
    if (const auto refusal = RefusalOfRegistration())
        return *refusal;
    // A container that memory allowed to register is pending too: when there is no room for it in the pending list,
    // one that had no record goes again, and one that had stays as it was.
    const UndoRedoDocument* const documentRecord = LocateDocumentInUndoRedoEngine(&document);
    if (!documentRecord) {
        m_pendingContainers.Reserve();
        m_pendingContainers.Append(RegisterContainer(document, container, 0));
        return E_FAIL;
    }

    const bool isNew = !LocateContainerInUndoRedoEngine(&container);
    const std::uint32_t flags = FlagsForContainerOf(*documentRecord);
    const QORRef<UndoRedoContainer> record = &RegisterContainer(document, container, CONT_F_DIRTYM);
    if (isNew || !documentRecord->IsInContext()) {
        try {
            m_pendingContainers.Append(*record);
        } catch (...) {
            if (isNew) {
                m_containers.Remove(record->GetContainer());
                CountRemoval();
            }
            throw;
        }
    }
    record->AddFlags(flags);
    if (flags == CONT_F_UNDODIRTYM)
        // Observers' failures are reported.
        static_cast<void>(NotifyContainerEvent(Event::ContainerInitialized, *record));
    return S_OK;
}

HRESULT QOREModelUndoRedoManager::DisableRecordOnContainer(QORBaseUnknown& container)
{
    UndoRedoContainer& record = RegisterOnDemand(container);
    record.ClearFlags(CONT_F_UNDODIRTYM);
    record.AddFlags(CONT_F_NORECORD);
    static_cast<void>(NotifyContainerEvent(Event::ContainerWithoutUndo, record));  // observers' failures are reported
    return S_OK;
}

HRESULT QOREModelUndoRedoManager::StartModelerInitStep(QORBaseUnknown& container)
{
    UndoRedoContainer& record = RegisterOnDemand(container);
    if (record.HasCFlag(CONT_F_INITEND | CONT_F_FAILEDCTX | CONT_F_DELETED))
        return E_ACCESSDENIED;
    if (record.HasCFlag(CONT_F_INITSTART))
        return S_FALSE;
    record.ClearFlags(CONT_F_UNDODIRTYM);
    record.AddFlags(CONT_F_INITSTART);
    return S_OK;
}

HRESULT QOREModelUndoRedoManager::EndModelerInitStep(QORBaseUnknown& container)
{
    UndoRedoContainer* const record = LocateContainerInUndoRedoEngine(&container);
    if (!record)
        return E_UNEXPECTED;
    if (record->HasCFlag(CONT_F_FAILEDCTX | CONT_F_DELETED))
        return E_ACCESSDENIED;
    if (record->HasCFlag(CONT_F_INITEND))
        return S_FALSE;
    record->AddFlags(CONT_F_INITEND | CONT_F_UNDODIRTYM);
    static_cast<void>(NotifyContainerEvent(Event::ContainerInitialized, *record));  // observers' failures are reported
    return S_OK;
}

void QOREModelUndoRedoManager::FlushPendingRegistrations()
{
    // Both are emptied as they are walked, since an observer may register or remove more.
    while (!m_pendingDocuments.IsEmpty()) {
        const QORRef<UndoRedoDocument> record = m_pendingDocuments.TakeFirst();
        if (record->state == TYX_DOC_REMOVED)
            continue;
        record->state = TYX_DOC_READY;
        record->containersUpdated = true;
        // The record has a document.
        static_cast<void>(UpdateAllContainerAtEnd(record->GetDocument(), true, CONT_F_UNDODIRTYM));
        for (const auto& container : RecordsOfContainers(*record->GetDocument()))
            // Observers' failures are reported.
            static_cast<void>(NotifyContainerEvent(Event::ContainerInitialized, *container));
    }
    for (int left = m_pendingContainers.Size(); left > 0 && !m_pendingContainers.IsEmpty(); --left)
        SettlePendingContainer(*m_pendingContainers.TakeFirst());
}

void QOREModelUndoRedoManager::SettlePendingContainer(UndoRedoContainer& record)
{
    if (record.HasCFlag(CONT_F_DELETED))
        return;

    if (!record.HasAllCFlags(CONT_F_UNDODIRTYM) || record.HasCFlag(CONT_F_WAITINGCTX)) {
        record.ClearFlags(CONT_F_WAITINGCTX);
        record.AddFlags(CONT_F_UNDODIRTYM);
    } else {
        QORDocument* const document = record.GetDocument();
        QOR_ASSERT_TEXT(document, "pDoc");
        RegisterDocument(*document, TYX_DOC_READY);
    }
    static_cast<void>(NotifyContainerEvent(Event::ContainerInitialized, record));  // observers' failures are reported
}

void QOREModelUndoRedoManager::MarkRemoved(UndoRedoContainer& record)
{
    const QORRef<UndoRedoContainer> keep = &record;
    static_cast<void>(NotifyContainerEvent(Event::ContainerRemoved, record));  // observers' failures are reported
    record.MarkDeleted();
    m_pendingContainers.Remove(keep.Get());
}

void QOREModelUndoRedoManager::MarkRemoved(UndoRedoDocument& record)
{
    record.state = TYX_DOC_REMOVED;
    for (const auto& container : RecordsOfContainers(*record.GetDocument())) {
        if (!container->HasCFlag(CONT_F_DELETED))
            MarkRemoved(*container);
    }
}

bool QOREModelUndoRedoManager::MayForgetRemoved() const
{
    switch (m_mode) {
    case TYX_UNR_CONCATENATE:
    case TYX_UNR_DELETE:
    case TYX_UNR_PURGE:
    case TYX_UNR_SELECTIVEPURGE:
    case TYX_UNR_END:
        return false;
    default:
        return !m_replaying;
    }
}

void QOREModelUndoRedoManager::ForgetChangesOf(std::span<const QORRef<UndoRedoContainer>> records)
{
    for (const QORRef<UndoRedoContainer>& record : records) {
        if (QORBaseUnknown* const container = record->GetContainer())
            PurgeContainer(*container);
    }
}

HRESULT QOREModelUndoRedoManager::UpdateUndoRedoEngineAboutContainerRemoval(QORBaseUnknown& container)
{
    UndoRedoContainer* const record = LocateContainerInUndoRedoEngine(&container);
    // What the commands did to a container that leaves is taken out of them, whether the removal is a command's,
    // which forgets them all, or comes after an undo or a redo, when the commands go on without it.
    if (record && !record->HasCFlag(CONT_F_DELETED) && MayForgetRemoved()) {
        const QORRef<UndoRedoContainer> kept = record;
        ForgetChangesOf({&kept, 1});
        if (m_mode == TYX_UNR_PLAY)
            MarkRemoved(*record);
    }
    if (!AcceptsRemovals()) {
        if (m_mode == TYX_UNR_PLAY && m_pendingContainers.Contains(record))
            MarkRemoved(*record);
        return m_mode == TYX_UNR_PLAY || m_mode == TYX_UNR_END ? S_OK : S_FALSE;
    }
    if (!record)
        return S_OK;
    if (record->HasCFlag(CONT_F_DELETED))
        return S_FALSE;

    const bool wasUndoable = !record->HasCFlag(CONT_F_NORECORD | CONT_F_FAILEDCTX);
    MarkRemoved(*record);
    if (m_mode == TYX_UNR_RECORD && wasUndoable)
        ManageError(TYXUNDO_IRREVERSIBLE_OPERATION);
    return S_OK;
}

HRESULT QOREModelUndoRedoManager::UpdateUndoRedoEngineAboutDocumentRemoval(QORDocument& document)
{
    QOR_ASSERT_TEXT(m_mode != TYX_UNR_CONCATENATE && m_mode != TYX_UNR_SELECTIVEPURGE, "0");
    if (m_mode == TYX_UNR_END)
        return S_OK;
    UndoRedoDocument* const record = LocateDocumentInUndoRedoEngine(&document);
    if (record && record->state != TYX_DOC_REMOVED && MayForgetRemoved()) {
        if (!m_chain.IsEmpty())  // an empty log holds nothing of its containers to forget
            ForgetChangesOf(RecordsOfContainers(document));
        if (m_mode == TYX_UNR_PLAY) {
            MarkRemoved(*record);
            return S_OK;
        }
    }
    if (!record || !(AcceptsRemovals() || (m_mode == TYX_UNR_PLAY && m_pendingDocuments.Contains(record))))
        return S_FALSE;

    // A document that never became ready, as one whose open failed while it was read or after, or that the operation
    // which opened it within the command takes back, is where it was before the command: undoing the command needs
    // nothing of it. Whether it became ready is read before the record is marked removed.
    const bool neverReady = record->state == TYX_DOC_FAILED || record->IsInContext();
    MarkRemoved(*record);
    const bool stepsCount = !varnholt::IsDefined<"notFixUnloadDocBug">();
    if (m_mode == TYX_UNR_RECORD || (m_mode == TYX_UNR_DISABLED_BYINHIBITORS && stepsCount)) {
        const bool cameDuringStep = m_collectedDocuments.erase(&document) != 0;
        const bool takenBack = record->takenBack && record->cameWithin != 0 && record->cameWithin == CurrentId();
        if (m_chain.Current() && !cameDuringStep && !takenBack && !neverReady && IsObservedDocumentType(document))
            ManageError(TYXUNDO_IRREVERSIBLE_OPERATION);
    }
    return S_OK;
}

HRESULT QOREModelUndoRedoManager::UpdateUndoRedoEngineAboutTakenBackDocument(QORDocument& document)
{
    UndoRedoDocument* const record = LocateDocumentInUndoRedoEngine(&document);
    if (!record)
        return S_FALSE;
    record->takenBack = true;
    return S_OK;
}

void QOREModelUndoRedoManager::RemoveRegistrations(QORDocument* document, QORBaseUnknown* container)
{
    if (container) {
        if (const QORRef<UndoRedoContainer> record = LocateContainerInUndoRedoEngine(container)) {
            m_pendingContainers.Remove(record.Get());
            m_containers.Remove(record->GetContainer());
            CountRemoval();
        }
        return;
    }

    QOR_ASSERT_TEXT(document, "iDoc");
    QOR_ASSERT_TEXT(document->IsNull(), "iDoc->IsNull()");
    m_collectedDocuments.erase(document);
    m_pendingDocuments.Remove(LocateDocumentInUndoRedoEngine(document));
    m_documents.Remove(document);
}

void QOREModelUndoRedoManager::ClearRegistrations()
{
    // What dies here may call back, and must find the tables already empty. The pending lists only share their
    // records with the tables, which let go of them last.
    const auto documents = std::exchange(m_documents, {});
    const auto containers = std::exchange(m_containers, {});
    const auto pendingDocuments = std::exchange(m_pendingDocuments, {});
    const auto pendingContainers = std::exchange(m_pendingContainers, {});
    CountRemoval();
    m_collectedDocuments.clear();
}
