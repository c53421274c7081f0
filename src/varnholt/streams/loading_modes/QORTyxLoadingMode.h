#pragma once

#include "varnholt/base/reporting/TransitionResults.h"
#include "varnholt/streams/access/QORTyxSDList.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingModeAction.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>

class QORTyxComponentStreamsAccess;
class QORTyxPatchedLoadingModeActions;
class QORTyxSLDictionary;

/// An edit mode of the native streams was asked in collaborative access.
inline constexpr HRESULT E_TYX_EditInCollaborativeAccess = MakeResult(0x800406D1);
/// "CollaborativeEdit_Mode" was asked outside collaborative access.
inline constexpr HRESULT E_TYX_NotInCollaborativeAccess = MakeResult(0x800406D2);

/// The bits that steer the computation of a transition.
namespace QORTyxTransitionOption {
/// Lists the stream descriptors whether or not they are loaded now.
inline constexpr unsigned IgnoreLoadedState = 0x1;
inline constexpr unsigned UnloadModifiedData = 0x4;
/// Without it, unloading modified data excuses the secondary streams that will be generated from it.
inline constexpr unsigned StrictSynchro = 0x8;
inline constexpr unsigned NoSwitchExits = 0x20;
inline constexpr unsigned ForceLinkableLoad = 0x400;
}  // namespace QORTyxTransitionOption

/// The bits that tell what a transition does.
namespace QORTyxTransitionFlag {
inline constexpr unsigned LoadsAuthoring = 0x10;
inline constexpr unsigned UnloadsAuthoring = 0x20;
inline constexpr unsigned UnloadsModifiedAuthoring = 0x40;
inline constexpr unsigned UnloadsMainAuthoring = 0x80;
inline constexpr unsigned UnloadsModifiedMainAuthoring = 0x100;
inline constexpr unsigned PatchedAction = 0x200;
}  // namespace QORTyxTransitionFlag

/// One state of a representation reference: which of its streams are loaded. The session's dictionary declares the
/// modes, and which may follow which.
class QORTyxLoadingMode : public QORQuvSharable {
public:
    /// With `reachesAnyOtherMode` every other mode may follow unless forbidden; without, only those allowed.
    QORTyxLoadingMode(QORUnicodeString name, bool reachesAnyOtherMode, QORRef<QORTyxLoadingModeAction> enteringAction);
    ~QORTyxLoadingMode() override;

    /// Null for a name that the dictionary does not hold.
    static QORTyxLoadingMode* Find(const QORUnicodeString& name);
    static QORTyxLoadingMode* GetPLMMode();

    const QORUnicodeString& GetName() const { return m_name; }
    /// Null once the transitions are cleared.
    QORTyxLoadingModeAction* GetEnteringAction() const { return m_enteringAction.Get(); }

    /// A mode may follow itself only when its streams are picked.
    void AddAllowedNextMode(QORTyxLoadingMode* mode);
    void AddForbiddenNextMode(QORTyxLoadingMode* mode);
    /// Ends the declaration of the next modes.
    void Freeze(const QORTyxSLDictionary& dictionary);
    /// Lets go of the other modes, which refer to this one in turn.
    void ClearTransitions();

    QORTyxLoadingMode* FindNextMode(const QORUnicodeString& name) const;
    bool IsSelfTransitionAllowed() const { return FindNextMode(m_name) != nullptr; }

    /// Decides whether the component may go from this mode to the target, and what that takes. The lists are written
    /// only on success; `flags` holds what was found up to a refusal.
    [[nodiscard]] HRESULT ComputeTransition(const QORUnicodeString& target, const QORTyxComponentStreamsAccess& access,
                                            unsigned options, unsigned& flags, QORTyxSDList& toLoad,
                                            QORTyxSDList& additional, QORTyxSDList& toUnload) const;
    [[nodiscard]] HRESULT ComputeTransitionResult(const QORUnicodeString& target,
                                                  const QORTyxComponentStreamsAccess& access, unsigned options) const;

private:
    QORUnicodeString m_name;
    bool m_reachesAnyOtherMode;
    QORRef<QORTyxLoadingModeAction> m_enteringAction;
    std::unordered_map<QORUnicodeString, QORRef<QORTyxLoadingMode>> m_nextModes;
    std::unordered_set<QORTyxLoadingMode*> m_allowed;
    std::unordered_set<QORTyxLoadingMode*> m_forbidden;
    std::shared_ptr<QORTyxPatchedLoadingModeActions> m_patchedActions;
};
