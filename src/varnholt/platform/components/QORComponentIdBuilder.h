#pragma once

#include "varnholt/platform/components/QORComponentId.h"

class QORIAdpPLMIdentificator;
class QORIPLMComponent;

/// Makes the id of a path from the forms in which applications give one. An empty list is E_INVALIDARG.
class QORComponentIdBuilder {
public:
    [[nodiscard]] static HRESULT
    GetComponentIdFromListOfQORIPLMComponent(const QORListPtr<QORIPLMComponent>& components, QORComponentId& path);
    /// Reserves what the space does not know.
    [[nodiscard]] static HRESULT GetComponentIdFromListOfAdpIdentificator(
        const QORProxySpace& space, const QORListPtr<QORIAdpPLMIdentificator>& identificators, QORComponentId& path);
    /// The path through the loaded minor version of each; E_FAIL when one has none.
    [[nodiscard]] static HRESULT GetMinorInSessionFromListOfAdpIdentificator(
        const QORProxySpace& space, const QORListPtr<QORIAdpPLMIdentificator>& identificators, QORComponentId& path);
};
