#pragma once

#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

#include <cstdint>

class QORUuid;
class QORWQuvBinaryStream;

enum class QORIncrementalStreamMode { Whole, Increment };

/// A container that can be saved as the changes since its last save.
class QORITyxIncrementalStream : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxIncrementalStream, QORBaseUnknown);

public:
    /// Tells how the container wants to be written this time.
    [[nodiscard]] virtual HRESULT QueryContainerForIncrementalStream(const QORUuid& container,
                                                                     QORIncrementalStreamMode& mode,
                                                                     QORQuvKeyValueBlock& options) = 0;
    [[nodiscard]] virtual HRESULT IncrementalContainerStream(const QORUuid& container, QORIncrementalStreamMode mode,
                                                             QORWQuvBinaryStream& stream) = 0;
    /// Reads one of the container's `count` increments, which takes `size` bytes.
    [[nodiscard]] virtual HRESULT IncrementalContainerUnstream(const QORUuid& container, QORWQuvBinaryStream& stream,
                                                               std::uint64_t size, int increment, int count) = 0;
    /// The save has ended. With `rollback`, what was written does not count.
    [[nodiscard]] virtual HRESULT OnDocumentStreamCompleted(bool rollback) = 0;
};
QOR_HANDLE(QORITyxIncrementalStream);
QOR_TIE(QORITyxIncrementalStream, QueryContainerForIncrementalStream, IncrementalContainerStream,
        IncrementalContainerUnstream, OnDocumentStreamCompleted);

/// Answers E_NOTIMPL to everything, so that a container overrides only what it needs.
class QORITyxIncrementalStreamAdapter : public QORITyxIncrementalStream {
public:
    [[nodiscard]] HRESULT QueryContainerForIncrementalStream(const QORUuid&, QORIncrementalStreamMode&,
                                                             QORQuvKeyValueBlock&) override
    {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT IncrementalContainerStream(const QORUuid&, QORIncrementalStreamMode,
                                                     QORWQuvBinaryStream&) override
    {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT IncrementalContainerUnstream(const QORUuid&, QORWQuvBinaryStream&, std::uint64_t, int,
                                                       int) override
    {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT OnDocumentStreamCompleted(bool /*rollback*/) override { return E_NOTIMPL; }
};
