#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/storage/properties/PropertySequences.h"

/// One set of named values. Its order is that of use: the name last defined or asked for comes first.
class QORIProperty : public QORBaseUnknown {
    QOR_INTERFACE(QORIProperty, QORBaseUnknown);

public:
    /// Adds the property, or replaces its value.
    virtual void define_property(const QORUnicodeString& name, const CORBAAny& value) = 0;
    virtual void define_properties(const _SEQUENCE_Property& properties) = 0;

    virtual int get_number_of_properties() = 0;
    [[nodiscard]] virtual HRESULT get_all_property_names(_SEQUENCE_PropertyName& names) = 0;
    virtual _SEQUENCE_PropertyName get_all_property_names() = 0;

    /// E_FAIL when there is no such property.
    [[nodiscard]] virtual HRESULT get_property_value(const QORUnicodeString& name, CORBAAny& value) = 0;
    /// An empty value when there is no such property.
    virtual CORBAAny get_property_value(const QORUnicodeString& name) = 0;
    /// Those of the names that are defined, in the order asked.
    [[nodiscard]] virtual HRESULT get_properties(const _SEQUENCE_PropertyName& names,
                                                 _SEQUENCE_Property& properties) = 0;
    virtual _SEQUENCE_Property get_properties(const _SEQUENCE_PropertyName& names) = 0;
    [[nodiscard]] virtual HRESULT get_all_properties(_SEQUENCE_Property& properties) = 0;
    virtual _SEQUENCE_Property get_all_properties() = 0;

    virtual void delete_property(const QORUnicodeString& name) = 0;
    virtual void delete_properties(const _SEQUENCE_PropertyName& names) = 0;
    /// Tells how many there were.
    virtual int delete_all_properties() = 0;

    /// 1 when the set holds a value of the name, else 0.
    virtual int is_property_defined(const QORUnicodeString& name) = 0;
};
QOR_HANDLE(QORIProperty);

using QORListValQORIProperty_var = QORListVal<QORIProperty_var>;
