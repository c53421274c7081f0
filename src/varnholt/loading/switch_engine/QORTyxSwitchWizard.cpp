/*
 * Finds replacement modes for refused switches and hands them to the engine as loading mode rules.
 * CalculateProposedAlternateMode turns each refused operation into one rule in m_proposals, and
 * ApplyProposedModeAtNextExecute gives those rules to the engine, empties the wizard and validates
 * again with it. The proposal has to be calculated before it is applied.
 */
#include "varnholt/loading/switch_engine/QORTyxSwitchWizard.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/loading/rules/QORTyxInternalLoadingModeRule.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/streams/collaborative/QORTyxCollaborativeStreamsManager.h"

#include <unordered_set>

HRESULT QORTyxSwitchWizard::ApplyProposedModeAtNextExecute()
{
    if (!m_hasProposal || !m_engine)
        return E_FAIL;
    // The rules go over before ReInitialize empties m_proposals. If the engine turns them down,
    // the proposal is kept and can be applied again.
    QOR_RETURN_IF_FAILED(m_engine->AddLoadingModeRuleSet(m_proposals));
    static_cast<void>(ReInitialize());  // always S_OK
    return m_engine->ValidateWithWizard(*this);
}

HRESULT QORTyxSwitchWizard::RetrieveAuthorizedSwitch(QORListPtrQORZogSwitchOperation& operations) const
{
    // Refused operations are matched by address, so both lists must hold the same objects. With A,
    // B and C considered and B refused, copies of A and C are appended.
    const std::unordered_set<const QORZogSwitchOperation*> refused(m_refused.begin(), m_refused.end());
    for (const QORZogSwitchOperation* operation : m_considered) {
        if (!refused.contains(operation))
            operations.Append(new QORZogSwitchOperation(*operation));
    }
    return S_OK;
}

HRESULT QORTyxSwitchWizard::RetrieveRefusedSwitch(QORListPtrQORZogSwitchOperation& operations) const
{
    for (const QORZogSwitchOperation* operation : m_refused)
        operations.Append(new QORZogSwitchOperation(*operation));
    return S_OK;
}

HRESULT QORTyxSwitchWizard::ReInitialize()
{
    m_hasProposal = false;
    m_proposals = {};
    m_considered.RemoveAll();
    m_refused.RemoveAll();
    return S_OK;
}

HRESULT QORTyxSwitchWizard::CalculateProposedAlternateMode()
{
    using Rule = QORTyxInternalLoadingModeByPLMIdRule;

    for (QORZogSwitchOperation* pCurrentOperation : m_refused) {
        QOR_ASSERT(pCurrentOperation);
        const QORTyxComponentStreamsAccess access(pCurrentOperation->GetComponent());
        const QORUnicodeString mode = ProposeMode(*pCurrentOperation, access);
        // The error is dropped only when there is another mode to offer. A proposal to stay in the
        // source mode keeps it, as the reason for the refusal.
        if (mode != pCurrentOperation->GetSourceLoadingMode())
            pCurrentOperation->SetAssociatedError(nullptr);

        // The refused mode may itself come from a rule by identifier. Adding a rule always succeeds.
        static_cast<void>(m_proposals.AddALoadingModeRule(QORZogLoadingModeRule(
            QORMakeRef<Rule>(access.GetComponentId().GetPLMID(), mode, Rule::Earlier::IsReplaced))));
    }
    m_hasProposal = true;
    return S_OK;
}

// For AuthoringVisu2_Mode this tries AuthoringVisu_Mode, then AuthoringFullEdit_Mode, then the
// target itself through the other streams access. That last try changes the access, so it comes
// after the plain checks. Any other target than the two visualisation modes gives the source mode
// at once.
QORUnicodeString QORTyxSwitchWizard::ProposeMode(const QORZogSwitchOperation& operation,
                                                 const QORTyxComponentStreamsAccess& access) const
{
    const QORTyxConstants& names = tyx_cst();
    const QORUnicodeString& target = operation.GetTargetLoadingMode();

    if (target == names.AuthoringVisu2_Mode && CanSwitch(access, names.AuthoringVisu_Mode))
        return names.AuthoringVisu_Mode;
    if (target == names.AuthoringVisu_Mode || target == names.AuthoringVisu2_Mode) {
        if (CanSwitch(access, names.AuthoringFullEdit_Mode))
            return names.AuthoringFullEdit_Mode;
        if (varnholt::IsDefined<"TYX_COLLABORATIVE_AUTOSWITCH_ACCESS">() && TryOtherStreamsAccess(access, target))
            return target;
    }
    return operation.GetSourceLoadingMode();
}

bool QORTyxSwitchWizard::CanSwitch(const QORTyxComponentStreamsAccess& access, const QORUnicodeString& mode) const
{
    // Only S_OK is a yes; another success code such as S_FALSE counts as a refusal.
    return access.CheckTransitionToMode(mode, m_settings.ToTransitionOptions()) == S_OK;
}

bool QORTyxSwitchWizard::TryOtherStreamsAccess(const QORTyxComponentStreamsAccess& access,
                                               const QORUnicodeString& mode) const
{
    using enum RepRefDataAccess;

    QORTyxCollaborativeStreamsManager manager(access.GetComponentId());
    RepRefDataAccess kind = Any;
    static_cast<void>(manager.GetRepRefStreamsAccess(kind));  // a failure is reported and leaves Any, refused below
    if (kind != AuthoringAccess && kind != CollaborativeAccess)
        return false;
    if (FAILED(manager.SwitchRepRefStreamsAccess(kind == AuthoringAccess ? CollaborativeAccess : AuthoringAccess)))
        return false;

    // The mode is checked under the new access, which stays in place only if the answer is yes.
    if (!CanSwitch(access, mode)) {
        // Back to the access it had, which the checks that let the first switch through let through.
        static_cast<void>(manager.SwitchRepRefStreamsAccess(kind));
        return false;
    }
    QORTyxErrorContext(access.GetComponentId())
        .LogTyxError("WAR_TYX_0918", "QORDVSaveLoadError", QORErrorType::Warning, {.message = {"NativeAccess"}});
    return true;
}
