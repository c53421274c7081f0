#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/storage/StorageTypes.h"

#include <cstdint>
#include <optional>

class QORStream;

/// Walks the increments of data that follow each other in one stream, or appends one. Each begins with a marker byte.
/// Each operation hands the stream back, positioned after a marker, or null.
class QORTyxIncStream {
public:
    /// `positions` gives the distance of each increment from the start of the one before; its first entry is not used.
    /// The stream stays the caller's.
    QORTyxIncStream(QORStream& stream, QORStorageMode mode, QORQuvArray<std::uint64_t> positions);

    /// For reading. The first increment starts where the stream stood at the first call.
    [[nodiscard]] HRESULT SeekToFirstIncrement(QORStream*& stream);
    /// For reading. S_FALSE after the last; E_UNEXPECTED when the caller has read into the next increment.
    [[nodiscard]] HRESULT SeekToNextIncrement(QORStream*& stream);
    /// For writing: starts a new increment. E_UNEXPECTED unless the stream stands at its end.
    [[nodiscard]] HRESULT SeekToLastIncrement(QORStream*& stream);

private:
    [[nodiscard]] HRESULT EnterIncrement(std::uint64_t position, int nextIndex, QORStream*& stream);

    QORStream* m_stream;
    QORStorageMode m_mode;
    QORQuvArray<std::uint64_t> m_positions;
    int m_nextIndex = 1;
    std::uint64_t m_currentPosition = 0;
    std::optional<std::uint64_t> m_startPosition;
};
