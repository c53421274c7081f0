#pragma once

#include "varnholt/platform/object/Result.h"

class QORComponentId;
class QORTyxLinkMap;
class QORUnicodeString;

class QORPLMDuplicationServices {
public:
    /// Gives `target` the relations of `source`, a port or a connection, and a copy of each of its links. S_FALSE, and
    /// nothing done, when the source has no link table.
    [[nodiscard]] static HRESULT DuplicateLinks(const QORComponentId& source, const QORComponentId& target,
                                                QORTyxLinkMap& copies);
};

class QORRestrictedServicesForCleaner {
public:
    /// S_OK for a document type of the older generation, S_FALSE for any other; E_FAIL for an empty one.
    [[nodiscard]] static HRESULT IsGubDocument(const QORUnicodeString& type);
};
