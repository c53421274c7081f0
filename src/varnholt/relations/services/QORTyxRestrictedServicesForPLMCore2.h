#pragma once

#include "varnholt/platform/components/QORComponentIdHashTable.h"

class QORIPLMScopeBaseEntity;
class QORIVO;
class QORTyxLink;

/// What the PLM core learns from the relations of a component. The null id, or a null table, is E_INVALIDARG.
class QORTyxRestrictedServicesForPLMCore2 {
public:
    /// The scope of a component: the loaded paths that its valid relations point at. `withSynchronizedLinks` must be
    /// set.
    static HRESULT ComputeScopesFromComponentId(const QORComponentId& component, QORIComponentIdSimpleHashTable* scope,
                                                bool withSynchronizedLinks);
    static HRESULT ComputeScopesFromComponentId(const QORComponentId& component, QORListValQORComponentId& scope);
    /// The outermost owner of each of those, once, with a reference.
    static HRESULT ComputeScopesFromComponentId(const QORComponentId& component,
                                                QORListPtr<QORIPLMScopeBaseEntity>& scope);
    /// Only the components that the roles of overloading, positioning and configuration tie to it.
    static HRESULT ComputeOptimisedScopesFromComponentId(const QORComponentId& component,
                                                         QORIComponentIdSimpleHashTable* scope);
    /// What a representation imports, reaches through ports, or shows in a view. E_FAIL when it has no relation.
    static HRESULT GetImpactedObjectsInScope(const QORComponentId& component, QORIComponentIdSimpleHashTable* impacted);

    /// In place of the content of `paths`.
    static HRESULT GetPLMPathFromComponentId(const QORComponentId& component, std::vector<QORPLMPath>& paths);
    /// S_FALSE and null when no valid relation has that id.
    static HRESULT GetPointedComponentsFromRelationId(const QORComponentId& component, std::uint32_t relationId,
                                                      QORComponentId& pointed);
    /// S_FALSE and 0 for a link without a relation.
    static HRESULT GetRelationIdFromPLMLink(const QORTyxLink& link, std::uint32_t& relationId);
};

class QORTyxRestrictedServicesForVO {
public:
    /// The path of components through which a virtual object is reached.
    static HRESULT RetrievesOrReservesAnEquivalentComponentId(QORIVO* object, QORComponentId& path);
};
