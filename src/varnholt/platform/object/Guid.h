#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

/// A 128-bit identifier of an interface or a class.
struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

    /// Reads the 32 hexadecimal digits of "{B09159F8-6980-42A8-B5F0-A8A377F4696D}"; the punctuation is optional.
    static constexpr GUID FromText(std::string_view text)
    {
        constexpr std::size_t kDigitsInHalf = 16;
        std::uint64_t halves[2] = {};
        std::size_t digits = 0;
        for (const char c : text) {
            if (c == '{' || c == '}' || c == '-')
                continue;
            std::uint64_t& half = halves[digits++ / kDigitsInHalf];
            half = half << 4 | static_cast<std::uint64_t>(c <= '9' ? c - '0' : (c | ' ') - 'a' + 10);
        }
        return FromHalves(halves[0], halves[1]);
    }

    /// The fixed identifier of a name: two FNV-1a hashes, the second going on from the first.
    static constexpr GUID FromName(std::string_view name)
    {
        const auto hash = [name](std::uint64_t state) {
            for (const char c : name)
                state = (state ^ static_cast<std::uint8_t>(c)) * 0x100000001B3;
            return state;
        };
        const std::uint64_t high = hash(0xCBF29CE484222325);
        return FromHalves(high, hash(high));
    }

    /// Compares the two halves as words: identifiers are compared on every query of an interface.
    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        const auto halves = [](const GUID& guid) { return std::bit_cast<std::array<std::uint64_t, 2>>(guid); };
        const std::array<std::uint64_t, 2> x = halves(a);
        const std::array<std::uint64_t, 2> y = halves(b);
        return x[0] == y[0] && x[1] == y[1];
    }

private:
    static constexpr GUID FromHalves(std::uint64_t high, std::uint64_t low)
    {
        GUID guid{static_cast<std::uint32_t>(high >> 32), static_cast<std::uint16_t>(high >> 16),
                  static_cast<std::uint16_t>(high)};
        for (std::size_t i = 0; i < guid.Data4.size(); ++i)
            guid.Data4[i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
        return guid;
    }
};

using IID = GUID;
using CLSID = GUID;

/// Every component answers this identifier with its base object.
inline constexpr IID IID_IUnknown = IID::FromText("{00000000-0000-0000-C000-000000000046}");

template <>
struct std::hash<GUID> {
    /// Mixes both halves, so that the low bits that a table of a power-of-two size keeps spread well.
    std::size_t operator()(const GUID& guid) const noexcept
    {
        const auto halves = std::bit_cast<std::array<std::uint64_t, 2>>(guid);
        return static_cast<std::size_t>(((halves[0] ^ halves[1]) * 0x9E3779B97F4A7C15) >> 32);
    }
};
