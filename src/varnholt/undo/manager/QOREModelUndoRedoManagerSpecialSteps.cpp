/*
 * Keeps track of the special steps during which recording or dirty marking is denied, and tells
 * each recorder whether it may record. StartSpecialStep claims the open transaction, counts what
 * the mask denies and derives m_handling and m_mode; StopSpecialStep works the handling out again
 * from the counters and may bring back the mode saved before the outermost step. Denials of
 * recorders outlast the step and go only in ResetStepCounters. GetCurrentTransactionForRecorder is
 * the recorders' way in, and a small adapter forwards the transaction library's calls to the
 * session's manager.
 */
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/undo/QORTyxUndoRedoController.h"
#include "varnholt/platform/undo/QORWixSpecialStepHandler.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/services/QORTyxSessionUndoInternalServices.h"
#include "varnholt/undo/services/SessionUndoErrorManager.h"

#include <algorithm>

using namespace WixStepMask;

namespace {

bool HasAll(std::uint8_t mask, std::uint8_t bits)
{
    return (mask & bits) == bits;
}

bool DeniesRecorder(std::uint8_t mask, std::size_t index)
{
    // The shift binds tighter than the bitwise or, so index 2 asks for kDeniesUndo together with
    // bit value 4. A recorder's bit without kDeniesUndo denies nothing.
    return HasAll(mask, kDeniesUndo | 1 << index);
}

/// The manager as the transaction library's special steps see it.
class QORSSHForPurge_impl : public QORITempModelUndoRedoManager {
    QOR_CLASS(QORSSHForPurge_impl, QORITempModelUndoRedoManager);

public:
    bool MustPurgeUndoRedoLog() override { return Manager().MustPurgeUndoRedoLog(); }
    [[nodiscard]] HRESULT PurgeUndoRedoLog() override { return Manager().PurgeUndoRedoLog(); }
    WixHandlingMode GetHandlingMode() override { return Manager().GetHandlingMode(); }
    void SetHandlingMode(WixHandlingMode mode) override { Manager().SetHandlingMode(mode); }
    QORWixSpecialStepHandler* GetSpecialStepHandler() override { return Manager().GetSpecialStepHandler(); }

    void SetSpecialStepHandler(QORWixSpecialStepHandler* handler, bool clear) override
    {
        Manager().SetSpecialStepHandler(handler, clear);
    }

    [[nodiscard]] HRESULT StartSpecialStep(std::uint8_t mask, std::uint32_t number) override
    {
        return Manager().StartSpecialStep(mask, number);
    }

    [[nodiscard]] HRESULT StopSpecialStep(std::uint8_t mask, std::uint32_t number, bool keepUndo) override
    {
        return Manager().StopSpecialStep(mask, number, keepUndo);
    }

private:
    // Looked up at each call, so the adapter holds no state and no pointer to a manager.
    static QOREModelUndoRedoManager& Manager() { return QORTyxSessionUndoInternalServices::GetSessionUndoObject(); }
};

}  // namespace

QOR_DEFINE_EXTENSION(QORSSHForPurge_impl, "QORTempSSHForPBV", QORExtensionKind::Cache);
QOR_ANSWERS(QORSSHForPurge_impl, QORITempModelUndoRedoManager);

HRESULT QOREModelUndoRedoManager::StartSpecialStep(std::uint8_t mask, std::uint32_t)
{
    if ((mask & (kDeniesDirty | kDeniesUndo)) == 0)
        return E_FAIL;

    const HRESULT claimed = ClaimTransactionForStep(mask);
    // Only the outermost step saves the mode; a nested one would save the disabled mode instead.
    // This comes before a refused claim is returned.
    if (m_handling == TYX_HM_DENYNONE)
        m_modeBeforeSteps = m_mode;
    QOR_RETURN_IF_FAILED(claimed);

    // Reached only after a successful claim, so a refused step leaves the counters alone and needs
    // no matching stop.
    CountStep(mask);
    EnterStepMode(mask);

    const bool deniesAnyRecorder = (mask & kDeniesUndo) && (mask & kAllRecorders);
    // Starting a step can only add denials to those in force; StopSpecialStep is where they are
    // worked out afresh.
    m_handling =
        MakeHandlingMode(DeniesDirty(m_handling) || (mask & kDeniesDirty), DeniesUndo(m_handling) || deniesAnyRecorder);
    // Happens when the mask denies undo without naming a recorder and nothing was denied before.
    if (m_handling == TYX_HM_DENYNONE) {
        QORSysLogAbend("m_StepHandler.m_running!=TYX_HM_DENYNONE");
        ManageError(TYXUNDO_NOERROR, TYX_UNR_DISABLED_BYINHIBITORS);
    }
    return S_OK;
}

/// A reversible step that denies undo marks the open transaction as its own.
HRESULT QOREModelUndoRedoManager::ClaimTransactionForStep(std::uint8_t mask)
{
    // Once an earlier step has disabled recording, a nested one claims nothing and leaves the
    // transaction's flag as it is.
    Transaction* const transaction = m_mode == TYX_UNR_DISABLED_BYINHIBITORS ? nullptr : GetCurrentTransaction();
    if (!transaction || !HasAll(mask, kDeniesUndo | kReversible))
        return S_OK;

    if (mask & kDeniesDirty) {
        // A step that also denies dirty marking cannot take over a transaction that already holds
        // ordinary recorded work.
        if (transaction->FullTransaction() && !transaction->HasFlag(WIXUNDO_T_SPECIALSTEP))
            return E_ACCESSDENIED;
        // m_handling is still the one from before this step, so this test applies to the first
        // step that denies dirty marking and not to those nested in it.
        if (!DeniesDirty(m_handling) && transaction->FullTransaction(WIXUNDO_T_SPECIALSTEP))
            return E_ACCESSDENIED;
    }
    transaction->SetFlag(WIXUNDO_T_SPECIALSTEP);
    return S_OK;
}

void QOREModelUndoRedoManager::CountStep(std::uint8_t mask)
{
    for (std::size_t i = 0; i < m_denialsByRecorder.size(); ++i)
        m_denialsByRecorder[i] += DeniesRecorder(mask, i);
    // When both recorders are denied together, the last counter catches up with the first: 2 and 1
    // become 2 and 2. GetRecordingState relies on the two being equal.
    if (HasAll(mask, kDeniesUndo | BitOf(TYX_R_CONTAINER) | BitOf(TYX_R_SPECIALVRIM)))
        m_denialsByRecorder.back() = std::max(m_denialsByRecorder.back(), m_denialsByRecorder.front());
    if (mask & kDeniesDirty)
        ++m_dirtySteps;
}

void QOREModelUndoRedoManager::EnterStepMode(std::uint8_t mask)
{
    // Reversible steps, and any step while documents are being collected, disable recording
    // without an error. Otherwise a step that interrupts recording makes the log irreversible, and
    // one during playback is an error that leaves the mode at TYX_UNR_PLAY.
    if ((mask & kReversible) || m_collectingDocuments)
        m_mode = TYX_UNR_DISABLED_BYINHIBITORS;
    else if (m_mode == TYX_UNR_RECORD || (m_mode == TYX_UNR_DISABLED_BYINHIBITORS && CurrentId() != 0))
        ManageError(TYXUNDO_IRREVERSIBLE_OPERATION, TYX_UNR_DISABLED_BYINHIBITORS);
    else if (m_mode == TYX_UNR_PLAY)
        ManageError(TYXUNDO_UNDO_ERRORUNDEF, TYX_UNR_PLAY);
}

// True when the counters show a start that fits this mask, which keeps the decrement in
// StopSpecialStep from going below 0.
bool QOREModelUndoRedoManager::WasCounted(std::uint8_t mask) const
{
    for (std::size_t i = 0; i < m_denialsByRecorder.size(); ++i) {
        if (DeniesRecorder(mask, i) && m_denialsByRecorder[i] == 0)
            return false;
    }
    return !(mask & kDeniesDirty) || m_dirtySteps != 0;
}

HRESULT QOREModelUndoRedoManager::StopSpecialStep(std::uint8_t mask, std::uint32_t, bool keepUndo)
{
    // A stop can come after its step is already over, when recording has no current transaction or
    // only undo is denied and no handler is left. The counters are then untouched and the answer
    // is S_FALSE.
    const bool overAlready =
        (m_mode == TYX_UNR_RECORD && !m_chain.Current()) || (m_handling == TYX_HM_DENYUNDOREDO && !m_stepHandler);
    if (!overAlready) {
        if ((mask & (kDeniesDirty | kDeniesUndo)) == 0)
            return E_FAIL;
        if (!WasCounted(mask))
            return E_UNEXPECTED;
        if (mask & kDeniesDirty)
            --m_dirtySteps;
    }

    // Recorders stay denied until the next transaction or reset, which is when their counters go back to 0.
    const bool anyDenied = std::ranges::any_of(m_denialsByRecorder, [](unsigned count) { return count != 0; });
    m_handling = MakeHandlingMode(m_dirtySteps != 0, anyDenied);
    UndoErrorManager().ClearFiltersOnError();
    if (overAlready)
        return S_FALSE;

    // TYX_UNR_NOTSTARTED means that no mode is saved. Recording resumes only after a reversible
    // step.
    const bool canGoBack =
        m_modeBeforeSteps != TYX_UNR_NOTSTARTED && (m_modeBeforeSteps != TYX_UNR_RECORD || (mask & kReversible));
    // A step that denied a recorder still leaves undo denied here, so its mode comes back only
    // with keepUndo. The exchange makes sure a saved mode is used once.
    if ((m_handling == TYX_HM_DENYNONE || keepUndo) && canGoBack)
        m_mode = std::exchange(m_modeBeforeSteps, TYX_UNR_NOTSTARTED);
    return S_OK;
}

void QOREModelUndoRedoManager::ResetStepCounters(bool withDirtyManagement)
{
    // While a handler is set its steps are still running, so their counts must stay.
    if (m_stepHandler)
        return;
    m_denialsByRecorder = {};
    if (withDirtyManagement)
        m_dirtySteps = 0;
    if (m_mode == TYX_UNR_RESET || m_mode == TYX_UNR_RECORD)
        m_handling = TYX_HM_DENYNONE;
}

QOREModelUndoRedoManager::Transaction* QOREModelUndoRedoManager::GetRecordingState(TyxUndoRedoMode& mode,
                                                                                   TyxHandlingMode& handling,
                                                                                   TyxRecorderType type) const
{
    mode = m_mode;
    handling = m_handling;
    if (m_mode == TYX_UNR_DISABLED_BYINHIBITORS) {
        if (BitOf(type) == 0)
            return nullptr;
        // Recorder types count from 1 and the counters from 0, so type 1 reads counter 0.
        const unsigned denials = m_denialsByRecorder[static_cast<std::size_t>(type) - 1];
        // TYX_R_SPECIALVRIM is denied only when its count has reached the first counter: 1 against
        // 2 leaves it free, 2 against 2 denies it.
        const bool denied = denials != 0 && (type != TYX_R_SPECIALVRIM || denials == m_denialsByRecorder.front());
        handling = MakeHandlingMode(m_dirtySteps != 0, denied);
    }
    return GetCurrentTransaction();
}

QOREModelUndoRedoManager::Transaction*
QOREModelUndoRedoManager::GetCurrentTransactionForRecorder(TyxRecorderType type, WixUndoRedoMode& mode,
                                                           WixHandlingMode& handling)
{
    const QOREModelUndoRedoManager* const manager = QORTyxSessionUndoInternalServices::FindSessionUndoObject();
    TyxUndoRedoMode managerMode = TYX_UNR_NOTSTARTED;
    handling = TYX_HM_DENYNONE;
    // Without a session object the recorder gets no transaction, the mode for not started and no
    // denial.
    Transaction* const transaction = manager ? manager->GetRecordingState(managerMode, handling, type) : nullptr;
    mode = ToWixUndoRedoMode(managerMode);
    return transaction;
}

void QOREModelUndoRedoManager::SetHandlingMode(TyxHandlingMode handling)
{
    QOR_ASSERT_TEXT(handling <= TYX_HM_DENYALL, "0");
    m_handling = handling;
}

void QOREModelUndoRedoManager::SetSpecialStepHandler(QORWixSpecialStepHandler* handler, bool clear)
{
    m_stepHandler = handler;
    if (handler) {
        // Once set, this holds through later handlers until the handler is set to null.
        m_collectingDocuments |= handler->GetSpecialStepType() == TyxSpecialStepType::CollectDocuments;
        return;
    }
    if (m_collectingDocuments && !clear)
        QORQuvError(__FILE__, __LINE__, "UNDO/DIRTY", "previous SSH du dernier SSH d'open non nul!");
    m_collectingDocuments = false;
    m_collectedDocuments.clear();
}

bool QOREModelUndoRedoManager::MustPurgeUndoRedoLog() const
{
    QORTyxUndoRedoController* const controller = GetStaticController();
    // With no controller to ask, the answer is to purge.
    return !controller || controller->AnswerPurgeRequest();
}
