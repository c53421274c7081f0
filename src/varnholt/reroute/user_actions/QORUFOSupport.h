#pragma once

#include "varnholt/relations/access/QORTyxDescriptorAdaptorImpl.h"

/// Operations on paths of components. An output may be one of the inputs.
class QORUFOSupport {
public:
    /// The prefix, then the path. Neither may be null.
    [[nodiscard]] static HRESULT ApplyPrefix(QORComponentId& result, const QORComponentId& path,
                                             const QORComponentId& prefix);
    /// What the deeper of two paths has in front of the first place of the other's first element. From there on the
    /// deeper path must follow the other element for element; it may end first (the deeper `a, b, c` and `c, d` give
    /// `a, b`). E_INVALIDARG when it goes on beyond the other or differs from it, when the other's first element is
    /// not in it, when they are equally deep, or one is null.
    [[nodiscard]] static HRESULT ComputePrefix(const QORComponentId& first, const QORComponentId& second,
                                               QORComponentId& prefix);
    /// The path without the prefix, which may be null. E_INVALIDARG unless it begins with it, and is longer.
    [[nodiscard]] static HRESULT CutPrefix(const QORComponentId& path, const QORComponentId& prefix,
                                           QORComponentId& result);

    /// The context of the first contextual relation, lent; null when there is none.
    static QORTyxRelationContext* FindRelationContext(const QORListPtr<QORTyxOutputRelation>& relations);

    /// Loading a representation ends the descriptors that list its relations. These give the same relation or context
    /// from a valid descriptor, which is added to `held`; or the one given, when it is good or is no longer listed.
    static QORTyxOutputRelation* Renew(QORTyxOutputRelation* relation, varnholt::HeldDescriptors& held);
    static QORTyxRelationContext* Renew(QORTyxRelationContext* context, varnholt::HeldDescriptors& held);
};
