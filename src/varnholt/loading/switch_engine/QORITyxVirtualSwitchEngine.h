#pragma once

#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"
#include "varnholt/platform/components/QORIZogSwitchEngine.h"
#include "varnholt/platform/identifiers/QORPLMCompletionLevel.h"

#include <vector>

class QORComponentId;
class QORPLMID;

/// Tells which mode a representation would get and which streams it would load, without touching it. The streams can
/// so be downloaded ahead of the real switch.
class QORITyxVirtualSwitchEngine : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxVirtualSwitchEngine, QORBaseUnknown);

public:
    using Contexts = std::vector<QORRef<QORRuzBepUrlUsageLoadingCtx>>;

    static QORRef<QORITyxVirtualSwitchEngine> Create();
    /// Lets the engine's next switch use the connections that the snapshot's contexts have by now; S_FALSE when they
    /// have none. E_INVALIDARG for anything but an engine and a snapshot. The engine must hold no other.
    [[nodiscard]] static HRESULT AssociateSnapshotToSwitchEngine(QORIZogSwitchEngine* engine, QORQuvSharable* snapshot);

    [[nodiscard]] virtual HRESULT AddLoadingModeRuleSet(const QORTyxLoadingModeRuleSet& rules) = 0;

    /// A copy of the loading status of a representation. Null unless that is in "PLM_Mode".
    virtual QORRef<QORQuvSharable> CreateVirtualRepRef(const QORComponentId& component) = 0;
    /// The same from what the repository holds under a key; null when it cannot tell.
    virtual QORRef<QORQuvSharable> CreateVirtualRepRefFromRepository(const QORPLMID& key, const QORPLMID& identifier,
                                                                     QORPLMCompletionLevel level) = 0;

    /// E_FAIL when the rules give no other mode than the current one, or one that is refused.
    [[nodiscard]] virtual HRESULT ComputeTargetMode(QORQuvSharable& virtualRepRef, QORUnicodeString& mode) = 0;
    /// Appends a context, for the caller to open, for each stream that the mode needs.
    [[nodiscard]] virtual HRESULT CollectStreamsForMode(QORQuvSharable& virtualRepRef, const QORUnicodeString& mode,
                                                        Contexts& contexts) = 0;
    /// The contexts collected since the last snapshot; null when there are none.
    virtual QORRef<QORQuvSharable> TakeSnapshot() = 0;
};

QOR_HANDLE(QORITyxVirtualSwitchEngine);
