#pragma once

#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

/// A value of any of a few types: unset, one scalar, or a list of scalars counted from 1. A scalar also reads as a list
/// of one. A read of the wrong type fails: octet 0 is not integer 0.
class QORQuvAny {
public:
    enum class Type : std::uint16_t {
        Integer = 0,
        Octet = 1,
        Text = 2,
        Object = 3,
        Unset = 11,
        Mixed = 12,  ///< a list that is empty or whose elements differ in type
        Uuid = 16,
    };

    QORQuvAny() = default;
    QORQuvAny(const QORUnicodeString& text)
        : m_value(text)
    {
    }
    QORQuvAny(const char* text)
        : m_value(QORUnicodeString(text))
    {
    }
    QORQuvAny(const QORUuid& uuid)
        : m_value(uuid)
    {
    }
    /// Every integral type makes an integer; an octet comes from `FromOctet`.
    QORQuvAny(std::integral auto integer)
        : m_value(static_cast<std::int64_t>(integer))
    {
    }

    static QORQuvAny FromOctet(std::uint8_t octet);
    /// Holds a reference on the object.
    static QORQuvAny FromObject(QORBaseUnknown* object);
    static QORQuvAny EmptyList();

    void Unset() { *this = QORQuvAny(); }
    void SetUuid(const QORUuid& uuid) { *this = uuid; }

    /// The type of the scalar, or the one that all elements of the list have.
    Type GetType() const;
    bool IsUnset() const { return GetType() == Type::Unset; }
    bool IsList() const;
    /// 0 when unset, 1 for a scalar.
    int Size() const;

    /// Nothing when there is no such element or it has another type.
    std::optional<std::int64_t> GetInteger(int position = 1) const;
    std::optional<std::uint8_t> GetOctet(int position = 1) const;
    std::optional<QORUnicodeString> GetText(int position = 1) const;
    std::optional<QORUuid> GetUuid(int position = 1) const;
    QORBaseUnknown* GetObject(int position = 1) const;

    /// The element as a scalar; unset when there is none.
    QORQuvAny At(int position) const;
    /// False when there is no such element or the value is not a scalar.
    [[nodiscard]] bool SetAt(int position, const QORQuvAny& scalar);
    /// Makes this value a list, and adds the elements of the other (none when that is unset).
    void Append(const QORQuvAny& other);

    /// Any value as text: numbers in decimal, the elements of a list separated by commas, nothing when unset.
    QORUnicodeString GetString() const;

    /// A scalar differs from a list of one.
    bool operator==(const QORQuvAny& other) const;

private:
    using List = std::vector<QORQuvAny>;

    const QORQuvAny* Element(int position) const;
    template <class T>
    std::optional<T> Read(int position) const;

    std::variant<std::monostate, std::int64_t, std::uint8_t, QORUnicodeString, QORUuid, QORRef<QORBaseUnknown>, List>
        m_value;
};
