#pragma once

#include "varnholt/streams/descriptors/QORTyxLoadableDataUniqueKey.h"

/// Whether one stream is in synchro with the stream that it is derived from.
struct QORTyxSDSyncStatus {
    enum class Status { NotComputed = 0, NoSuchSD = 1, NotInSynchro = 2, InSynchro = 3 };

    explicit QORTyxSDSyncStatus(QORTyxLoadableDataUniqueKey streamKey)
        : key(std::move(streamKey))
    {
    }

    QORTyxLoadableDataUniqueKey key;
    /// The stream that it follows; the default key (format "0") until that is known.
    QORTyxLoadableDataUniqueKey referenceKey;
    Status status = Status::NotComputed;
};
