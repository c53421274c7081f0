#pragma once

#include "varnholt/platform/object/Result.h"

class QORTyxComponentStreamsAccess;
class QORUnicodeString;

/// The steps by which the switch engine takes one representation reference to another loading mode: request, unload,
/// load, commit, or abort at any point. A step out of turn gives E_FAIL and changes nothing.
class QORTyxRepRefLoadingModeSwitch {
public:
    QORTyxRepRefLoadingModeSwitch() = delete;

    /// E_INVALIDARG for an unknown mode, E_TYX_TransitionRefused when the component cannot go there.
    [[nodiscard]] static HRESULT RequestSwitch(const QORTyxComponentStreamsAccess& access,
                                               const QORUnicodeString& target, bool keepModifiedData,
                                               bool noSwitchExits, bool forceLinkableLoad);
    [[nodiscard]] static HRESULT UnloadSDs(const QORTyxComponentStreamsAccess& access);
    [[nodiscard]] static HRESULT LoadSDs(const QORTyxComponentStreamsAccess& access);
    [[nodiscard]] static HRESULT CommitSwitch(const QORTyxComponentStreamsAccess& access);
    /// S_FALSE without a request. When the request had changed what is loaded, the component goes to "PLM_Mode".
    [[nodiscard]] static HRESULT AbortSwitch(const QORTyxComponentStreamsAccess& access);

    /// Puts a component whose switch broke half-way in "PLM_Mode", and unloads its documents, but for those whose
    /// changes are written nowhere yet. S_FALSE when its mode is sound, or when nothing was unloaded.
    [[nodiscard]] static HRESULT InitModeFromLoadedSDs(const QORTyxComponentStreamsAccess& access);

    /// 1 when the pending request loads an authoring stream, respectively unloads one that holds a document, else 0.
    /// Both need a pending request.
    static unsigned char LoadsAuthoringSD(const QORTyxComponentStreamsAccess& access);
    static unsigned char UnloadsAuthoringSD(const QORTyxComponentStreamsAccess& access);
};
