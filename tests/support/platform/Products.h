#pragma once

#include "varnholt/platform/components/ProductStructure.h"

#include <ostream>

/// Lets a failed expectation name the component.
inline void PrintTo(const QORComponentId& component, std::ostream* out)
{
    *out << "component " << component.GetNumber();
}

namespace varnholt::test {

/// The id of the path of these components.
inline QORComponentId PathOf(const std::vector<QORComponentId>& elements)
{
    QORComponentId path;
    QORComponentId::GetComplexId_(elements, path);
    return path;
}

/// The id of an identifier in a space, reserved if need be.
inline QORComponentId Reserve(const ProductStructure& product, const QORPLMID& identifier)
{
    QORComponentId component;
    product.GetSpace().Search_ByPhysicalIdentity(identifier, component, QORPLMQueryFilter::All);
    return component;
}

/// Loads another version of a component, in that owner and of that reference.
inline QORComponentId LoadVersionOf(const ProductStructure& product, const QORComponentId& original,
                                    ProductStructure::Kinship kinship, const QORComponentId& owner = {},
                                    const QORComponentId& reference = {})
{
    const QORComponentId version =
        Reserve(product, ProductStructure::NewIdentifier(original.GetPLMID().GetLastElement(), kinship));
    product.Load(version, {.owner = owner, .reference = reference}, 1);
    return version;
}

}  // namespace varnholt::test
