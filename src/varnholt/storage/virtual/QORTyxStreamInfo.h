#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/Result.h"

#include <cstdint>
#include <span>
#include <vector>

/// Packs numbered octet sequences, its parts, into one sequence. Tags count from 1; one outside the table breaks the
/// contract.
class QORTyxStreamInfo {
public:
    /// The parts of the records that link names are stored in.
    enum Tag : std::int16_t {
        RelativeName = 1,
        Uuid = 2,
        AdditionalInfos = 3,
        LocatorKey = 4,
        FunctionCallId = 5,
        Function = 6,
        FunctionArgument = 7,
        ProxyId = 8,
        ProxySpecifications = 9,
        ProxyValue = 10,
    };
    static constexpr int kLinkNameParts = 10;

    explicit QORTyxStreamInfo(int partCount = kLinkNameParts);
    /// A malformed sequence gives no parts.
    explicit QORTyxStreamInfo(std::span<const std::uint8_t> packed, int partCount = kLinkNameParts);

    /// False when the sequence that it was unpacked from is malformed. An empty sequence is well formed.
    bool IsWellFormed() const { return m_wellFormed; }

    /// S_FALSE for an empty sequence, which is not stored; E_FAIL when the part is set already.
    [[nodiscard]] HRESULT SetPart(std::span<const std::uint8_t> octets, std::int16_t tag);
    [[nodiscard]] HRESULT SetPart(std::uint32_t value, std::int16_t tag);

    /// Empty when the part is not set.
    const _SEQUENCE_octet& Part(std::int16_t tag) const;
    /// A copy; S_FALSE when it is empty.
    [[nodiscard]] HRESULT GetPart(std::int16_t tag, _SEQUENCE_octet& octets) const;
    /// S_FALSE, with `value` untouched, when the part is not set; E_FAIL when it is shorter than four octets.
    [[nodiscard]] HRESULT GetUInt(std::int16_t tag, std::uint32_t& value) const;

    _SEQUENCE_octet Pack() const;

private:
    [[nodiscard]] bool Unpack(std::span<const std::uint8_t> packed);
    std::size_t IndexOf(std::int16_t tag) const;

    std::vector<_SEQUENCE_octet> m_parts;
    bool m_wellFormed = true;
};
