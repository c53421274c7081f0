#pragma once

#include "varnholt/document/services/QORDocDisplayNames.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

/// Offered by an environment that can name many documents in one request to its repository.
class QORIDocEnvDocNames : public QORBaseUnknown {
    QOR_INTERFACE(QORIDocEnvDocNames, QORBaseUnknown);

public:
    /// Fills in each record the names that `queryFlags` selects (QORDocDisplayNames::QueryDocName and its kin).
    [[nodiscard]] virtual HRESULT GetDocNames(const QORListPtrQORDocDisplayNames& records, unsigned queryFlags) = 0;
};
