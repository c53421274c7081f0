#include "varnholt/streams/loading_modes/QORTyxLoadingMode.h"

#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/loading_modes/QORTyxPatchedLoadingModeActions.h"
#include "varnholt/streams/loading_modes/QORTyxSLDictionary.h"
#include "varnholt/streams/loading_modes/TransitionPlanner.h"

QORTyxLoadingMode::QORTyxLoadingMode(QORUnicodeString name, bool reachesAnyOtherMode,
                                     QORRef<QORTyxLoadingModeAction> enteringAction)
    : m_name(std::move(name))
    , m_reachesAnyOtherMode(reachesAnyOtherMode)
    , m_enteringAction(std::move(enteringAction))
    , m_patchedActions(QORTyxPatchedLoadingModeActions::GetOrCreate())
{
}

QORTyxLoadingMode::~QORTyxLoadingMode() = default;

QORTyxLoadingMode* QORTyxLoadingMode::Find(const QORUnicodeString& name)
{
    return QORTyxSLDictionary::Get().FindLoadingMode(name);
}

QORTyxLoadingMode* QORTyxLoadingMode::GetPLMMode()
{
    return Find("PLM_Mode");
}

void QORTyxLoadingMode::AddAllowedNextMode(QORTyxLoadingMode* mode)
{
    // Both are the declarer's contract.
    QOR_ASSERT_TEXT(mode && !m_forbidden.contains(mode),
                    "iDestinationMode && !_ForbiddenNextModes.Locate( iDestinationMode )");
    QOR_ASSERT_TEXT(mode != this || m_enteringAction->IsPickMode(),
                    "iDestinationMode != this || _EnteringAction->IsPickMode()");
    m_allowed.insert(mode);
}

void QORTyxLoadingMode::AddForbiddenNextMode(QORTyxLoadingMode* mode)
{
    QOR_ASSERT_TEXT(m_reachesAnyOtherMode, "_TransitionsToAnyOtherModeAllowed_IfNotForbidden");
    // The declarer's contract.
    QOR_ASSERT_TEXT(mode && mode != this && !m_allowed.contains(mode),
                    "iDestinationMode && iDestinationMode!=this && _NextModesAllowed.Locate(iDestinationMode)==0");
    m_forbidden.insert(mode);
}

void QORTyxLoadingMode::Freeze(const QORTyxSLDictionary& dictionary)
{
    QOR_ASSERT_TEXT(m_nextModes.empty(), "_NextPossibleModesMap.IsEmpty()");
    for (const QORRef<QORTyxLoadingMode>& mode : dictionary.GetLoadingModes()) {
        if (m_reachesAnyOtherMode ? mode != this && !m_forbidden.contains(mode.Get()) : m_allowed.contains(mode.Get()))
            m_nextModes.emplace(mode->GetName(), mode);
    }
    QOR_ASSERT_TEXT(!m_nextModes.empty(), "!_NextPossibleModesMap.IsEmpty()");
    m_allowed.clear();
    m_forbidden.clear();
}

void QORTyxLoadingMode::ClearTransitions()
{
    m_enteringAction.Reset();
    m_forbidden.clear();
    m_nextModes.clear();
    m_patchedActions->Forget();
}

QORTyxLoadingMode* QORTyxLoadingMode::FindNextMode(const QORUnicodeString& name) const
{
    QOR_ASSERT_TEXT(!m_nextModes.empty(), "!_NextPossibleModesMap.IsEmpty()");
    const auto found = m_nextModes.find(name);
    return found == m_nextModes.end() ? nullptr : found->second.Get();
}

HRESULT QORTyxLoadingMode::ComputeTransition(const QORUnicodeString& target, const QORTyxComponentStreamsAccess& access,
                                             unsigned options, unsigned& flags, QORTyxSDList& toLoad,
                                             QORTyxSDList& additional, QORTyxSDList& toUnload) const
{
    flags = 0;
    const QORTyxLoadingMode* const targetMode = FindNextMode(target);
    if (!targetMode)
        return E_TYX_TransitionNotAllowed;
    if (!access.IsUsable())
        return E_TYX_InvalidComponent;

    varnholt::TransitionPlanner planner(access, *targetMode, options, flags);
    QOR_RETURN_IF_FAILED(planner.Plan(m_name, *m_patchedActions));
    planner.TakeLists(toLoad, additional, toUnload);
    return S_OK;
}

HRESULT QORTyxLoadingMode::ComputeTransitionResult(const QORUnicodeString& target,
                                                   const QORTyxComponentStreamsAccess& access, unsigned options) const
{
    unsigned flags = 0;
    QORTyxSDList toLoad, additional, toUnload;
    return ComputeTransition(target, access, options, flags, toLoad, additional, toUnload);
}
