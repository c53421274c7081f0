#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

/// An MD5 digest (RFC 1321). It tells whether stored content changed; it is no defence against tampering.
class QORMD5 {
public:
    using Octets = std::array<std::uint8_t, 16>;

    /// Digests content that arrives in pieces.
    class Builder {
    public:
        void Update(std::span<const std::uint8_t> content);
        /// The digest of everything given so far.
        QORMD5 Finish() const;

    private:
        static constexpr std::size_t kBlockSize = 64;

        void Absorb(const std::uint8_t* block);

        std::array<std::uint32_t, 4> m_state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
        std::array<std::uint8_t, kBlockSize> m_pending = {};
        std::uint64_t m_length = 0;
    };

    /// No digest is known. A default-constructed digest equals it.
    static const QORMD5 DEFAULT_QORMD5;

    constexpr QORMD5() = default;
    constexpr explicit QORMD5(const Octets& octets)
        : m_octets(octets)
    {
    }

    static QORMD5 Compute(std::span<const std::uint8_t> content);

    const Octets& GetOctets() const { return m_octets; }
    /// 32 upper-case digits.
    std::string ConvertToHexaString() const;

    bool operator==(const QORMD5&) const = default;

private:
    Octets m_octets = {};
};
