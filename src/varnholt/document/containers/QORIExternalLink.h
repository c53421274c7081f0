#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

/// Marks a member of a container that is a link to something outside its document.
class QORIExternalLink : public QORBaseUnknown {
    QOR_INTERFACE(QORIExternalLink, QORBaseUnknown);
};
QOR_HANDLE(QORIExternalLink);
