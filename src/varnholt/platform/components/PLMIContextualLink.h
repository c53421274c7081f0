#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/text/QORString.h"

class PLMITyxVirtualObjectDescriptor;
class QORITyxProxySpecifications;
class QORITyxFunction;

/// The attribute of an object that is to use something in a context.
struct PLMContextualLinkConsumer {
    QORBaseUnknown* object = nullptr;
    QORString attribute{};
    int position = 0;
};

/// A modeler's local copy of something that is used in a context.
class PLMIContextualLink : public QORBaseUnknown {
    QOR_INTERFACE(PLMIContextualLink, QORBaseUnknown);

public:
    /// The descriptor of what it is a copy of.
    [[nodiscard]] virtual HRESULT GetDescriptor(QORHandle<PLMITyxVirtualObjectDescriptor>& descriptor) = 0;
};

/// Makes contextual links. A modeler registers it under the name "PLMContextualLinkServices".
class PLMIContextualLinkServices : public QORBaseUnknown {
    QOR_INTERFACE(PLMIContextualLinkServices, QORBaseUnknown);

public:
    /// Makes the consumer use `input`, a path with its target, as it is seen in `context`. `function` and
    /// `proxySpecifications` may be null. S_FALSE lets the library make an ordinary link in its place.
    [[nodiscard]] virtual HRESULT CreateContextualLink(const PLMContextualLinkConsumer& consumer,
                                                       PLMITyxVirtualObjectDescriptor* input,
                                                       PLMITyxVirtualObjectDescriptor* context,
                                                       QORITyxFunction* function,
                                                       QORITyxProxySpecifications* proxySpecifications) = 0;
    /// Takes away what the consumer uses now.
    [[nodiscard]] virtual HRESULT RemoveContextualLink(const PLMContextualLinkConsumer& consumer) = 0;
};

QOR_HANDLE(PLMIContextualLink);
QOR_HANDLE(PLMIContextualLinkServices);
