#pragma once

#include "varnholt/document/containers/QORIExternalLinks.h"

/// Base of the extensions through which containers answer QORIExternalLinks.
class QOREContExternalLinks : public QORBaseUnknown {
    QOR_CLASS(QOREContExternalLinks, QORBaseUnknown);

public:
    /// Appends the links of the container's members, without those of its sub-containers. A container that is not
    /// loaded adds nothing. Always S_OK.
    [[nodiscard]] virtual HRESULT GetExternalLinks(std::vector<QORIExternalLink_var>& links);
};
