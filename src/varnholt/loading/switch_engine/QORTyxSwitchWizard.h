#pragma once

#include "varnholt/loading/rules/QORTyxLoadingModeRuleSet.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchEngineImpl.h"

/// Proposes other modes for the switches that a validation has refused: a lesser or a fuller mode in place of a
/// visualisation mode, else the current one. It cannot serve an engine whose rules have alternatives.
class QORTyxSwitchWizard {
public:
    /// Gives the engine the proposals, in place of its rules for those representations, and validates again.
    /// E_FAIL without a proposal.
    [[nodiscard]] HRESULT ApplyProposedModeAtNextExecute();

    /// Both append copies, which the caller deletes. Ask before the engine validates without this wizard.
    [[nodiscard]] HRESULT RetrieveAuthorizedSwitch(QORListPtrQORZogSwitchOperation& operations) const;
    [[nodiscard]] HRESULT RetrieveRefusedSwitch(QORListPtrQORZogSwitchOperation& operations) const;

private:
    friend class QORTyxSwitchEngineImpl;

    [[nodiscard]] HRESULT ReInitialize();
    [[nodiscard]] HRESULT CalculateProposedAlternateMode();
    QORUnicodeString ProposeMode(const QORZogSwitchOperation& operation,
                                 const QORTyxComponentStreamsAccess& access) const;
    bool CanSwitch(const QORTyxComponentStreamsAccess& access, const QORUnicodeString& mode) const;
    bool TryOtherStreamsAccess(const QORTyxComponentStreamsAccess& access, const QORUnicodeString& mode) const;

    QORRef<QORTyxSwitchEngineImpl> m_engine;
    QORTyxSwitchEngineImpl::Settings m_settings;
    QORTyxLoadingModeRuleSet m_proposals;
    QORListPtrQORZogSwitchOperation m_considered;
    QORListPtrQORZogSwitchOperation m_refused;
    bool m_hasProposal = false;
};
