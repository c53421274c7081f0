#pragma once

#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/platform/vault/QORHovUrl.h"

/// Names one state of a stream. The cache finds an entry by address and stamp; the type need not match.
struct QORRuzResourceReference {
    /// The stamp of content that has none yet, and of a request that takes the newest.
    static constexpr int kNoStamp = 0;

    QORHovUrl url;
    int stamp = kNoStamp;
    QORUnicodeString lateType{};

    bool operator==(const QORRuzResourceReference&) const = default;
};
