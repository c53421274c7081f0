#pragma once

#include "varnholt/platform/components/ProductStructure.h"

#include <gtest/gtest.h>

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
    static_cast<void>(QORComponentId::GetComplexId_(elements, path));  // null for no path
    return path;
}

/// The id of an identifier in a space, reserved if need be.
inline QORComponentId Reserve(const ProductStructure& product, const QORPLMID& identifier)
{
    QORComponentId component;
    // Null for none.
    static_cast<void>(product.GetSpace().Search_ByPhysicalIdentity(identifier, component, QORPLMQueryFilter::All));
    return component;
}

/// Loads another version of a component, in that owner and of that reference.
inline QORComponentId LoadVersionOf(const ProductStructure& product, const QORComponentId& original,
                                    ProductStructure::Kinship kinship, const QORComponentId& owner = {},
                                    const QORComponentId& reference = {})
{
    const QORComponentId version =
        Reserve(product, ProductStructure::NewIdentifier(original.GetPLMID().GetLastElement(), kinship));
    EXPECT_EQ(S_OK, product.Load(version, {.owner = owner, .reference = reference}, 1));
    return version;
}

}  // namespace varnholt::test
