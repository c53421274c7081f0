#pragma once

#include "varnholt/platform/object/QORTie.h"

class QORISpecAttrAccess;
class QORISpecAttrKey;
QOR_HANDLE(PLMITyxVirtualObjectDescriptor);
QOR_HANDLE(QORITyxUniversalLink);
QOR_HANDLE(QORITyxUniversalLinkIntrospector);

/// Designates the target of a link, whatever document will point at it. Made by `QORTyxTarvUniversalLink`;
/// only the library implements it.
class QORITyxUniversalLink : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxUniversalLink, QORBaseUnknown);

public:
    /// The target, asked for an interface. `answer` must be null on entry.
    [[nodiscard]] virtual HRESULT Resolve(void** answer, const IID& interfaceId) = 0;
    /// The result of the link, as the value of an attribute. The attribute must be given and selects nothing.
    [[nodiscard]] virtual HRESULT GetAttributeTarget(QORBaseUnknown_var& target, QORISpecAttrAccess* access,
                                                     QORISpecAttrKey* key) = 0;
};

/// The class to derive an application's universal link from, so that its objects answer the interface and the
/// introspection of such links. The library makes none.
class QORTyxUniversalLinkable : public QORITyxUniversalLink {
    QOR_CLASS(QORTyxUniversalLinkable, QORITyxUniversalLink);
};

/// Answered by the universal links whose target is reached through components.
class QORITyxUniversalLinkIntrospector : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxUniversalLinkIntrospector, QORBaseUnknown);

public:
    /// The handle must be empty on entry.
    [[nodiscard]] virtual HRESULT GetVODescriptor(PLMITyxVirtualObjectDescriptor_var& descriptor) = 0;
};
QOR_TIE(QORITyxUniversalLinkIntrospector, GetVODescriptor);
