#pragma once

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/text/QORQuvKeyString.h"

class QORQuvAny;

class QORPLMAttributeAccess {
public:
    /// An attribute of the last element, which must be loaded (E_PENDING) and be a kind of `type` or have it as an
    /// extension (E_INVALIDARG); a null type is its own. E_NOTIMPL when it has no such attribute.
    [[nodiscard]] static HRESULT GetAttributeValue(const QORComponentId& component, const QORPLMTypeH& type,
                                                   QORQuvKeyString name, QORQuvAny& value);
    /// S_OK for a reference that has at most one instance, S_FALSE for any other component.
    [[nodiscard]] static HRESULT IsOnceInstantiable(const QORComponentId& component);
};

/// Names that this layer fixes.
struct QORIxoKey {
    /// The role of the relation from a representation to the instance that it positions.
    QORQuvKeyString PositionedInstanceRole = "PLM_PositionedInstance";
    /// The attribute that holds the name of the type that a component stands for.
    QORQuvKeyString TypeNameAttribute = "V_discipline";

    static const QORIxoKey& Get();
};

class QORIxoRestrictedServices {
public:
    /// An integer that changes whenever the last element does. E_PENDING (0x8000000A) when that is not loaded.
    [[nodiscard]] static HRESULT GetMasterStamp(const QORComponentId& component, QORQuvAny& stamp);
};

class QORIxoLifeCycleCouplingServices {
public:
    /// Appends the components that are unloaded with this one; S_FALSE when there is none.
    [[nodiscard]] static HRESULT GetAllLifeCycleCouplingComponents(const QORComponentId& component,
                                                                   QORListValQORComponentId& coupled);
};
