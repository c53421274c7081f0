/*
 * Stores a stream's byte order as a single leading byte and, on reading, switches the stream to
 * the order found there.
 */
#include "varnholt/platform/binary/QORFepStreamHelper.h"

#include <cstdint>

QORFepStreamHelper& QORFepStreamHelper::WriteEndian()
{
    WriteByte(static_cast<std::uint8_t>(GetEndianness()));
    return *this;
}

QORFepStreamHelper& QORFepStreamHelper::ReadEndian()
{
    std::uint8_t mark = 0;
    if (ReadByte(mark).Failed())
        return *this;

    // An unknown mark leaves the current order unchanged.
    const auto order = static_cast<QORQuvEndianness>(mark);
    if (order == QORQuvEndianness::Little || order == QORQuvEndianness::Big)
        SetEndianness(order);
    else
        FailRead();
    return *this;
}
