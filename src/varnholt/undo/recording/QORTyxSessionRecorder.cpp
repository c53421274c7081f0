#include "varnholt/undo/recording/QORTyxSessionRecorder.h"

#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORTyxDocUpdateStampServices.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/document/session/QORTyxSessionPrivateData.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/errors/QORStackTrace.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/platform/undo/QORWixSpecialStepHandler.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/recording/QORTyxComponentRecorder.h"
#include "varnholt/undo/services/QORTyxSessionUndoInternalServices.h"
#include "varnholt/undo/services/SessionUndoErrorManager.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

using enum TyxRecordMode;

namespace {

constexpr std::pair<std::uint32_t, const char*> kFlagNames[] = {
    {CONT_F_INITSTART, "CONT_F_INITSTART"},   {CONT_F_INITEND, "CONT_F_INITEND"},
    {CONT_F_WAITINGCTX, "CONT_F_WAITINGCTX"}, {CONT_F_FAILEDCTX, "CONT_F_FAILEDCTX"},
    {CONT_F_DELETED, "CONT_F_DELETED"},       {CONT_F_DIRTYM, "CONT_F_DIRTYM"},
    {CONT_F_UNDOM, "CONT_F_UNDOM"},           {CONT_F_NORECORD, "CONT_F_NORECORD"},
};

/// Containers that are expected to become dirty while undo is denied.
constexpr std::string_view kHarmlessContainers[] = {"QORWuddModelCont", "QORWuddClipboardCont", "QORWuddStartupCont"};

unsigned g_initialisationCount = 0;

bool IsTracing()
{
    return UndoErrorManager().IsDebugging(SessionUndoDebug::Record);
}

const char* ClassOf(const QORBaseUnknown* container)
{
    return container ? container->IsA() : "NullCont";
}

int NumberOf(const QORTyxSessionUndoRedoTransaction* transaction)
{
    return transaction ? static_cast<int>(transaction->GetId()) : -1;
}

TyxSpecialStepType RunningStepType(const QOREModelUndoRedoManager* manager)
{
    const QORWixSpecialStepHandler* const handler = manager ? manager->GetSpecialStepHandler() : nullptr;
    return handler ? handler->GetSpecialStepType() : TyxSpecialStepType::None;
}

/// A dirtying change while documents are collected is one that the log cannot take back.
void MakeIrreversibleWhileCollecting(const QOREModelUndoRedoManager* manager)
{
    if (RunningStepType(manager) == TyxSpecialStepType::CollectDocuments) {
        QORTyxSessionUndoInternalServices::GetSessionUndoObject().ManageError(TYXUNDO_IRREVERSIBLE_OPERATION,
                                                                              TYX_UNR_DISABLED_BYINHIBITORS);
    }
}

/// How the handling mode of a running special step enters into a record mode.
enum class InStep : std::uint8_t {
    Ignored,        ///< the record mode holds whatever the step
    Decides,        ///< the record mode holds outside a step; in a step, the step's handling mode decides
    AlwaysDecides,  ///< the handling mode decides, also outside a step
    DeniesDirty,    ///< the record mode holds unless the step denies dirty marking, which disables recording
};

struct ModeRule {
    TyxRecordMode mode;
    InStep inStep;
};

/// The record mode in each of the manager's modes, for a container with undo and dirty management and for one with
/// dirty management alone.
struct ModeRow {
    ModeRule withUndo;
    ModeRule dirtyOnly;
};

constexpr ModeRow kModeRows[] = {
    {{Undefined, InStep::Ignored}, {Undefined, InStep::Ignored}},              // TYX_UNR_NOTSTARTED
    {{DirtyOnlyInInit, InStep::Decides}, {DirtyOnlyInInit, InStep::Decides}},  // TYX_UNR_INIT
    {{Record, InStep::Decides}, {DirtyOnly, InStep::DeniesDirty}},             // TYX_UNR_RECORD
    {{Replaying, InStep::Ignored}, {Replaying, InStep::Ignored}},              // TYX_UNR_PLAY
    {{DirtyOnly, InStep::Decides}, {Disabled, InStep::Decides}},               // TYX_UNR_LOCKED
    {{Undefined, InStep::AlwaysDecides}, {DirtyOnly, InStep::DeniesDirty}},    // TYX_UNR_DISABLED_BYINHIBITORS
    {{DirtyOnly, InStep::Decides}, {Disabled, InStep::Decides}},               // TYX_UNR_CONCATENATE
    {{DirtyOnly, InStep::Decides}, {Disabled, InStep::Decides}},               // TYX_UNR_DELETE
    {{DirtyOnly, InStep::Decides}, {Disabled, InStep::Decides}},               // TYX_UNR_PURGE
    {{DirtyOnly, InStep::Decides}, {Disabled, InStep::Decides}},               // TYX_UNR_SELECTIVEPURGE
    {{Disabled, InStep::Ignored}, {Disabled, InStep::Ignored}},                // TYX_UNR_END
    {{DirtyOnly, InStep::DeniesDirty}, {DirtyOnly, InStep::DeniesDirty}},      // TYX_UNR_RESET
};

TyxRecordMode Apply(ModeRule rule, TyxHandlingMode handling)
{
    if (handling == TYX_HM_DENYNONE && rule.inStep != InStep::AlwaysDecides)
        return rule.mode;  // the rule of every change outside a special step
    switch (rule.inStep) {
    case InStep::Decides:
    case InStep::AlwaysDecides:
        return QORWixSessionRecorder::TyxHandlingModeToTyxRecordMode(handling);
    case InStep::DeniesDirty:
        return DeniesDirty(handling) ? Disabled : rule.mode;
    case InStep::Ignored:
        break;
    }
    return rule.mode;
}

/// The mode of a recorder on a registered container, and the transaction that it records into, which is left as it is
/// when the container's state alone decides.
TyxRecordMode ChooseMode(const UndoRedoContainer& record, const QOREModelUndoRedoManager& manager,
                         QORTyxSessionUndoRedoTransaction*& transaction)
{
    if (record.HasCFlag(CONT_F_FILTEREDCONT | CONT_F_WAITINGCTX | CONT_F_FAILEDCTX | CONT_F_DELETED)
        || record.GetContainer()->IsNull())
        return NotReady;
    if (!record.HasCFlag(CONT_F_DIRTYM)) {
        return record.HasCFlag(CONT_F_NORECORD) ? Disabled : record.HasCFlag(CONT_F_INITSTART) ? NotReady : Undefined;
    }

    // Only containers of observed document types get this far: the filtered ones are not ready.
    QOR_ASSERT_TEXT(record.HasCFlag(CONT_F_DESIGNCONT), "ContInfo->HasCFlag(CONT_F_DESIGNCONT)");
    TyxUndoRedoMode mode;
    TyxHandlingMode handling;
    transaction = manager.GetRecordingState(mode, handling, TYX_R_CONTAINER);
    if (mode > TYX_UNR_RESET)
        return Undefined;
    const ModeRow& row = kModeRows[static_cast<std::size_t>(mode)];
    const bool undoable = record.HasCFlag(CONT_F_UNDOM);
    QOR_ASSERT_TEXT(!undoable || mode != TYX_UNR_RESET || !transaction, "m_CurrentTransaction==0");
    const TyxRecordMode chosen = Apply(undoable ? row.withUndo : row.dirtyOnly, handling);
    if (undoable && chosen == ALLDISABLEDBYSTEPHANDLER) [[unlikely]] {
        UndoErrorManager().LogSessionUndoMCStack(
            SessionUndoWarning::ContainerRecorderDenied,
            "TYX_R_CONTAINER Recorder is initialized with mode ALLDISABLEDBYSTEPHANDLER",
            ClassOf(record.GetContainer()));
    }
    return chosen;
}

/// Whether a change in a mode that keeps no memento touches older-generation data, which refuses it. In line: each
/// change that keeps no memento asks it.
[[gnu::always_inline]] inline bool RefusesWithoutMemento(TyxRecordMode mode, QORTyxDocumentSD* descriptor,
                                                         bool authoring, const QORTyxUndoRedoMementoFactory& factory)
{
    if (mode == Undefined || mode == Replaying || mode == NotReady)
        return false;
    // Only data under an authoring descriptor can be of the older generation, and most documents have none.
    return authoring && varnholt::IsCheckedForReadOnly(factory.GetAllFlags())
           && QORTyxSessionPrivateData::IsGubNativeReadOnlyContainer(descriptor)
           && QORTyxSessionPrivateData::RaiseGubNativeModificationError();
}

/// The same out of line, for a recorder's own road, which keeps its registers for the memento that it mostly keeps.
[[gnu::noinline]] bool RefusesWithoutMementoApart(TyxRecordMode mode, QORTyxDocumentSD* descriptor, bool authoring,
                                                  const QORTyxUndoRedoMementoFactory& factory)
{
    return RefusesWithoutMemento(mode, descriptor, authoring, factory);
}

[[nodiscard]] HRESULT AskManager(HRESULT (QOREModelUndoRedoManager::*operation)(QORBaseUnknown&),
                                 QORBaseUnknown* container)
{
    QOREModelUndoRedoManager* const manager = QORTyxSessionUndoInternalServices::FindRunningManager();
    return container && manager ? (manager->*operation)(*container) : E_FAIL;
}

}  // namespace

bool varnholt::IsCheckedForReadOnly(std::uint8_t factoryFlags)
{
    static const int checked = QORQuvGetIntEnvValue("TYX_GubINZilNonDirtyfyingModificationError", 1) != 0
                                   ? TYX_MODIFYING
                                   : TYX_MODIFYING | TYX_DIRTY;
    return (factoryFlags & (checked | TYX_READONLY_EXEMPT)) == checked;
}

QORTyxSessionRecorder::QORTyxSessionRecorder(QORBaseUnknown* container)
    : QORWixSessionRecorder(TYX_R_CONTAINER)
{
    InitForContainer(container);
}

QORTyxSessionRecorder::QORTyxSessionRecorder(QORBaseUnknown& container, QORDocument* document,
                                             QORTyxKeptContainerRecord& kept)
    : QORWixSessionRecorder(TYX_R_CONTAINER)
{
    Refresh(container, kept);
    InitForRecord(kept.m_manager, kept.m_record, document, [&] { return KeptOrChosenMode(kept, m_transaction); });
}

QORTyxSessionRecorder::QORTyxSessionRecorder(QORTyxKeptContainerRecord& kept, QORDocument* document, TyxRecordMode mode,
                                             QORTyxSessionUndoRedoTransaction* transaction)
    : QORWixSessionRecorder(TYX_R_CONTAINER)
{
    InitForRecord(kept.m_manager, kept.m_record, document, [&] {
        m_transaction = transaction;
        return mode;
    });
}

HRESULT QORTyxSessionRecorder::RecordThroughKept(QORBaseUnknown& container, QORDocument* document,
                                                 QORTyxKeptContainerRecord& kept,
                                                 const QORTyxUndoRedoMementoFactory& factory, QORTyxMementoId& id)
{
    Refresh(container, kept);
    QORTyxSessionUndoRedoTransaction* transaction = nullptr;
    TyxRecordMode mode = Undefined;
    if (kept.m_record) {
        QOR_ASSERT_TEXT(kept.m_record->HasCFlag(CONT_F_CONTYPE), "!ContInfo || ContInfo->HasCFlag(CONT_F_CONTYPE)");
        mode = KeptOrChosenMode(kept, transaction);
    }
    // A recorder that keeps a memento, or that may tell of its record, is made as the constructor makes it; so is one
    // denied by a special step, which a save's or a local save's reports. Whether records are told is read once.
    static const bool told = IsTracing() || varnholt::IsDefined<"TYX_DEBDIRTYFORGWIN">();
    if (!kept.m_record || KeepsMementos(mode) || mode == ALLDISABLEDBYSTEPHANDLER || told)
        return QORTyxSessionRecorder(kept, document, mode, transaction).RecordMemento(factory, id);
    ++g_initialisationCount;  // as the recorder's initialisation counts it, for the traces that number them
    return AnswerAndMarkWithoutMemento(mode, kept.m_manager, document ? document : kept.m_record->GetDocument(),
                                       factory);
}

// In line in its caller, which takes this road for each change that keeps no memento.
[[gnu::always_inline]] inline HRESULT
QORTyxSessionRecorder::AnswerAndMarkWithoutMemento(TyxRecordMode mode, const QOREModelUndoRedoManager* manager,
                                                   QORDocument* document, const QORTyxUndoRedoMementoFactory& factory)
{
    QORTyxDocumentSD* const descriptor = QORTyxWDoc::GetDocumentSD(document);
    if (RefusesWithoutMemento(mode, descriptor, descriptor && descriptor->HasAuthoringFormat(), factory))
        return E_FAIL;
    const HRESULT answer = AnswerWithoutMemento(mode);
    if (FAILED(answer) || (factory.GetAllFlags() & TYX_DIRTY) == 0)
        return answer;
    MakeIrreversibleWhileCollecting(manager);
    QOR_ASSERT_TEXT(document, "oUndoRedoData.m_doc");
    // As MarkDirty touches in these modes: no undo takes the mark back. The answer is the mode's.
    static_cast<void>(QORTyxDocUpdateStampServices::TouchNonUndoableUpdateStamp(document));
    return answer;
}

void QORTyxSessionRecorder::Refresh(QORBaseUnknown& container, QORTyxKeptContainerRecord& kept)
{
    const std::uint64_t removedRecords = QOREModelUndoRedoManager::CountRemovedContainerRecords();
    if (!kept.m_record || kept.m_removedRecords != removedRecords) {
        kept.m_removedRecords = removedRecords;
        kept.m_chosen = false;
        kept.m_manager = QORTyxSessionUndoInternalServices::FindSessionUndoObject();
        kept.m_record = kept.m_manager ? kept.m_manager->LocateContainerInUndoRedoEngine(&container) : nullptr;
    }
}

HRESULT QORTyxSessionRecorder::RefusalOfEveryMemento(QORBaseUnknown& container, QORTyxKeptContainerRecord& kept)
{
    Refresh(container, kept);
    // As InitForRecord chooses the mode, and RecordMemento answers in a mode that keeps no memento.
    QORTyxSessionUndoRedoTransaction* transaction = nullptr;
    const TyxRecordMode mode = kept.m_record ? KeptOrChosenMode(kept, transaction) : Undefined;
    const HRESULT answer = KeepsMementos(mode) ? S_OK : AnswerWithoutMemento(mode);
    return FAILED(answer) ? answer : S_OK;
}

// In line in its callers, which ask it for each change of a container that keeps its record.
[[gnu::always_inline]] inline TyxRecordMode
QORTyxSessionRecorder::KeptOrChosenMode(QORTyxKeptContainerRecord& kept, QORTyxSessionUndoRedoTransaction*& transaction)
{
    UndoRedoContainer& record = *kept.m_record;
    if (record.GetContainer()->IsNull())
        return NotReady;
    if (!kept.m_chosen || kept.m_chosenWithFlags != record.GetFlags()
        || !(kept.m_chosenIn == kept.m_manager->GetDecidingState()))
        return ChooseAndKeepMode(kept, transaction);
    transaction = kept.m_transaction;
    return kept.m_mode;
}

TyxRecordMode QORTyxSessionRecorder::ChooseAndKeepMode(QORTyxKeptContainerRecord& kept,
                                                       QORTyxSessionUndoRedoTransaction*& transaction)
{
    const TyxRecordingState state = kept.m_manager->GetDecidingState();
    const TyxRecordMode mode = ChooseMode(*kept.m_record, *kept.m_manager, transaction);
    // A special step decides the mode by counts of its own, and a choice in one may warn each time.
    kept.m_chosen = state.mode != TYX_UNR_DISABLED_BYINHIBITORS && state.handling == TYX_HM_DENYNONE;
    kept.m_chosenIn = state;
    kept.m_chosenWithFlags = kept.m_record->GetFlags();
    kept.m_mode = mode;
    kept.m_transaction = transaction;
    return mode;
}

void QORTyxSessionRecorder::UpdateInternals(QORBaseUnknown* container)
{
    m_transaction = nullptr;
    m_mode = Undefined;
    m_recordedObject = nullptr;
    m_record = nullptr;
    m_repRef = nullptr;
    m_keeps = false;
    m_document = nullptr;
    m_descriptor = nullptr;
    m_authoring = false;
    InitForContainer(container);
}

void QORTyxSessionRecorder::InitForContainer(QORBaseUnknown* container)
{
    const QOREModelUndoRedoManager* const manager = QORTyxSessionUndoInternalServices::FindSessionUndoObject();
    UndoRedoContainer* const record = manager ? manager->LocateContainerInUndoRedoEngine(container) : nullptr;
    InitForRecord(manager, record, nullptr, [&] { return ChooseMode(*record, *manager, m_transaction); });
}

template <class Choose>
void QORTyxSessionRecorder::InitForRecord(const QOREModelUndoRedoManager* manager, UndoRedoContainer* record,
                                          QORDocument* document, Choose choose)
{
    m_manager = manager;
    if (record) {
        QOR_ASSERT_TEXT(record->HasCFlag(CONT_F_CONTYPE), "!ContInfo || ContInfo->HasCFlag(CONT_F_CONTYPE)");
        m_record = record;
        m_mode = choose();
        m_keeps = KeepsMementos();
        m_document = document ? document : m_record->GetDocument();
        m_descriptor = QORTyxWDoc::GetDocumentSD(m_document);
        m_authoring = m_descriptor && m_descriptor->HasAuthoringFormat();
        // Only a kept memento is given its owner and recorded through the representation reference: a recorder that
        // keeps none reads neither.
        if (m_keeps) {
            m_recordedObject = record->GetContainer();
            if (m_descriptor)
                m_repRef = m_descriptor->GetComponentId().GetObjectInSession();
        }
    }

    m_number = ++g_initialisationCount;
    m_tracing = IsTracing();
    if (m_tracing)
        TraceInitialisation();
}

HRESULT QORTyxSessionRecorder::RecordMemento(const QORTyxUndoRedoMementoFactory& factory, QORTyxMementoId& id)
{
    if (m_mode == ALLDISABLEDBYSTEPHANDLER) {
        const TyxSpecialStepType step = RunningStepType(m_manager);
        if (step == TyxSpecialStepType::Save || step == TyxSpecialStepType::LocalSave)
            QORQuvError(__FILE__, __LINE__, "UNDO/DIRTY", "Record Memento During Save/LocalSave");
    }
    if (!m_keeps) {
        if (RefusesWithoutMementoApart(m_mode, m_descriptor, m_authoring, factory))
            return E_FAIL;
        // Nothing is stored in these modes: the answer is the mode's, and only the dirty marking remains.
        const HRESULT answer = AnswerWithoutMemento(m_mode);
        if (SUCCEEDED(answer)) {
            QORTyxUndoRedoData data;
            // Without a memento, nothing takes the document's data.
            static_cast<void>(ProcessAfterRecord(factory, data, false));
        }
        return answer;
    }

    QORWixUndoRedoMemento* memento = nullptr;
    const HRESULT stored = StoreMemento(factory, id, memento);
    QOR_RETURN_IF_FAILED(stored);

    // Making the document dirty tells listeners, which may do anything to the log.
    const QORRef<QORTyxUndoRedoMemento> recorded = static_cast<QORTyxUndoRedoMemento*>(memento);
    const bool modifiesNothing = NumberOf(m_transaction) > 0 && (factory.GetAllFlags() & TYX_MODIFYING) == 0;
    QORTyxUndoRedoData data;
    const HRESULT marked = ProcessAfterRecord(factory, data, recorded != nullptr);
    if (modifiesNothing)
        return S_FALSE;
    if (SUCCEEDED(marked) && recorded && data.document)
        recorded->SetDocumentData(data);
    return stored;
}

HRESULT QORTyxSessionRecorder::StoreMemento(const QORTyxUndoRedoMementoFactory& factory, QORTyxMementoId& id,
                                            QORWixUndoRedoMemento*& memento)
{
    if (QORComponentId component; m_repRef && SUCCEEDED(QORComponentId::Get(m_repRef.Get(), component))) {
        const HRESULT result = QORTyxComponentRecorder(component).RecordMemento(factory, id, &memento);
        // A selective purge goes by container, whichever recorder stored the memento.
        if (memento && memento->GetOwnerKey() == QORWixUndoRedoMemento::OwnerKeyOf(m_repRef->GetImpl()))
            memento->SetOwnerKey(QORWixUndoRedoMemento::OwnerKeyOf(m_recordedObject.Get()));
        return result;
    }
    if (CheckGubNativeReadOnly(factory))
        return E_FAIL;
    return QORWixSessionRecorder::RecordMemento(factory, id, &memento);
}

bool QORTyxSessionRecorder::CheckGubNativeReadOnly(const QORTyxUndoRedoMementoFactory& factory) const
{
    return m_transaction && varnholt::IsCheckedForReadOnly(factory.GetAllFlags())
           && QORTyxSessionPrivateData::IsReadOnlyContainer(m_record.Get())
           && QORTyxSessionPrivateData::CancelGubNativeModification();
}

HRESULT QORTyxSessionRecorder::ProcessAfterRecord(const QORTyxUndoRedoMementoFactory& factory, QORTyxUndoRedoData& data,
                                                  bool recorded)
{
    const bool dirties = (factory.GetAllFlags() & TYX_DIRTY) != 0;
    if (m_mode == RecordWithoutDirty) {
        if (dirties) {
            UndoErrorManager().LogSessionUndoMCStack(SessionUndoWarning::DirtyImpactDenied, "Dirty impact is denied",
                                                     factory.GetType(), TraceDebugMode(m_mode));
        }
        return S_FALSE;
    }
    if (dirties)
        return MarkDirty(factory, data, recorded);

    if (m_tracing) {
        TraceAfterRecord(
            factory, "TYX-SUDO : QORTyxSessionRecorder::ProcessAfterRecord[%d] Trs #%d mode=(%s) : [%s] Nothing done "
                     "cont[%s,0x%X] \n");
    }
    return S_FALSE;
}

HRESULT QORTyxSessionRecorder::MarkDirty(const QORTyxUndoRedoMementoFactory& factory, QORTyxUndoRedoData& data,
                                         bool recorded)
{
    MakeIrreversibleWhileCollecting(m_manager);
    data.document = m_document;
    QOR_ASSERT_TEXT(data.document, "oUndoRedoData.m_doc");
    if (m_authoring)
        data.streamDescriptorStamp = m_descriptor->GetSessionStamp();
    // A change that no memento holds, because this mode keeps none or because the representation's recorder kept
    // none, is one that no undo takes back: undoing those before it must not bring the document back to its file.
    const bool undoable = m_keeps && recorded;
    const bool reportsImpact = !m_keeps && varnholt::IsDefined<"TYX_DEBDIRTYFORGWIN">();
    if (m_tracing || reportsImpact) [[unlikely]]
        return MarkDirtyTold(factory, data, undoable, reportsImpact);
    return undoable ? QORTyxDocUpdateStampServices::TouchUpdateStamp(data.document, data.updateStamp)
                    : QORTyxDocUpdateStampServices::TouchNonUndoableUpdateStamp(data.document);
}

HRESULT QORTyxSessionRecorder::MarkDirtyTold(const QORTyxUndoRedoMementoFactory& factory, QORTyxUndoRedoData& data,
                                             bool undoable, bool reportsImpact)
{
    if (m_tracing) {
        TraceAfterRecord(factory, "TYX-SUDO : QORTyxSessionRecorder::ProcessAfterRecord[%d] Trs #%d mode=(%s) : [%s] "
                                  "Has Flag(TYX_DIRTY) cont[%s,0x%X] \n");
    }
    if (reportsImpact)
        ReportDirtyImpact(factory);

    const HRESULT result = undoable ? QORTyxDocUpdateStampServices::TouchUpdateStamp(data.document, data.updateStamp)
                                    : QORTyxDocUpdateStampServices::TouchNonUndoableUpdateStamp(data.document);
    if (FAILED(result) && m_tracing) {
        std::fprintf(
            stderr,
            "[E] TYX-SUDO : QORTyxSessionRecorder::ProcessAfterRecord[%d] => TouchUpdateStamp FAILED rc=0x%X \n",
            m_number, result);
    }
    return result;
}

bool QORTyxSessionRecorder::NeverRecord(QORBaseUnknown* container) const
{
    if (!container)
        return true;
    const QOREModelUndoRedoManager* const manager = QORTyxSessionUndoInternalServices::FindSessionUndoObject();
    const UndoRedoContainer* const record = manager ? manager->LocateContainerInUndoRedoEngine(container) : nullptr;
    return record && !record->HasCFlag(CONT_F_CONTYPE) && (record->HasCFlag(CONT_F_NORECORD) || m_mode == Disabled);
}

HRESULT QORTyxSessionRecorder::StartModelerInitStep(QORBaseUnknown* container)
{
    return AskManager(&QOREModelUndoRedoManager::StartModelerInitStep, container);
}

HRESULT QORTyxSessionRecorder::EndModelerInitStep(QORBaseUnknown* container)
{
    return AskManager(&QOREModelUndoRedoManager::EndModelerInitStep, container);
}

HRESULT QORTyxSessionRecorder::DisableRecordOnContainer(QORBaseUnknown* container)
{
    return AskManager(&QOREModelUndoRedoManager::DisableRecordOnContainer, container);
}

void QORTyxSessionRecorder::TraceInitialisation() const
{
    std::fprintf(stderr, "TYX-SUDO : QORTyxSessionRecorder::Init[%d] Trs #%d mode=(%s) : cont[%s,0x%X]\n", m_number,
                 NumberOf(m_transaction), TraceDebugMode(m_mode), ClassOf(RecordedContainer()),
                 QORWixUndoRedoMemento::ShownKeyOf(RecordedContainer()));
    if (m_mode == Record)
        return;

    std::fputs(m_record ? "\tTYX-SUDO : UndoRedoContainer status :\n\t\t" : " UNKNOWN container", stderr);
    for (const auto& [flag, name] : kFlagNames) {
        if (m_record && m_record->HasCFlag(flag))
            std::fprintf(stderr, "%s ", name);
    }
    std::fputs("\n", stderr);
}

void QORTyxSessionRecorder::TraceAfterRecord(const QORTyxUndoRedoMementoFactory& factory, const char* format) const
{
    std::fprintf(stderr, format, m_number, NumberOf(m_transaction), TraceDebugMode(m_mode), factory.GetType(),
                 ClassOf(RecordedContainer()), QORWixUndoRedoMemento::ShownKeyOf(RecordedContainer()));
}

void QORTyxSessionRecorder::ReportDirtyImpact(const QORTyxUndoRedoMementoFactory& factory) const
{
    if (std::ranges::count(kHarmlessContainers, ClassOf(RecordedContainer())) != 0)
        return;
    const QOREModelUndoRedoManager& manager = QORTyxSessionUndoInternalServices::GetSessionUndoObject();
    if (manager.GetMode() != TYX_UNR_DISABLED_BYINHIBITORS || manager.GetHandlingMode() != TYX_HM_DENYUNDOREDO)
        return;

    std::fprintf(stderr, "\n[E] TYX-DIRTY : Dirty impact is detected _recordertag[%d], modif %s mode %s in %s\n",
                 m_number, factory.GetType(), TraceDebugMode(m_mode), ClassOf(RecordedContainer()));
    std::fputs(QORStackTrace::GetTrace().ToText().c_str(), stderr);
}
