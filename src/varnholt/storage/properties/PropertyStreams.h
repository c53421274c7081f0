#pragma once

#include "varnholt/platform/object/Result.h"

#include <cstdint>
#include <span>
#include <vector>

class QORStorage;
class QORStream;
class QORUnicodeString;

namespace varnholt {

/// The names of the streams of a storage's properties as the texts that a storage takes, made once: a text made at each
/// call would allocate for each name longer than a short text, as the first two are.
const QORUnicodeString& StoragePropertyStreamName();
const QORUnicodeString& PropertySetsStreamName();
const QORUnicodeString& PreviewStreamName();

/// Reads a stream of properties from its start. E_FAIL for one that is empty, or longer than 32 bits can tell.
[[nodiscard]] HRESULT ReadPropertyStream(QORStream& stream, std::vector<std::uint8_t>& bytes);

/// Writes all the bytes, or fails.
[[nodiscard]] HRESULT WritePropertyStream(QORStream& stream, std::span<const std::uint8_t> bytes);
/// The same into a new stream of the storage; E_FAIL when that cannot be made.
[[nodiscard]] HRESULT WritePropertyStream(QORStorage& storage, const QORUnicodeString& name,
                                          std::span<const std::uint8_t> bytes);

/// A stream that is not there counts as destroyed.
[[nodiscard]] HRESULT DestroyPropertyStream(QORStorage& storage, const QORUnicodeString& name);

}  // namespace varnholt
