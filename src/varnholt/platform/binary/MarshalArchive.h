#pragma once

#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace varnholt {

/// What the number of an open archive stands for. Only QORMarshal and the marshalling functions see it.
struct MarshalArchive {
    static constexpr std::string_view kMagic = "QORM";
    static constexpr std::uint8_t kVersion = 1;
    static constexpr std::size_t kHeaderSize = 23;

    /// An object record, numbered from 0 in the order in which the records begin.
    struct Record {
        std::string className;
        QORRef<QORBaseUnknown> object;
    };

    /// Archives belong to the thread that opened them.
    static int OpenForWriting();
    static int OpenForReading(std::span<const std::uint8_t> buffer);
    static void Close(int number);
    static MarshalArchive* Find(int number);
    static MarshalArchive* FindWriting(int number);
    static MarshalArchive* FindReading(int number);

    /// Checks the header, if there is one, and goes to the first value.
    [[nodiscard]] bool SeekFirstValue();

    QORWQuvBinaryStream bytes;
    bool reading = false;
    bool hasHeader = true;
    int machineType = 0;
    /// The records begun and not yet ended.
    int depth = 0;
    std::vector<Record> records;
    std::unordered_map<const QORBaseUnknown*, std::uint32_t> recordOfObject;
};

}  // namespace varnholt
