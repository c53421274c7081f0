#pragma once

#include "varnholt/platform/components/QORIComponent.h"

/// The base of the extensions that make an object a component. Each answer comes from an interface of that object.
class QORComponentAdapter : public QORComponentAdaptor {
    QOR_CLASS(QORComponentAdapter, QORComponentAdaptor);

public:
    /// From QORIPLMNavEntity and QORIPLMNavRepReference; E_NOTIMPL without them.
    [[nodiscard]] HRESULT GetPublicAttributes(QORListVal<QORUnicodeString>& names,
                                              QORListVal<QORUnicodeString>& values) override;
    [[nodiscard]] HRESULT IsOnceInstantiable() override;
    /// From QORIAlias and QORITyxPortNamingInterface; E_FAIL without them.
    [[nodiscard]] HRESULT HasAlias(QORUnicodeString& alias) override;
    [[nodiscard]] HRESULT HasFunctionalName(QORUnicodeString& name) override;
};
