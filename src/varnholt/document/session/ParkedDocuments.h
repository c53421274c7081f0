#pragma once

// The session's references on a document. Attaching takes four, parking gives two back, and the purge gives back three:
// the last is the one with which the document was made, so whoever made it never releases it.

class QORDocument;

namespace varnholt {

void TakeSessionReferences(QORDocument& document);
void ParkDocument(QORDocument& document);

}  // namespace varnholt

/// Releases all parked documents, or the older half once there are many. The current document always stays.
void QORSessionPurgeRemovedDocuments(bool all);
