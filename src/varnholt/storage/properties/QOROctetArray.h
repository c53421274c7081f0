#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

#include <cstdint>
#include <span>

/// A copy of some octets, as an object that a marshalling archive can hold.
class QOROctetArray : public QORBaseUnknown {
    QOR_CLASS(QOROctetArray, QORBaseUnknown);

public:
    explicit QOROctetArray(std::span<const std::uint8_t> octets = {})
        : m_octets(octets)
    {
    }

    const _SEQUENCE_octet& GetOctets() const { return m_octets; }

private:
    friend class QOROctetArrayExt;

    _SEQUENCE_octet m_octets;
};
