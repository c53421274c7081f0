#pragma once

// The session's references on a document. Attaching takes four, parking gives two back, and the purge gives back three:
// the last is the one with which the document was made, so whoever made it never releases it.

#include <cstddef>

class QORDocument;

namespace varnholt {

void TakeSessionReferences(QORDocument& document);
/// Asks nothing of the allocator while the room that the session made as the document came is there.
void ParkDocument(QORDocument& document);
/// Makes room for that many more parked documents at once, so that parking them later asks the allocator for nothing.
void ReserveParking(std::size_t count);

}  // namespace varnholt

/// Releases all parked documents, or the older half once there are many. The current document always stays.
void QORSessionPurgeRemovedDocuments(bool all);
