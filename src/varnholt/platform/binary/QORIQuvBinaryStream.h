#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/Result.h"

#include <cstddef>
#include <cstdint>

/// A run of bytes with a position: what a QORWQuvBinaryStream works on, and is made by.
class QORIQuvBinaryStream : public QORBaseUnknown {
    QOR_INTERFACE(QORIQuvBinaryStream, QORBaseUnknown);

public:
    /// Reads exactly `size` bytes, or fails and keeps the position.
    [[nodiscard]] virtual HRESULT Read(void* bytes, std::size_t size) = 0;
    /// Writes exactly `size` bytes at the position, over what is there.
    [[nodiscard]] virtual HRESULT Write(const void* bytes, std::size_t size) = 0;
    /// Fails for a position beyond the end.
    [[nodiscard]] virtual HRESULT SetPosition(std::uint64_t position) = 0;
    virtual std::uint64_t GetPosition() const = 0;
    virtual std::uint64_t GetSize() = 0;
};
