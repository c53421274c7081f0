#pragma once

#include "varnholt/base/reporting/QORTyxLinkInfoDumper.h"

// The parts of link reports that need to see relations. Each has no lines when there is nothing to say.
namespace varnholt {

/// The relation table of the component.
QORTyxLinkInfoDumper DescribeRelationsOf(const QORComponentId& component);

/// Why the symbol breaks the rules of links between components, and how to find who made it.
QORTyxLinkInfoDumper DescribeBrokenRule(const QORSymbolProperty& symbol);

}  // namespace varnholt
