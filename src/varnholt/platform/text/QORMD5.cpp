#include "varnholt/platform/text/QORMD5.h"

#include "varnholt/platform/text/Hex.h"

#include <algorithm>
#include <bit>

namespace {

// clang-format off
constexpr std::uint32_t kSines[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};
// clang-format on

constexpr int kRotations[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
constexpr int kFirstWord[4] = {0, 1, 5, 0};
constexpr int kWordStride[4] = {1, 5, 3, 7};

std::uint32_t Mix(int round, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    switch (round) {
    case 0:
        return (b & c) | (~b & d);
    case 1:
        return (d & b) | (~d & c);
    case 2:
        return b ^ c ^ d;
    default:
        return c ^ (b | ~d);
    }
}

std::uint32_t LittleEndianWord(const std::uint8_t* octets)
{
    return octets[0] | octets[1] << 8 | octets[2] << 16 | static_cast<std::uint32_t>(octets[3]) << 24;
}

}  // namespace

constinit const QORMD5 QORMD5::DEFAULT_QORMD5;

void QORMD5::Builder::Absorb(const std::uint8_t* block)
{
    auto [a, b, c, d] = m_state;
#pragma GCC unroll 64
    for (int step = 0; step < 64; ++step) {
        const int round = step / 16;
        const std::ptrdiff_t word = (kFirstWord[round] + kWordStride[round] * step) % 16;
        const std::uint32_t sum = a + Mix(round, b, c, d) + kSines[step] + LittleEndianWord(block + 4 * word);
        a = d;
        d = c;
        c = b;
        b += std::rotl(sum, kRotations[round][step % 4]);
    }
    m_state = {m_state[0] + a, m_state[1] + b, m_state[2] + c, m_state[3] + d};
}

void QORMD5::Builder::Update(std::span<const std::uint8_t> content)
{
    while (!content.empty()) {
        const std::size_t held = m_length % kBlockSize;
        const std::size_t taken = std::min(kBlockSize - held, content.size());
        if (taken == kBlockSize) {
            Absorb(content.data());
        } else {
            std::copy_n(content.begin(), taken, m_pending.begin() + held);
            if (held + taken == kBlockSize)
                Absorb(m_pending.data());
        }
        m_length += taken;
        content = content.subspan(taken);
    }
}

QORMD5 QORMD5::Builder::Finish() const
{
    static constexpr std::array<std::uint8_t, kBlockSize> kPadding = {0x80};

    std::array<std::uint8_t, 8> bitCount;
    for (std::size_t i = 0; i < bitCount.size(); ++i)
        bitCount[i] = static_cast<std::uint8_t>(m_length * 8 >> 8 * i);

    Builder closed = *this;
    closed.Update(std::span(kPadding).first(kBlockSize - (m_length + bitCount.size()) % kBlockSize));
    closed.Update(bitCount);

    Octets digest;
    for (std::size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<std::uint8_t>(closed.m_state[i / 4] >> 8 * (i % 4));
    return QORMD5(digest);
}

QORMD5 QORMD5::Compute(std::span<const std::uint8_t> content)
{
    Builder builder;
    builder.Update(content);
    return builder.Finish();
}

std::string QORMD5::ConvertToHexaString() const
{
    return QORQuv::BytesToHex(m_octets);
}
