/*
 * Reads, writes and seeks in one stream element through a handle with its own position. Handles on
 * the same element share its content, so a write through one changes what the others hold. Small
 * reads of content that is not in memory go through a window of bytes kept in the handle; other
 * reads go straight to the content. The position moves only after a read, write or seek has
 * succeeded.
 */
#include "varnholt/platform/storage/QORStream.h"

#include "varnholt/platform/storage/StorageElement.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::size_t kWindowSize = std::size_t{8} * 1024;

}  // namespace

QORStream::QORStream(std::shared_ptr<varnholt::StorageElement> element, bool writable)
    : m_element(std::move(element))
    , m_writable(writable)
{
}

QORStream::~QORStream() = default;

HRESULT QORStream::Read(void* buffer, std::size_t count, std::size_t* read)
{
    if (read)
        *read = 0;
    const varnholt::StreamContent& content = m_element->content;
    count = content.Available(m_position, count);
    // Comes before the check of the buffer, so a read at the end may pass null. `ReadToEnd` needs
    // this, since an empty vector may have no data pointer.
    if (count == 0)
        return S_OK;
    if (!buffer)
        return STG_E_INVALIDPOINTER;

    // The window pays only for small pieces of a larger stream. Reading 100 bytes at a time from a
    // long stream, one load of 8192 bytes serves 81 reads, and the 82nd loads again.
    const bool direct = content.IsInMemory() || count >= kWindowSize || count == content.Size();
    QOR_RETURN_IF_FAILED(direct ? content.Read(m_position, buffer, count) : ReadThroughWindow(buffer, count));
    m_position += count;
    if (read)
        *read = count;
    return S_OK;
}

HRESULT QORStream::ReadThroughWindow(void* buffer, std::size_t count)
{
    // The whole piece must lie in the window, or it is loaded afresh from the current position.
    // `Read` has already cut `count` to what is left and sends only counts below `kWindowSize`, so
    // a fresh window always holds the piece.
    if (m_position < m_windowStart || m_position + count > m_windowStart + m_window.size()) {
        // Loaded into a local first, so that a failed read leaves the old window and its start in
        // agreement.
        std::vector<std::uint8_t> window(m_element->content.Available(m_position, kWindowSize));
        QOR_RETURN_IF_FAILED(m_element->content.Read(m_position, window.data(), window.size()));
        m_window = std::move(window);
        m_windowStart = m_position;
    }
    std::copy_n(m_window.data() + (m_position - m_windowStart), count, static_cast<std::uint8_t*>(buffer));
    return S_OK;
}

HRESULT QORStream::ReadToEnd(std::vector<std::uint8_t>& bytes)
{
    // The position may lie past the end. With size 10 and position 15 this gives 10 - 10 = 0,
    // where a plain difference would wrap to a huge count.
    bytes.resize(GetSize() - std::min(m_position, GetSize()));
    const HRESULT result = Read(bytes.data(), bytes.size(), nullptr);
    if (FAILED(result))
        bytes.clear();
    return result;
}

HRESULT QORStream::Write(const void* buffer, std::size_t count, std::size_t* written)
{
    if (written)
        *written = 0;
    if (!m_writable)
        return STG_E_ACCESSDENIED;
    if (!buffer && count > 0)
        return STG_E_INVALIDPOINTER;

    QOR_RETURN_IF_FAILED(m_element->content.Write(m_position, buffer, count));
    m_position += count;
    if (written)
        *written = count;
    return S_OK;
}

HRESULT QORStream::Seek(std::int64_t move, STREAM_SEEK origin, std::uint64_t* newPosition)
{
    const std::uint64_t start = origin == STREAM_SEEK_SET ? 0 : origin == STREAM_SEEK_CUR ? m_position : GetSize();
    std::int64_t position = 0;
    // The builtin adds without wrapping and reports a sum that does not fit. From position 10, a
    // move of -11 gives -1 and is refused, with the position kept. A position past the end is
    // accepted.
    if (origin > STREAM_SEEK_END || __builtin_add_overflow(start, move, &position) || position < 0)
        return STG_E_INVALIDFUNCTION;

    m_position = static_cast<std::uint64_t>(position);
    if (newPosition)
        *newPosition = m_position;
    return S_OK;
}

HRESULT QORStream::SetSize(std::uint64_t size)
{
    // The position is left alone, so after shrinking it can lie past the end.
    return m_writable ? m_element->content.Resize(size) : STG_E_ACCESSDENIED;
}

HRESULT QORStream::Stat(STATSTG* status, STATFLAG flag) const
{
    return m_element->Describe(status, flag);
}

std::uint64_t QORStream::GetSize() const
{
    return m_element->content.Size();
}

const void* QORStream::GetContentIdentity() const
{
    // Equal for clones and for openings that share an element. Opening the stream anew for writing
    // makes a new element, and so another identity.
    return m_element.get();
}

QORStreamPtr QORStream::Clone() const
{
    // Shares the content but not the window, and from here on the two positions move apart.
    QORStreamPtr clone(new QORStream(m_element, m_writable));
    clone->m_position = m_position;
    return clone;
}

HRESULT QORStream::Close()
{
    delete this;
    return S_OK;
}
