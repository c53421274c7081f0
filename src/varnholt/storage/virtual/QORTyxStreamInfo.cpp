/*
 * Packs a fixed table of octet sequences into one sequence and unpacks it again. A record is a
 * 16-bit tag, a 32-bit length and the octets, with the integers little-endian on any machine; a
 * tag of 0 closes the sequence. Parts are set and read by tags that count from 1, and `Pack`
 * leaves the empty ones out.
 */
#include "varnholt/storage/virtual/QORTyxStreamInfo.h"

#include "varnholt/platform/errors/Assertions.h"

#include <optional>
#include <utility>

namespace {

constexpr std::uint16_t kClosingTag = 0;

template <class Integer>
void AppendLittleEndian(_SEQUENCE_octet& octets, Integer value)
{
    for (std::size_t i = 0; i < sizeof value; ++i)
        octets.Append(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Takes the integer off the front of `octets`. When too few are left it gives nothing and leaves
// `octets` as it was.
template <class Integer>
std::optional<Integer> TakeLittleEndian(std::span<const std::uint8_t>& octets)
{
    if (octets.size() < sizeof(Integer))
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < sizeof(Integer); ++i)
        value |= std::uint32_t{octets[i]} << (8 * i);
    octets = octets.subspan(sizeof(Integer));
    return static_cast<Integer>(value);
}

}  // namespace

QORTyxStreamInfo::QORTyxStreamInfo(int partCount)
{
    QOR_ASSERT_TEXT(partCount >= 2, "NBStreamMax >= 2");
    // Tags are signed 16-bit numbers, so the number of the last part has to fit into one.
    QOR_ASSERT(std::in_range<std::int16_t>(partCount));
    m_parts.resize(static_cast<std::size_t>(partCount));
}

QORTyxStreamInfo::QORTyxStreamInfo(std::span<const std::uint8_t> packed, int partCount)
    : QORTyxStreamInfo(partCount)
{
    m_wellFormed = packed.empty() || Unpack(packed);
    // Parts read before the fault are dropped too, so no caller sees half a sequence.
    if (!m_wellFormed)
        m_parts.assign(m_parts.size(), {});
}

bool QORTyxStreamInfo::Unpack(std::span<const std::uint8_t> packed)
{
    while (const std::optional<std::uint16_t> tag = TakeLittleEndian<std::uint16_t>(packed)) {
        // Only the closing tag ends a well-formed sequence; octets behind it are not looked at.
        // Leaving here on 0 also keeps `*tag - 1` below from wrapping around.
        if (*tag == kClosingTag)
            return true;
        const std::optional<std::uint32_t> length = TakeLittleEndian<std::uint32_t>(packed);
        if (*tag > m_parts.size() || !length || *length > packed.size())
            return false;
        m_parts[*tag - 1] = _SEQUENCE_octet(packed.first(*length));
        packed = packed.subspan(*length);
    }
    return false;
}

std::size_t QORTyxStreamInfo::IndexOf(std::int16_t tag) const
{
    QOR_ASSERT(tag >= 1 && std::cmp_less_equal(tag, m_parts.size()));
    return static_cast<std::size_t>(tag - 1);
}

HRESULT QORTyxStreamInfo::SetPart(std::span<const std::uint8_t> octets, std::int16_t tag)
{
    _SEQUENCE_octet& part = m_parts[IndexOf(tag)];
    if (octets.empty())
        return S_FALSE;
    if (!part.empty() || !std::in_range<std::uint32_t>(octets.size()))
        return E_FAIL;
    part = _SEQUENCE_octet(octets);
    return S_OK;
}

HRESULT QORTyxStreamInfo::SetPart(std::uint32_t value, std::int16_t tag)
{
    _SEQUENCE_octet octets;
    AppendLittleEndian(octets, value);
    return SetPart(octets, tag);
}

const _SEQUENCE_octet& QORTyxStreamInfo::Part(std::int16_t tag) const
{
    return m_parts[IndexOf(tag)];
}

HRESULT QORTyxStreamInfo::GetPart(std::int16_t tag, _SEQUENCE_octet& octets) const
{
    octets = Part(tag);
    return YesOrNo(!octets.empty());
}

HRESULT QORTyxStreamInfo::GetUInt(std::int16_t tag, std::uint32_t& value) const
{
    std::span<const std::uint8_t> octets = Part(tag);
    if (octets.empty())
        return S_FALSE;
    // A part longer than four octets gives the value of its first four.
    const std::optional<std::uint32_t> stored = TakeLittleEndian<std::uint32_t>(octets);
    value = stored.value_or(value);
    return stored ? S_OK : E_FAIL;
}

// A table with just part 1 set to AA BB CC packs as 01 00, 03 00 00 00, AA BB CC, 00 00, which is
// eleven octets. A table with no part set gives 00 00.
_SEQUENCE_octet QORTyxStreamInfo::Pack() const
{
    _SEQUENCE_octet packed;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        if (m_parts[i].empty())
            continue;
        AppendLittleEndian(packed, static_cast<std::uint16_t>(i + 1));
        AppendLittleEndian(packed, static_cast<std::uint32_t>(m_parts[i].size()));
        packed.Append(std::span<const std::uint8_t>(m_parts[i]));
    }
    AppendLittleEndian(packed, kClosingTag);
    return packed;
}
