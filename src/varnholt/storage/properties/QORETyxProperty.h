#pragma once

#include "varnholt/storage/properties/QORIProperty.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string_view>
#include <unordered_map>

/// A set of properties in memory. Through its hooks a derived set can keep properties of its own beside them.
class QORETyxProperty : public QORIProperty {
    QOR_CLASS(QORETyxProperty, QORIProperty);

public:
    QORETyxProperty() = default;
    QORETyxProperty(const QORETyxProperty&) = delete;
    QORETyxProperty& operator=(const QORETyxProperty&) = delete;

    void define_property(const QORUnicodeString& name, const CORBAAny& value) override;
    void define_properties(const _SEQUENCE_Property& properties) override;
    int get_number_of_properties() override;
    [[nodiscard]] HRESULT get_all_property_names(_SEQUENCE_PropertyName& names) override;
    _SEQUENCE_PropertyName get_all_property_names() override;
    [[nodiscard]] HRESULT get_property_value(const QORUnicodeString& name, CORBAAny& value) override;
    CORBAAny get_property_value(const QORUnicodeString& name) override;
    [[nodiscard]] HRESULT get_properties(const _SEQUENCE_PropertyName& names, _SEQUENCE_Property& properties) override;
    _SEQUENCE_Property get_properties(const _SEQUENCE_PropertyName& names) override;
    [[nodiscard]] HRESULT get_all_properties(_SEQUENCE_Property& properties) override;
    _SEQUENCE_Property get_all_properties() override;
    void delete_property(const QORUnicodeString& name) override;
    void delete_properties(const _SEQUENCE_PropertyName& names) override;
    int delete_all_properties() override;
    int is_property_defined(const QORUnicodeString& name) override;

    /// Grows at every change of the values or of their order, which are all that the stored form of the set holds: a
    /// set whose count is the same holds what it held.
    std::uint64_t Changes() const { return m_changes; }

    /// What get_all_properties answers, told as the count of the properties and then each name and value, which are
    /// lent, not copied: `count(n)`, then `visit(name, value)` for each. Neither may change the set.
    template <class Count, class Visit>
    void VisitAllProperties(Count&& count, Visit&& visit)
    {
        _SEQUENCE_PropertyName ownNames;
        AppendOwnNames(ownNames);
        count(ownNames.size() + m_items.size());
        for (const QORUnicodeString& name : ownNames) {
            CORBAAny value;
            static_cast<void>(ReadOwnProperty(name, value));  // the set's own names, which it always reads
            visit(name, value);
        }
        for (const Property& item : m_items)
            visit(item.name, item.value);
    }

protected:
    /// Each answers true when the name is one of the derived set's own, and it has dealt with it.
    [[nodiscard]] virtual bool DefineOwnProperty(const QORUnicodeString& /*name*/, const CORBAAny& /*value*/)
    {
        return false;
    }
    [[nodiscard]] virtual bool ReadOwnProperty(const QORUnicodeString& /*name*/, CORBAAny& /*value*/) { return false; }
    /// Appends as many names as CountOwnProperties tells.
    virtual void AppendOwnNames(_SEQUENCE_PropertyName& /*names*/) {}
    virtual int CountOwnProperties() { return 0; }

    virtual void OnAllDeleted() {}
    /// An empty value stands for a property that was not there before, or is deleted.
    virtual void OnValueChanged(const QORUnicodeString& /*name*/, const CORBAAny& /*oldValue*/,
                                const CORBAAny& /*newValue*/)
    {
    }

private:
    using QORTyxPropertiesItem = Property;
    using Items = std::list<QORTyxPropertiesItem>;
    using Index = std::unordered_map<std::string_view, Items::iterator>;

    /// Most sets hold a few properties, which a walk finds sooner than a hash table would.
    static constexpr std::size_t kIndexedFrom = 8;

    Items::iterator Find(std::string_view name);
    /// Moves the item of that name to the front; false when there is none.
    bool BringToFront(std::string_view name);

    Items m_items;
    std::uint64_t m_changes = 0;
    /// Every item by name, once there have been more than `kIndexedFrom`; none until then. The keys are the names
    /// inside the items.
    std::unique_ptr<Index> m_index;
};
