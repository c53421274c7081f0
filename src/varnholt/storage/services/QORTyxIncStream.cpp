/*
 * Moves one shared stream from increment to increment by a table of distances, or starts a new
 * increment at its end. Reading begins with the first increment, since later targets are counted
 * from the start of the current one. Both reading moves go through one helper that checks the
 * marker.
 */
#include "varnholt/storage/services/QORTyxIncStream.h"

#include "varnholt/platform/storage/QORStream.h"

#include <utility>

namespace {
constexpr std::uint8_t kMarker = 0x7A;
}

QORTyxIncStream::QORTyxIncStream(QORStream& stream, QORStorageMode mode, QORQuvArray<std::uint64_t> positions)
    : m_stream(&stream)
    , m_mode(mode)
    , m_positions(std::move(positions))
{
}

HRESULT QORTyxIncStream::SeekToFirstIncrement(QORStream*& stream)
{
    stream = nullptr;
    if (m_mode != STGM_READ)
        return E_INVALIDARG;
    // Remembered once, so a later call returns to the same place wherever the stream stands by
    // then.
    if (!m_startPosition)
        m_startPosition = m_stream->GetPosition();
    return EnterIncrement(*m_startPosition, 1, stream);
}

HRESULT QORTyxIncStream::SeekToNextIncrement(QORStream*& stream)
{
    stream = nullptr;
    // The index starts at 1, so a table with no entry or one entry ends here.
    if (m_nextIndex >= m_positions.Size())
        return S_FALSE;
    if (m_mode != STGM_READ)
        return E_INVALIDARG;

    // The table comes from a file, and a huge distance must not wrap round to an earlier place.
    const std::uint64_t distance = m_positions[m_nextIndex];
    if (distance > m_stream->GetSize())
        return E_FAIL;
    // With the first increment at 100 and the table {0, 40, 25}, the next ones start at 140 and
    // 165.
    const std::uint64_t target = m_currentPosition + distance;
    if (m_stream->GetPosition() > target)
        return E_UNEXPECTED;
    return EnterIncrement(target, m_nextIndex + 1, stream);
}

HRESULT QORTyxIncStream::EnterIncrement(std::uint64_t position, int nextIndex, QORStream*& stream)
{
    QOR_RETURN_IF_FAILED(m_stream->Seek(static_cast<std::int64_t>(position), STREAM_SEEK_SET));
    std::uint8_t marker = 0;
    std::size_t read = 0;
    QOR_RETURN_IF_FAILED(m_stream->Read(&marker, 1, &read));
    if (read != 1 || marker != kMarker)
        return E_FAIL;

    // Updated after the marker has matched, so a failed entry keeps the old index and base. The
    // base is the marker's own place, not the data behind it.
    m_currentPosition = position;
    m_nextIndex = nextIndex;
    stream = m_stream;
    return S_OK;
}

HRESULT QORTyxIncStream::SeekToLastIncrement(QORStream*& stream)
{
    stream = nullptr;
    if (m_mode != STGM_WRITE && m_mode != STGM_READWRITE)
        return E_INVALIDARG;
    if (m_stream->GetPosition() != m_stream->GetSize())
        return E_UNEXPECTED;

    m_currentPosition = m_stream->GetSize();
    m_nextIndex = m_positions.Size();
    std::size_t written = 0;
    if (FAILED(m_stream->Write(&kMarker, 1, &written)) || written != 1)
        return E_FAIL;
    stream = m_stream;
    return S_OK;
}
