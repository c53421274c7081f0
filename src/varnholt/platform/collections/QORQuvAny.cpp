#include "varnholt/platform/collections/QORQuvAny.h"

#include <algorithm>
#include <string>
#include <utility>

QORQuvAny QORQuvAny::FromOctet(std::uint8_t octet)
{
    QORQuvAny any;
    any.m_value.emplace<std::uint8_t>(octet);
    return any;
}

QORQuvAny QORQuvAny::FromObject(QORBaseUnknown* object)
{
    QORQuvAny any;
    any.m_value.emplace<QORRef<QORBaseUnknown>>(object);
    return any;
}

QORQuvAny QORQuvAny::EmptyList()
{
    QORQuvAny any;
    any.m_value.emplace<List>();
    return any;
}

QORQuvAny::Type QORQuvAny::GetType() const
{
    constexpr Type kTypeOfAlternative[] = {Type::Unset, Type::Integer, Type::Octet, Type::Text,
                                           Type::Uuid,  Type::Object,  Type::Mixed};
    const List* list = std::get_if<List>(&m_value);
    if (!list || list->empty())
        return kTypeOfAlternative[m_value.index()];

    const Type first = list->front().GetType();
    const bool uniform = std::ranges::all_of(*list, [&](const QORQuvAny& item) { return item.GetType() == first; });
    return uniform ? first : Type::Mixed;
}

bool QORQuvAny::IsList() const
{
    return std::holds_alternative<List>(m_value);
}

int QORQuvAny::Size() const
{
    if (const List* list = std::get_if<List>(&m_value))
        return static_cast<int>(list->size());
    return IsUnset() ? 0 : 1;
}

const QORQuvAny* QORQuvAny::Element(int position) const
{
    if (position < 1 || position > Size())
        return nullptr;
    return IsList() ? &std::get<List>(m_value)[position - 1] : this;
}

template <class T>
std::optional<T> QORQuvAny::Read(int position) const
{
    const QORQuvAny* element = Element(position);
    if (const T* value = element ? std::get_if<T>(&element->m_value) : nullptr)
        return *value;
    return std::nullopt;
}

std::optional<std::int64_t> QORQuvAny::GetInteger(int position) const
{
    return Read<std::int64_t>(position);
}

std::optional<std::uint8_t> QORQuvAny::GetOctet(int position) const
{
    return Read<std::uint8_t>(position);
}

std::optional<QORUnicodeString> QORQuvAny::GetText(int position) const
{
    return Read<QORUnicodeString>(position);
}

std::optional<QORUuid> QORQuvAny::GetUuid(int position) const
{
    return Read<QORUuid>(position);
}

QORBaseUnknown* QORQuvAny::GetObject(int position) const
{
    const auto object = Read<QORRef<QORBaseUnknown>>(position);
    return object ? object->Get() : nullptr;
}

QORQuvAny QORQuvAny::At(int position) const
{
    const QORQuvAny* element = Element(position);
    return element ? *element : QORQuvAny();
}

bool QORQuvAny::SetAt(int position, const QORQuvAny& scalar)
{
    auto* element = const_cast<QORQuvAny*>(Element(position));
    if (!element || scalar.IsList() || scalar.IsUnset())
        return false;
    *element = scalar;
    return true;
}

void QORQuvAny::Append(const QORQuvAny& other)
{
    const int count = other.Size();  // taken first: the other may be this value
    if (!IsList())
        m_value = IsUnset() ? List() : List(1, *this);
    for (int position = 1; position <= count; ++position)
        std::get<List>(m_value).push_back(other.At(position));
}

QORUnicodeString QORQuvAny::GetString() const
{
    if (const List* list = std::get_if<List>(&m_value)) {
        QORUnicodeString text;
        for (const QORQuvAny& item : *list) {
            if (&item != &list->front())
                text += ",";
            text += item.GetString();
        }
        return text;
    }
    if (const auto text = GetText())
        return *text;
    if (const auto integer = GetInteger())
        return std::to_string(*integer).c_str();
    if (const auto octet = GetOctet())
        return std::to_string(*octet).c_str();
    if (const auto uuid = GetUuid())
        return uuid->ToString().c_str();
    if (const QORBaseUnknown* object = GetObject())
        return object->IsA();
    return {};
}

bool QORQuvAny::operator==(const QORQuvAny& other) const
{
    return m_value == other.m_value;
}
