#pragma once

#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"

#include <span>

class QORRuzBepAccess {
public:
    /// Opens a connection for each context, into its holder: on the cache's entry, else on the vault's content, which
    /// enters the cache first when the context asks for that. Content found in neither leaves its holder empty and
    /// makes the result, the first failure; the others are still opened.
    [[nodiscard]] static HRESULT OpenConnections(std::span<const QORRef<QORRuzBepUrlUsageLoadingCtx>> contexts);
    /// The same for one context.
    [[nodiscard]] static HRESULT OpenConnection(const QORRuzBepUrlUsageLoadingCtx& context);
};
