#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

/// Counts the uses that a document's modeler makes of each entry of the link table.
class QORILinksManager : public QORBaseUnknown {
    QOR_INTERFACE(QORILinksManager, QORBaseUnknown);

public:
    /// One counter for each index. `asPointingDocument` is true when a document that this one points at is going away.
    [[nodiscard]] virtual HRESULT ListLinksCounters(QORRawCollint& counters, bool asPointingDocument) = 0;
};
QOR_HANDLE(QORILinksManager);
