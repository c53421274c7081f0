#pragma once

#include "varnholt/document/containers/QORIExternalLink.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

#include <vector>

/// An object that holds links to things outside its document.
class QORIExternalLinks : public QORBaseUnknown {
    QOR_INTERFACE(QORIExternalLinks, QORBaseUnknown);

public:
    /// Appends them to the list.
    [[nodiscard]] virtual HRESULT GetExternalLinks(std::vector<QORIExternalLink_var>& links) = 0;
};
QOR_HANDLE(QORIExternalLinks);
QOR_TIE(QORIExternalLinks, GetExternalLinks);
