#include "varnholt/storage/properties/QORETyxProperty.h"

#include "varnholt/platform/errors/Assertions.h"

#include <algorithm>
#include <utility>

QORETyxProperty::Items::iterator QORETyxProperty::Find(std::string_view name)
{
    if (!m_index)
        return std::ranges::find(m_items, name, [](const Property& item) { return item.name.View(); });
    const auto found = m_index->find(name);
    return found == m_index->end() ? m_items.end() : found->second;
}

bool QORETyxProperty::BringToFront(std::string_view name)
{
    const auto found = Find(name);
    if (found == m_items.end())
        return false;
    if (found != m_items.begin()) {
        m_items.splice(m_items.begin(), m_items, found);
        ++m_changes;
    }
    return true;
}

void QORETyxProperty::define_property(const QORUnicodeString& name, const CORBAAny& value)
{
    ++m_changes;
    if (DefineOwnProperty(name, value))
        return;
    if (!BringToFront(name)) {
        m_items.push_front({name, CORBAAny()});
        if (m_index) {
            m_index->emplace(m_items.front().name.View(), m_items.begin());
        } else if (m_items.size() > kIndexedFrom) {
            m_index = std::make_unique<Index>();
            for (auto item = m_items.begin(); item != m_items.end(); ++item)
                m_index->emplace(item->name.View(), item);
        }
    }
    Property& item = m_items.front();
    OnValueChanged(name, item.value, value);
    item.value = value;
}

void QORETyxProperty::define_properties(const _SEQUENCE_Property& properties)
{
    for (const Property& property : properties)
        define_property(property.name, property.value);
}

int QORETyxProperty::get_number_of_properties()
{
    return CountOwnProperties() + static_cast<int>(m_items.size());
}

HRESULT QORETyxProperty::get_all_property_names(_SEQUENCE_PropertyName& names)
{
    names.clear();
    AppendOwnNames(names);
    for (const Property& item : m_items)
        names.Append(item.name);
    QOR_ASSERT_TEXT(std::cmp_equal(names.size(), get_number_of_properties()), "cursor == len");
    return S_OK;
}

_SEQUENCE_PropertyName QORETyxProperty::get_all_property_names()
{
    _SEQUENCE_PropertyName names;
    static_cast<void>(get_all_property_names(names));  // a failure leaves it empty
    return names;
}

HRESULT QORETyxProperty::get_property_value(const QORUnicodeString& name, CORBAAny& value)
{
    if (ReadOwnProperty(name, value))
        return S_OK;
    if (!BringToFront(name))
        return E_FAIL;
    value = m_items.front().value;
    return S_OK;
}

CORBAAny QORETyxProperty::get_property_value(const QORUnicodeString& name)
{
    CORBAAny value;
    static_cast<void>(get_property_value(name, value));  // a failure leaves it empty
    return value;
}

HRESULT QORETyxProperty::get_properties(const _SEQUENCE_PropertyName& names, _SEQUENCE_Property& properties)
{
    properties.clear();
    for (const QORUnicodeString& name : names) {
        if (CORBAAny value; SUCCEEDED(get_property_value(name, value)))
            properties.Append(Property{name, std::move(value)});
    }
    return S_OK;
}

_SEQUENCE_Property QORETyxProperty::get_properties(const _SEQUENCE_PropertyName& names)
{
    _SEQUENCE_Property properties;
    static_cast<void>(get_properties(names, properties));  // a failure leaves it empty
    return properties;
}

HRESULT QORETyxProperty::get_all_properties(_SEQUENCE_Property& properties)
{
    properties.clear();
    VisitAllProperties([](std::size_t) {},
                       [&](const QORUnicodeString& name, const CORBAAny& value) {
                           properties.Append(Property{name, value});
                       });
    return S_OK;
}

_SEQUENCE_Property QORETyxProperty::get_all_properties()
{
    _SEQUENCE_Property properties;
    static_cast<void>(get_all_properties(properties));  // a failure leaves it empty
    return properties;
}

void QORETyxProperty::delete_property(const QORUnicodeString& name)
{
    if (!BringToFront(name))
        return;
    ++m_changes;
    if (m_index)
        m_index->erase(name.View());
    const CORBAAny oldValue = std::move(m_items.front().value);
    m_items.pop_front();
    OnValueChanged(name, oldValue, CORBAAny());
}

void QORETyxProperty::delete_properties(const _SEQUENCE_PropertyName& names)
{
    for (const QORUnicodeString& name : names)
        delete_property(name);
}

int QORETyxProperty::delete_all_properties()
{
    const int count = static_cast<int>(m_items.size());
    ++m_changes;
    m_index.reset();
    m_items.clear();
    OnAllDeleted();
    return count;
}

int QORETyxProperty::is_property_defined(const QORUnicodeString& name)
{
    CORBAAny ownValue;
    return ReadOwnProperty(name, ownValue) || BringToFront(name) ? 1 : 0;
}
