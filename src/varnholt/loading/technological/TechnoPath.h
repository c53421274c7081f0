#pragma once

#include "varnholt/platform/text/QORUnicodeString.h"

class QORMetaClass;

/// Cuts a path at its first "!". Without one, `tail` stays as it was.
void SplitName(const QORUnicodeString& path, QORUnicodeString& head, QORUnicodeString& tail);
/// Takes the protocol off the first segment of a path. Without one, `protocol` stays as it was.
void SplitProt(const QORUnicodeString& path, QORUnicodeString& protocol, QORUnicodeString& rest);

namespace varnholt {

inline constexpr const char* kDefaultTechnoProtocol = "default";

/// The beginning of the path of a technological link.
struct TechnoToken {
    /// The values are those of the trace.
    enum class Kind { Empty = 0, Protocol = 1, LastName = 2, BadProtocol = 3, NameWithMore = 4 };

    Kind kind = Kind::Empty;
    std::string name;
    /// The protocol that the path begins with, or that of the segment after the name.
    std::string protocol;
    /// The interface of that protocol; null when there is none.
    const QORMetaClass* protocolInterface = nullptr;
    /// What is left to resolve: the end of the path that was read.
    std::string_view rest;
};

/// Only the first 39 characters of a protocol count.
TechnoToken ReadTechnoToken(std::string_view path);
/// The older reader of the same grammar, over `SplitProt` and `SplitName`. A protocol counts whole.
TechnoToken ReadTechnoTokenBySplitting(std::string_view path);

/// Null for an empty or unknown protocol.
const QORMetaClass* FindProtocolInterface(std::string_view protocol);

}  // namespace varnholt
