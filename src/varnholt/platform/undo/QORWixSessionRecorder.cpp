/*
 * Decides how a session object records its changes and hands its mementos to the open transaction.
 * Joining asks the registered provider for the transaction, the undo mode and the step's handling
 * mode, and derives the record mode from the last two. Recording then depends on both the mode and
 * the transaction, so a recorder has to join before it can keep a memento.
 */
#include "varnholt/platform/undo/QORWixSessionRecorder.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/undo/QORTyxSessionUndoRedoTransaction.h"

#include <iterator>

namespace {

// Indexed by the numeric value of TyxRecordMode, so the order must follow that enumeration. Entry
// 0 also serves for values outside the table.
constexpr const char* kModeNames[] = {
    "UNDEFINED",          "DISABLED",        "REPLAYING", "NOTREADY", "RECORDINSTEP", "ALLDISABLEDBYSTEPHANDLER",
    "RECORDWITHOUTDIRTY", "DIRTYONLYINSTEP", "RECORD",    "RESERVED", "DIRTYONLY",    "DIRTYONLYININIT",
};

}  // namespace

QORWixTransactionProvider& GetQORWixTransactionStatic()
{
    // Null until a provider is assigned through the returned reference.
    static QORWixTransactionProvider provider = nullptr;
    return provider;
}

QORWixSessionRecorder::ObjectState QORWixSessionRecorder::GetState() const
{
    return m_mode == TyxRecordMode::Undefined ? ObjectState::Uninitialized : ObjectState::Initialized;
}

const char* QORWixSessionRecorder::TraceDebugMode(TyxRecordMode mode)
{
    const auto index = static_cast<std::size_t>(mode);
    return kModeNames[index < std::size(kModeNames) ? index : 0];
}

TyxRecordMode QORWixSessionRecorder::TyxHandlingModeToTyxRecordMode(WixHandlingMode handling)
{
    QOR_ASSERT_TEXT(handling <= TYX_HM_DENYALL, "0");
    // Undo and dirty are denied independently, which gives four modes. Denying only dirty, for
    // example, gives RecordWithoutDirty.
    if (DeniesUndo(handling))
        return DeniesDirty(handling) ? TyxRecordMode::ALLDISABLEDBYSTEPHANDLER : TyxRecordMode::DirtyOnlyInStep;
    return DeniesDirty(handling) ? TyxRecordMode::RecordWithoutDirty : TyxRecordMode::RecordInStep;
}

QORTyxSessionUndoRedoTransaction*
QORWixSessionRecorder::GetCurrentTransaction(TyxRecorderType type, WixUndoRedoMode& mode, WixHandlingMode& handling)
{
    // Set before the provider is called: without one, the caller gets null, NotStarted and
    // TYX_HM_DENYNONE, from which SetRecordMode makes Undefined.
    mode = WixUndoRedoMode::NotStarted;
    handling = TYX_HM_DENYNONE;
    const QORWixTransactionProvider provider = GetQORWixTransactionStatic();
    return provider ? provider(type, mode, handling) : nullptr;
}

void QORWixSessionRecorder::SetRecordMode(WixUndoRedoMode mode, WixHandlingMode handling)
{
    // A step that denies something overrides the plain mode: Record with only dirty denied becomes
    // RecordWithoutDirty, not Record.
    const auto unlessInStep = [&](TyxRecordMode plain) {
        return handling == TYX_HM_DENYNONE ? plain : TyxHandlingModeToTyxRecordMode(handling);
    };

    switch (mode) {
    case WixUndoRedoMode::Init:
        m_mode = unlessInStep(TyxRecordMode::DirtyOnlyInInit);
        break;
    case WixUndoRedoMode::Record:
        m_mode = unlessInStep(TyxRecordMode::Record);
        break;
    case WixUndoRedoMode::Play:
        // Replaying holds whatever the step denies.
        m_mode = TyxRecordMode::Replaying;
        break;
    case WixUndoRedoMode::Locked:
    case WixUndoRedoMode::Concatenate:
    case WixUndoRedoMode::Delete:
    case WixUndoRedoMode::Purge:
    case WixUndoRedoMode::SelectivePurge:
        m_mode = unlessInStep(TyxRecordMode::DirtyOnly);
        break;
    case WixUndoRedoMode::DisabledByInhibitors:
        // Translated even for TYX_HM_DENYNONE, unlike the modes that go through unlessInStep.
        m_mode = TyxHandlingModeToTyxRecordMode(handling);
        break;
    case WixUndoRedoMode::End:
        m_mode = TyxRecordMode::Disabled;
        break;
    case WixUndoRedoMode::Reset:
        QOR_ASSERT_TEXT(!m_transaction, "m_CurrentTransaction==0");
        m_mode = DeniesDirty(handling) ? TyxRecordMode::Disabled : TyxRecordMode::DirtyOnly;
        break;
    default:
        m_mode = TyxRecordMode::Undefined;
    }
}

void QORWixSessionRecorder::JoinCurrentTransaction(TyxRecorderType type)
{
    WixUndoRedoMode mode;
    WixHandlingMode handling;
    // Assigned before SetRecordMode, whose Reset case asserts on the new transaction.
    m_transaction = GetCurrentTransaction(type, mode, handling);
    SetRecordMode(mode, handling);
}

HRESULT QORWixSessionRecorder::RecordMemento(const QORWixUndoRedoMementoFactory& factory, QORTyxMementoId& id,
                                             QORWixUndoRedoMemento** recorded)
{
    // Cleared first, so that the caller sees null whenever no memento is kept.
    if (recorded)
        *recorded = nullptr;
    if (!KeepsMementos() || !m_transaction)
        return AnswerWithoutMemento(m_mode);

    QORWixUndoRedoMemento* built = nullptr;
    const HRESULT result = factory.BuildWixMemento(built);
    // Adopted before the result is tested, so that a memento delivered along with a failure is
    // released too.
    const auto memento = QORRef<QORWixUndoRedoMemento>::Adopt(built);
    QOR_RETURN_IF_FAILED(result);
    // A factory that reports success but builds nothing counts as a failure.
    if (!memento)
        return E_FAIL;

    // A key set by the factory is kept; zero means none, and the recorded object supplies it.
    // FlushMatchingMementos later selects mementos by this key.
    if (memento->GetOwnerKey() == 0)
        memento->SetOwnerKey(QORWixUndoRedoMemento::OwnerKeyOf(m_recordedObject.Get()));
    // In any mode but plain Record the memento is marked as recorded in a special step, which
    // FullTransaction can ask for.
    id = m_transaction->AppendMemento(*memento, m_mode != TyxRecordMode::Record);
    // Handed out without a reference of its own: the transaction's list keeps the memento alive.
    if (recorded)
        *recorded = memento.Get();
    return S_OK;
}
