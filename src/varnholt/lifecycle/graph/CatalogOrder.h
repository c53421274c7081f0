#pragma once

#include "varnholt/lifecycle/graph/QORLifeCycleEntity.h"

namespace varnholt {

/// Appends the catalogs so that each comes after those among them that must go with it. A cycle is cut where it closes.
void SortCatalogs(const QORLifeCycleEntityList& catalogs, QORLifeCycleEntityList& sorted);

}  // namespace varnholt
