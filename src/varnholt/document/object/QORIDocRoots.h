#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

#include <memory>

/// The objects that a document shows at its top.
class QORIDocRoots : public QORBaseUnknown {
    QOR_INTERFACE(QORIDocRoots, QORBaseUnknown);

public:
    /// A copy of the list, or null when there is no root.
    virtual std::unique_ptr<QORListValQORBaseUnknown_var> GiveDocRoots() = 0;
    /// Adds a root, once.
    virtual void FeedDocRoots(const QORBaseUnknown_var& root) = 0;
};
QOR_HANDLE(QORIDocRoots);
QOR_TIE(QORIDocRoots, GiveDocRoots, FeedDocRoots);
