#pragma once

#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/text/QORQuvKeyString.h"

/// Any-typed values by key, in insertion order.
class QORQuvKeyValueBlock : public QORQuvOMap<QORQuvKeyString, QORQuvAny> {
public:
    using QORQuvOMap::QORQuvOMap;

    /// The key's value; unset when the key is absent.
    QORQuvAny Get(const QORQuvKeyString& key) const
    {
        const QORQuvAny* value = Locate(key);
        return value ? *value : QORQuvAny();
    }
};
