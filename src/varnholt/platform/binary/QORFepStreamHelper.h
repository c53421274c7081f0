#pragma once

#include "varnholt/platform/binary/QORWQuvBinaryStream.h"

/// A binary stream for the formats that begin with a byte-order mark.
class QORFepStreamHelper : public QORWQuvBinaryStream {
public:
    using QORWQuvBinaryStream::QORWQuvBinaryStream;

    /// Writes the stream's byte order as one byte.
    QORFepStreamHelper& WriteEndian();
    /// Reads the mark and follows it. A byte that names no order is a failed read.
    QORFepStreamHelper& ReadEndian();
};

using QORTyxStreamHelper = QORFepStreamHelper;
