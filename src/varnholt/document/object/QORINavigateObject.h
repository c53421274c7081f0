#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

#include <memory>

/// Shows an object as a node of a tree.
class QORINavigateObject : public QORBaseUnknown {
    QOR_INTERFACE(QORINavigateObject, QORBaseUnknown);

public:
    /// The names of the node.
    virtual std::unique_ptr<QORListValQORUnicodeString> GetIdentificators() = 0;
    /// Null for a leaf.
    virtual std::unique_ptr<QORListValQORBaseUnknown_var> GetChildren() = 0;
};
QOR_HANDLE(QORINavigateObject);
QOR_TIE(QORINavigateObject, GetIdentificators, GetChildren);
