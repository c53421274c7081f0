#pragma once

#include "varnholt/platform/object/Result.h"

#include <cstdint>

class QORETyxProperty;
class QORIProperty;
class QORPropertySet;
class QORWQuvBinaryStream;

/// The stored form of the property sets of one storage.
class QORPropertySetStreamer {
public:
    explicit QORPropertySetStreamer(QORPropertySet& sets)
        : m_sets(sets)
    {
    }

    /// Adds to the collection. E_FAIL at the first read that fails, with what came before it in place.
    [[nodiscard]] HRESULT Read(QORWQuvBinaryStream& stream);
    [[nodiscard]] HRESULT Write(QORWQuvBinaryStream& stream) const;

private:
    static constexpr std::uint16_t kVersion = 1;

    [[nodiscard]] HRESULT ReadSet(QORWQuvBinaryStream& stream);
    [[nodiscard]] static HRESULT ReadProperties(QORWQuvBinaryStream& stream, QORIProperty& set);
    static void WritePropertyBody(QORWQuvBinaryStream& stream, QORETyxProperty& set);

    QORPropertySet& m_sets;
};
