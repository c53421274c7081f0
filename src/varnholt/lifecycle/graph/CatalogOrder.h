#pragma once

#include "varnholt/lifecycle/graph/QORLifeCycleEntity.h"

namespace varnholt {

/// Appends the catalogs so that each comes after those among them that must go with it. A cycle is cut where it closes.
void SortCatalogs(const QORLifeCycleEntityList& catalogs, QORLifeCycleEntityList& sorted);

/// The same order for documents, whose removal is held up by the documents that point at them: each document comes
/// after those among them that point at it. Unrelated documents keep their order. Writes nothing to the trace.
void SortPointingFirst(const QORLifeCycleEntityList& documents, QORLifeCycleEntityList& sorted);

}  // namespace varnholt
