/*
 * Runs a special step, such as a save or an open, during which recording is restricted. The
 * constructor turns the restrictions into a bit mask; StartHandling announces the step to the
 * error manager and to the statistics before the base class starts it, and StopHandling undoes
 * this and restores the handling mode noted at the start. If the start is refused, the static
 * controller gets one chance to clear the way. The variant for switching edit mode also raises a
 * flag on the manager and updates the gathered documents at the end.
 */
#include "varnholt/undo/services/QORTyxSpecialStepHandler.h"

#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/platform/undo/QORTyxUndoRedoController.h"
#include "varnholt/undo/manager/QOREModelUndoRedoManager.h"
#include "varnholt/undo/services/QORTyxSessionUndoInternalServices.h"
#include "varnholt/undo/services/QORTyxTransactionsStatsMakerAccess.h"
#include "varnholt/undo/services/SessionUndoErrorManager.h"

#include <cstdio>

using namespace WixStepMask;

namespace {

bool IsTracing()
{
    return UndoErrorManager().IsDebugging(SessionUndoDebug::General);
}

}  // namespace

QORTyxSpecialStepHandler::QORTyxSpecialStepHandler(TyxRecorderType authorized, TyxHandlingMode handling,
                                                   bool reversible, TyxSpecialStepType type,
                                                   const QORUnicodeString& reason, QORTyxSessionContext*)
    : QORWixSpecialStepHandler(reversible)
    , m_reason(reason)
{
    // A step has to deny something, be it dirtying, undo or both.
    QOR_ASSERT_TEXT(DeniesDirty(handling) || DeniesUndo(handling), "0");
    // Must come before the mask, because KeepsUndoAfterOpen reads m_type.
    m_type = type;
    // The recorder bits stand for what is denied: TYX_R_ALL sets none of them, and a single
    // authorized recorder sets all but its own. An open that keeps undo is marked reversible even
    // when the caller passed false.
    m_mask = (authorized == TYX_R_ALL ? 0 : kAllRecorders & ~BitOf(authorized))
             | (DeniesDirty(handling) ? kDeniesDirty : 0) | (DeniesUndo(handling) ? kDeniesUndo : 0)
             | (reversible || KeepsUndoAfterOpen() ? kReversible : 0);

    if (IsTracing()) {
        std::fprintf(stderr,
                     "TYX-SUDO : QORTyxSpecialStepHandler[%d]: Autorized TyxRecorderType %d TyxHandlingMode %d "
                     "reversible %d reason : %s \n",
                     m_number, static_cast<int>(authorized), static_cast<int>(handling), reversible,
                     reason.IsNull() ? "unknown" : reason.ConvertToChar());
    }
}

QORTyxSpecialStepHandler::~QORTyxSpecialStepHandler()
{
    if (!IsRunning())
        return;
    // A step still running here was not stopped by its owner, which is asserted in the development
    // stage. It is stopped all the same, or it would stay tracked and the handling mode would not
    // be restored.
    QOR_ASSERT_TEXT(!QORDevelopmentStage(), "(m_mask & 0x80) == 0x00");
    static_cast<void>(QORTyxSpecialStepHandler::StopHandling());  // on the way out
}

bool QORTyxSpecialStepHandler::KeepsUndoAfterOpen() const
{
    return m_type == TyxSpecialStepType::Open && QORTyxVariables::KeepUndoAfterOpen_LA();
}

HRESULT QORTyxSpecialStepHandler::StartHandling()
{
    // Nothing is touched on a second start, so the mode to restore remains that of the first.
    if (IsRunning())
        return S_FALSE;
    // A step of the same type may run already, and must stay tracked when this one cannot start.
    const bool trackedAlready = UndoErrorManager().ManageSpecialStep(m_type);
    UndoErrorManager().StartTrackingSpecialStep(m_type);
    TellStatistics(QORTyxTransactionsStatsMakerAccess::NoticeLocalSave,
                   "TYX-SUDO : QORTyxSpecialStepHandler[%d]: NoticeSave for statsController hr=0x%X \n");
    const TyxHandlingMode own = MakeHandlingMode((m_mask & kDeniesDirty) != 0, (m_mask & kDeniesUndo) != 0);
    // Worked out before the base class starts the step, while the manager's mode is still the one
    // from before it.
    m_handlingToRestore = FindModeToRestore(own, GetManager()->GetHandlingMode());

    HRESULT result = QORWixSpecialStepHandler::StartHandling();
    // Remembered for StopHandling, which sends StepEnded only to a controller that was asked here.
    // There is a single retry, and its result is final.
    m_askedController = result == E_ACCESSDENIED && GetStaticController();
    if (m_askedController) {
        GetStaticController()->Accept({QORWixStepAction::Kind::OpenTransaction, m_type});
        result = QORWixSpecialStepHandler::StartHandling();
    }
    // Takes back only the tracking that this call began.
    if (FAILED(result) && !trackedAlready)
        UndoErrorManager().StopTrackingSpecialStep(m_type);

    if (IsTracing())
        std::fprintf(stderr, "TYX-SUDO : QORTyxSpecialStepHandler[%d]: START hr=0x%X \n", m_number, result);
    return result;
}

HRESULT QORTyxSpecialStepHandler::StopHandling()
{
    const HRESULT result =
        QORWixSpecialStepHandler::StopHandling(KeepsUndoAfterOpen() && m_handlingToRestore == TYX_HM_DENYNONE);
    // Done even when the base class fails to stop; the handling mode and the controller, by
    // contrast, are dealt with only on success.
    UndoErrorManager().StopTrackingSpecialStep(m_type);
    if (SUCCEEDED(result)) {
        GetManager()->SetHandlingMode(m_handlingToRestore);
        // Looked up again, since the static controller may have been replaced or cleared since the
        // start.
        if (m_askedController && GetStaticController())
            GetStaticController()->Accept({QORWixStepAction::Kind::StepEnded, m_type});
    }
    TellStatistics(QORTyxTransactionsStatsMakerAccess::NoticeLocalSaveEnd,
                   "TYX-SUDO : QORTyxSpecialStepHandler[%d]: NoticeSaveEnd for statsController hr=0x%X \n");

    if (IsTracing())
        std::fprintf(stderr, "TYX-SUDO : QORTyxSpecialStepHandler[%d]: STOP hr=0x%X \n", m_number, result);
    return result;
}

void QORTyxSpecialStepHandler::TellStatistics(HRESULT (*notice)(), const char* failureFormat) const
{
    using enum TyxSpecialStepType;
    // Only these four types count as saves for the statistics. A failing notice is at most traced
    // and does not affect the step.
    if (m_type != Save && m_type != Open && m_type != LocalSave && m_type != SwitchMode)
        return;
    if (const HRESULT result = notice(); FAILED(result) && IsTracing() && QORDevelopmentStage())
        std::fprintf(stderr, failureFormat, m_number, result);  // with the other traces of the step
}

// The strictest step: no recorder is authorized, dirtying and undo are both denied, and it is not
// reversible. A null reason falls back to the name of the step type.
QORTyxSessionApplicativeUndoStepHandler::QORTyxSessionApplicativeUndoStepHandler(const char* reason)
    : QORTyxSpecialStepHandler(TYX_R_NONE, TYX_HM_DENYALL, false, TyxSpecialStepType::NonUndoableModeler,
                               reason ? reason : "TYX_ST_NONUNDOABLEMODELER")
{
}

QORTyxSpecialStepHandlerForSwitchInEditMode::QORTyxSpecialStepHandlerForSwitchInEditMode(
    TyxRecorderType authorized, TyxHandlingMode handling, bool reversible, TyxSpecialStepType type,
    const QORUnicodeString& reason, QORTyxSessionContext* context)
    : QORTyxSpecialStepHandler(authorized, handling, reversible, type, reason, context)
{
    // Raised on construction, before StartHandling, and lowered in LaunchUpdateOnContainerAtEnd,
    // so that method has to be called even when no document was added.
    QORTyxSessionUndoInternalServices::GetSessionUndoObject().SetSwitchInEditMode(true);
}

QORTyxSpecialStepHandlerForSwitchInEditMode::~QORTyxSpecialStepHandlerForSwitchInEditMode() = default;

void QORTyxSpecialStepHandlerForSwitchInEditMode::AddDocument(QORDocument& document)
{
    m_documents.Insert(&document);
}

void QORTyxSpecialStepHandlerForSwitchInEditMode::LaunchUpdateOnContainerAtEnd()
{
    const bool updatesContainers = !varnholt::IsDefined<"DontLaunchUpdateOnContainerOnStopSSH">();
    QOREModelUndoRedoManager& manager = QORTyxSessionUndoInternalServices::GetSessionUndoObject();
    if (updatesContainers) {
        // Results are dropped, so a document that fails does not keep the others from being
        // updated.
        for (const QORRef<QORDocument>& document : m_documents)
            // Each document is there.
            static_cast<void>(manager.UpdateAllContainerAtEnd(document.Get(), true, CONT_F_UNDODIRTYM));
    }
    // Lowered last, so the updates above still run with the flag raised. It is lowered as well
    // when the switch turns them off.
    manager.SetSwitchInEditMode(false);
}
