#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

#include <vector>

/// The object in session of a component.
class QORIComponent : public QORBaseUnknown {
    QOR_INTERFACE(QORIComponent, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT GetPublicAttributes(QORListVal<QORUnicodeString>& names,
                                                      QORListVal<QORUnicodeString>& values) = 0;
    /// What the object says of itself, for a component that was given no alias or name.
    [[nodiscard]] virtual HRESULT HasAlias(QORUnicodeString& alias) = 0;
    [[nodiscard]] virtual HRESULT HasFunctionalName(QORUnicodeString& name) = 0;
    /// S_OK for yes, S_FALSE for no.
    [[nodiscard]] virtual HRESULT IsOnceInstantiable() = 0;
};

/// The base of implementations: every operation answers E_NOTIMPL.
class QORComponentAdaptor : public QORIComponent {
    QOR_CLASS(QORComponentAdaptor, QORIComponent);

public:
    [[nodiscard]] HRESULT GetPublicAttributes(QORListVal<QORUnicodeString>& names,
                                              QORListVal<QORUnicodeString>& values) override;
    [[nodiscard]] HRESULT HasAlias(QORUnicodeString& alias) override;
    [[nodiscard]] HRESULT HasFunctionalName(QORUnicodeString& name) override;
    [[nodiscard]] HRESULT IsOnceInstantiable() override;
};

/// The same object, as applications are given it. `QORComponentId::Get` tells which component it is.
class QORIPLMComponent : public QORBaseUnknown {
    QOR_INTERFACE(QORIPLMComponent, QORBaseUnknown);
};

QOR_HANDLE(QORIComponent);
QOR_HANDLE(QORIPLMComponent);
using QORListPtrQORIPLMComponent = QORListPtr<QORIPLMComponent>;

class QORIComponentSafeAccess {
public:
    /// Appends the extension types of the component that `object` is.
    [[nodiscard]] static HRESULT ListExtensions(const QORBaseUnknown* object, std::vector<QORPLMTypeH>& extensions);
};
