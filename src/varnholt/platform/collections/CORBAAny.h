#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>
#include <utility>
#include <variant>

/// The value of a property. It can have a type and yet hold nothing.
class CORBAAny {
public:
    /// These codes are stored.
    enum class Type : std::uint16_t {
        Null = 0,
        Short = 2,
        Long = 3,
        UShort = 4,
        ULong = 5,
        Object = 11,
        Flags = 12,  ///< only ever declared: no value has this type
        Octets = 13,
        Text = 14,
    };

    CORBAAny() = default;
    /// Empty, yet typed.
    explicit CORBAAny(Type type)
        : m_type(type)
    {
    }
    explicit CORBAAny(std::int16_t value)
        : m_type(Type::Short)
        , m_value(value)
    {
    }
    explicit CORBAAny(std::int32_t value)
        : m_type(Type::Long)
        , m_value(value)
    {
    }
    explicit CORBAAny(std::uint16_t value)
        : m_type(Type::UShort)
        , m_value(value)
    {
    }
    explicit CORBAAny(std::uint32_t value)
        : m_type(Type::ULong)
        , m_value(value)
    {
    }
    explicit CORBAAny(_SEQUENCE_octet octets)
        : m_type(Type::Octets)
        , m_value(std::move(octets))
    {
    }
    explicit CORBAAny(QORUnicodeString text)
        : m_type(Type::Text)
        , m_value(std::move(text))
    {
    }
    /// Holds a reference on the object, which may be null.
    explicit CORBAAny(QORBaseUnknown* object)
        : m_type(Type::Object)
        , m_value(QORRef<QORBaseUnknown>(object))
    {
    }

    Type GetType() const { return m_type; }
    bool IsEmpty() const { return std::holds_alternative<std::monostate>(m_value); }

    /// The value, or null when there is none of exactly that type: `any.Get<QORUnicodeString>()`.
    template <class T>
    const T* Get() const
    {
        return std::get_if<T>(&m_value);
    }

    QORBaseUnknown* GetObject() const
    {
        const auto* object = Get<QORRef<QORBaseUnknown>>();
        return object ? object->Get() : nullptr;
    }

    bool operator==(const CORBAAny&) const = default;

private:
    Type m_type = Type::Null;
    std::variant<std::monostate, std::int16_t, std::int32_t, std::uint16_t, std::uint32_t, _SEQUENCE_octet,
                 QORUnicodeString, QORRef<QORBaseUnknown>>
        m_value;
};
