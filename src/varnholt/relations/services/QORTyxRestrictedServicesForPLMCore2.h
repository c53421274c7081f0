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
    [[nodiscard]] static HRESULT ComputeScopesFromComponentId(const QORComponentId& component,
                                                              QORIComponentIdSimpleHashTable* scope,
                                                              bool withSynchronizedLinks);
    [[nodiscard]] static HRESULT ComputeScopesFromComponentId(const QORComponentId& component,
                                                              QORListValQORComponentId& scope);
    /// The outermost owner of each of those, once, with a reference.
    [[nodiscard]] static HRESULT ComputeScopesFromComponentId(const QORComponentId& component,
                                                              QORListPtr<QORIPLMScopeBaseEntity>& scope);
    /// Only the components that the roles of overloading, positioning and configuration tie to it.
    [[nodiscard]] static HRESULT ComputeOptimisedScopesFromComponentId(const QORComponentId& component,
                                                                       QORIComponentIdSimpleHashTable* scope);
    /// What a representation imports, reaches through ports, or shows in a view. E_FAIL when it has no relation.
    [[nodiscard]] static HRESULT GetImpactedObjectsInScope(const QORComponentId& component,
                                                           QORIComponentIdSimpleHashTable* impacted);

    /// In place of the content of `paths`.
    [[nodiscard]] static HRESULT GetPLMPathFromComponentId(const QORComponentId& component,
                                                           std::vector<QORPLMPath>& paths);
    /// S_FALSE and null when no valid relation has that id.
    [[nodiscard]] static HRESULT GetPointedComponentsFromRelationId(const QORComponentId& component,
                                                                    std::uint32_t relationId, QORComponentId& pointed);
    /// S_FALSE and 0 for a link without a relation.
    [[nodiscard]] static HRESULT GetRelationIdFromPLMLink(const QORTyxLink& link, std::uint32_t& relationId);
};

class QORTyxRestrictedServicesForVO {
public:
    /// The path of components through which a virtual object is reached.
    [[nodiscard]] static HRESULT RetrievesOrReservesAnEquivalentComponentId(QORIVO* object, QORComponentId& path);
};
