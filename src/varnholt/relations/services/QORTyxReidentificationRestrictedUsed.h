#pragma once

#include "varnholt/platform/components/Reidentification.h"

class QORProxyTransaction;

class QORTyxReidentificationRestrictedUsed {
public:
    /// Gives components in session the identifiers of their new versions or clones, and has their relations follow. The
    /// transaction must be one of versioning or cloning. E_INVALIDARG when it has no space, E_FAIL for lists of
    /// different sizes or an unknown identifier, S_FALSE for empty lists. `stamps` may be null.
    [[nodiscard]] static HRESULT ReidentifyInSession(const QORProxyTransaction& transaction,
                                                     const QORListValQORPLMID& oldIdentifiers,
                                                     const QORListValQORPLMID& newIdentifiers,
                                                     const QORListValQORPLMCEStamp* stamps);
};
