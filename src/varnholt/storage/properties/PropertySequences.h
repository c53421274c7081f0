#pragma once

// The values in which properties travel through QORIProperty.

#include "varnholt/platform/collections/CORBAAny.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>

struct Property {
    QORUnicodeString name;
    CORBAAny value;

    bool operator==(const Property&) const = default;
};

struct PropertyDef {
    QORUnicodeString name;
    CORBAAny value;
    std::int32_t mode = 0;
};

struct PropertyMode {
    QORUnicodeString name;
    std::int32_t mode = 0;
};

using _SEQUENCE_Property = QORSequence<Property>;
using _SEQUENCE_PropertyDef = QORSequence<PropertyDef>;
using _SEQUENCE_PropertyMode = QORSequence<PropertyMode>;
using _SEQUENCE_PropertyName = QORSequence<QORUnicodeString>;
