#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

#include <cstdint>

/// A snapshot of a virtual object, as its component keeps it. Two are the same when their implementations are
/// `IsEqual`.
class QORITyxVOSnapshotAbstract : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxVOSnapshotAbstract, QORBaseUnknown);

public:
    virtual std::uint32_t GetHashKey() = 0;
};

QOR_HANDLE(QORITyxVOSnapshotAbstract);
QOR_TIE(QORITyxVOSnapshotAbstract, GetHashKey);
