/*
 * Holds the bytes of a stream either as extents of a file or in one memory buffer, and goes from
 * the first to the second when they are changed. Reads from the file walk the extents. Write and
 * Resize first bring everything into memory through Load, after which the source is dropped, so
 * nothing here writes to the file.
 */
#include "varnholt/platform/storage/StreamContent.h"

#include "varnholt/platform/storage/LockBytes.h"

#include <algorithm>
#include <utility>

namespace varnholt {
namespace {

/// More than any machine holds, and small enough for sums of sizes never to overflow.
constexpr std::uint64_t kLargestContent = std::uint64_t{1} << 40;

}  // namespace

void StreamContent::AppendExtent(const std::shared_ptr<const ContentSource>& source, std::uint64_t fileOffset,
                                 std::uint64_t length)
{
    // Storing the source is what makes IsInMemory false. Later calls leave it as it is, so one
    // content reads from one file.
    if (m_extents.empty()) {
        m_source = source;
        m_extents.push_back({0, length, fileOffset});
        return;
    }
    Extent& last = m_extents.back();
    // A run that continues the last one in the file lengthens it. After 512 bytes at 1024, a run
    // at 1536 joins them, as 1024 + 512 = 1536; a run at 4096 starts a new extent.
    if (last.fileOffset + (last.end - last.begin) == fileOffset)
        last.end += length;
    else
        m_extents.push_back({last.end, last.end + length, fileOffset});
}

std::size_t StreamContent::Available(std::uint64_t offset, std::size_t count) const
{
    return offset < Size() ? std::min<std::uint64_t>(count, Size() - offset) : 0;
}

HRESULT StreamContent::Read(std::uint64_t offset, void* buffer, std::size_t count) const
{
    if (count == 0)
        return S_OK;
    if (!IsInMemory())
        return ReadFromSource(offset, static_cast<std::uint8_t*>(buffer), count);
    std::copy_n(m_bytes.Data() + offset, count, static_cast<std::uint8_t*>(buffer));
    return S_OK;
}

HRESULT StreamContent::ReadFromSource(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) const
{
    if (!m_source->lockBytes)
        return STG_E_REVERTED;
    // Finds the first extent that ends after the offset. With ends at 512 and 1024, 100 bytes from
    // 500 take 12 from the first extent and 88 from the second.
    for (auto extent = std::ranges::upper_bound(m_extents, offset, {}, &Extent::end); count > 0; ++extent) {
        const std::size_t part = std::min<std::uint64_t>(count, extent->end - offset);
        QOR_RETURN_IF_FAILED(
            ReadExactly(*m_source->lockBytes, extent->fileOffset + (offset - extent->begin), buffer, part));
        offset += part;
        buffer += part;
        count -= part;
    }
    return S_OK;
}

HRESULT StreamContent::Write(std::uint64_t offset, const void* buffer, std::size_t count)
{
    if (count == 0)
        return S_OK;
    // The sum of offset and count could wrap, so the count is compared with what is left below the
    // limit; the first test keeps that subtraction from going below zero.
    if (offset > kLargestContent || count > kLargestContent - offset)
        return STG_E_MEDIUMFULL;
    // A write past the end fills the gap with zeros: at size 10, a write at 20 clears bytes 10 to
    // 19.
    QOR_RETURN_IF_FAILED(offset > Size() ? Resize(offset) : Load());

    if (!m_bytes.Resize(std::max(Size(), offset + count)))
        return STG_E_INSUFFICIENTMEMORY;
    std::copy_n(static_cast<const std::uint8_t*>(buffer), count, m_bytes.Data() + offset);
    return S_OK;
}

HRESULT StreamContent::Resize(std::uint64_t size)
{
    if (size > kLargestContent)
        return STG_E_MEDIUMFULL;
    QOR_RETURN_IF_FAILED(Load());

    const std::uint64_t kept = std::min(size, Size());
    if (!m_bytes.Resize(size))
        return STG_E_INSUFFICIENTMEMORY;
    std::fill_n(m_bytes.Data() + kept, size - kept, 0);
    return S_OK;
}

HRESULT StreamContent::Load()
{
    return IsInMemory() ? S_OK : CopyFrom(*this);
}

HRESULT StreamContent::CopyFrom(const StreamContent& other)
{
    // Built aside, so that a failure leaves this content unchanged and `other` can be read to its
    // end even when it is this object.
    StreamContent copy;
    if (!copy.m_bytes.Resize(other.Size()))
        return STG_E_INSUFFICIENTMEMORY;
    QOR_RETURN_IF_FAILED(other.Read(0, copy.m_bytes.Data(), other.Size()));
    *this = std::move(copy);
    return S_OK;
}

}  // namespace varnholt
