#pragma once

#include "varnholt/platform/object/Result.h"

/// Sorts the many link resolution codes into the few cases that a user is told apart.
class QORTyxLinkStatusServices {
public:
    enum class LinkResolutionStatus {
        Resolved = 0,
        ComponentNotInSession = 1,
        TargetNotFound = 2,
        Broken = 3,
        NotLoaded = 4,
        Invalid = 5,
    };

    /// E_INVALIDARG for a code that is neither S_OK nor a link resolution code.
    [[nodiscard]] static HRESULT GetLinkStatusFromRc(HRESULT code, LinkResolutionStatus& status);
};
