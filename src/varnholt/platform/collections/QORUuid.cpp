/*
 * Makes, reads and writes 16-octet identifiers. A value comes from the kernel's random source,
 * from octets taken as they are, or from text; text that Parse refuses is hashed instead. Only
 * random and hashed values have their version and variant bits forced, so parsed values come back
 * out as they were read.
 */
#include "varnholt/platform/collections/QORUuid.h"

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/errors/Assertions.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <sys/random.h>

namespace {

constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
constexpr std::size_t kDashPositions[] = {8, 13, 18, 23};
constexpr std::uint8_t kRandomVersion = 4;
constexpr std::uint8_t kCustomVersion = 8;

/// Sets the version and variant bits of RFC 9562, which also keep the value from being null.
QORUuid::Octets WithVersion(QORUuid::Octets octets, std::uint8_t version)
{
    // Only the upper half of the octet is replaced: 0xAB with version 4 becomes 0x4B.
    octets[6] = static_cast<std::uint8_t>((octets[6] & 0x0F) | version << 4);
    octets[8] = static_cast<std::uint8_t>((octets[8] & 0x3F) | 0x80);
    return octets;
}

/// Straight from the kernel: a generator of our own would repeat itself in a forked process.
QORUuid::Octets RandomOctets()
{
    QORUuid::Octets octets;
    ssize_t count = 0;
    // A signal may interrupt the call before it has filled anything, so that one error is retried;
    // any other result must be the full 16 octets.
    do
        count = getrandom(octets.data(), octets.size(), 0);
    while (count < 0 && errno == EINTR);
    QOR_ASSERT(count == QORUuid::kSize);
    return WithVersion(octets, kRandomVersion);
}

/// The 128-bit FNV-1a hash of the text. Such values are stored, so this must never change.
QORUuid DerivedFrom(std::string_view text)
{
    __extension__ using Wide = unsigned __int128;
    constexpr Wide kPrime = Wide(1) << 88 | 0x13B;
    Wide hash = Wide(0x6C62272E07BB0142) << 64 | 0x62B821756295C58D;
    // The product wraps modulo 2 to the 128th, which the hash relies on.
    for (const std::uint8_t octet : varnholt::AsOctets(text))
        hash = (hash ^ octet) * kPrime;

    QORUuid::Octets octets;
    // Shifting puts the lowest octet first whatever the byte order of the machine, so stored
    // values agree everywhere.
    for (std::size_t i = 0; i < octets.size(); ++i)
        octets[i] = static_cast<std::uint8_t>(hash >> (8 * i));
    return QORUuid(WithVersion(octets, kCustomVersion));
}

QORUuid FromText(std::string_view text)
{
    const std::optional<QORUuid> parsed = QORUuid::Parse(text);
    return parsed ? *parsed : DerivedFrom(text);
}

}  // namespace

QORUuid::QORUuid()
    : m_octets(RandomOctets())
{
}

QORUuid::QORUuid(std::span<const std::uint8_t, kSize> octets)
{
    std::copy(octets.begin(), octets.end(), m_octets.begin());
}

QORUuid::QORUuid(const char* text)
    : QORUuid(FromText(text ? text : ""))
{
}

std::optional<QORUuid> QORUuid::Parse(std::string_view text)
{
    const bool dashed = text.size() == 2 * kSize + std::size(kDashPositions);
    if (!dashed && text.size() != 2 * kSize)
        return std::nullopt;

    Octets octets{};
    std::size_t position = 0;
    for (std::uint8_t& octet : octets) {
        // Every dash stands before a whole octet, so looking once per octet is enough.
        if (dashed && std::ranges::count(kDashPositions, position) != 0) {
            if (text[position] != '-')
                return std::nullopt;
            ++position;
        }
        const char* const digits = text.data() + position;
        // The end pointer is compared because from_chars accepts a shorter number: "4G" would
        // otherwise read as 4.
        if (std::from_chars(digits, digits + 2, octet, 16).ptr != digits + 2)
            return std::nullopt;
        position += 2;
    }
    return QORUuid(octets);
}

std::string QORUuid::UUID_to_chaine() const
{
    // Five bits a digit, the last one padded: written in place into a text of its final length.
    constexpr std::size_t kLength = (8 * kSize + 4) / 5;
    // 128 bits need 26 digits: 25 of them take 125 bits, and the last holds the remaining 3 with
    // two zero bits below.
    std::string text(kLength, '\0');
    std::size_t next = 0;
    unsigned pending = 0;
    int bits = 0;
    for (const std::uint8_t octet : m_octets) {
        // Digits already written stay in the upper bits and are masked off below, so their
        // overflow does no harm.
        pending = pending << 8 | octet;
        for (bits += 8; bits >= 5; bits -= 5)
            text[next++] = kDigits[pending >> (bits - 5) & 31];
    }
    text[next] = kDigits[pending << (5 - bits) & 31];
    return text;
}

std::string QORUuid::ToString() const
{
    std::string text = ToHex();
    // The positions are those in the finished text and rise, so each insertion already counts the
    // dashes before it.
    for (const std::size_t position : kDashPositions)
        text.insert(position, 1, '-');
    return text;
}

std::string QORUuid::ToHex() const
{
    std::string text(2 * kSize, '\0');
    for (std::size_t i = 0; i < kSize; ++i) {
        text[2 * i] = kDigits[m_octets[i] >> 4];
        text[2 * i + 1] = kDigits[m_octets[i] & 15];
    }
    return text;
}

unsigned QORUuid::ComputeHashKey() const
{
    return static_cast<unsigned>(std::hash<std::string_view>()(varnholt::AsChars(m_octets)));
}
