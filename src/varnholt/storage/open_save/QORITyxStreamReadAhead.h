#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"

class QORComponentId;
class QORHovURLConnection;
class QORILockBytes;
class QORILockBytes2;

/// Where a loader takes the stream of a document that it opens: while a batch of documents is loaded one after the
/// other, the next stream may have been read into memory already. The switch of loading modes, which makes such
/// batches, answers it as the component "QORTyxStreamReadAhead".
///
/// For each stream of a batch, in order, its loader calls either `GetLockBytes` or `SkipStream`.
class QORITyxStreamReadAhead : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxStreamReadAhead, QORBaseUnknown);

public:
    /// The stream to read a document from: the connection's own when nothing is read ahead, or for the null id (a
    /// document that is not the stream of a component).
    [[nodiscard]] virtual HRESULT GetLockBytes(const QORComponentId& component, const QORHovURLConnection& connection,
                                               QORRef<QORILockBytes2>& stream) = 0;
    /// Says that the next document is opened in another way.
    virtual void SkipStream(const QORComponentId& component, const QORHovURLConnection& connection) = 0;
    /// Whether the stream came from a batch. Until the batch ends, its document must be read through no other.
    virtual bool IsPlanned(const QORILockBytes* stream) = 0;
};
QOR_HANDLE(QORITyxStreamReadAhead);

/// The one of the process, found at the first call. No reference is added.
QORITyxStreamReadAhead& QORTyxGetStreamReadAhead();
