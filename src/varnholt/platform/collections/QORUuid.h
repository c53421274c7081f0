#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

/// A universally unique identifier of 16 octets. The default constructor makes a FRESH value: start from
/// `QORUuid::Null()` where "none yet" is meant.
class QORUuid {
public:
    static constexpr std::size_t kSize = 16;
    using Octets = std::array<std::uint8_t, kSize>;

    QORUuid();
    constexpr explicit QORUuid(const Octets& octets)
        : m_octets(octets)
    {
    }
    explicit QORUuid(std::span<const std::uint8_t, kSize> octets);

    /// The value of a text that `Parse` reads. Any other text gives a value derived from it, and a null text one
    /// value of its own: always the same, never the null value.
    explicit QORUuid(const char* text);

    static constexpr QORUuid Null() { return QORUuid(Octets{}); }

    /// Reads the 36-character and the 32-digit form, in either case.
    [[nodiscard]] static std::optional<QORUuid> Parse(std::string_view text);

    bool IsNull() const { return *this == Null(); }
    const Octets& get() const { return m_octets; }

    /// 26 digits and capitals (base 32): short enough for the name of a storage element.
    std::string UUID_to_chaine() const;
    /// "0123ABCD-0123-ABCD-0123-0123456789AB".
    std::string ToString() const;
    /// The same 32 digits without the dashes.
    std::string ToHex() const;

    unsigned ComputeHashKey() const;

    auto operator<=>(const QORUuid&) const = default;

private:
    Octets m_octets;
};

/// The 36-character form.
inline std::string QORQuvUuidToString(const QORUuid& uuid)
{
    return uuid.ToString();
}

template <>
struct std::hash<QORUuid> {
    std::size_t operator()(const QORUuid& uuid) const noexcept { return uuid.ComputeHashKey(); }
};
