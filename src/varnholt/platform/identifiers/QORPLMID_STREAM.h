#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/Result.h"

#include <cstddef>
#include <cstdint>
#include <span>

class QORPLMID;
class QORPLMID_Any;
class QORPLMTypeH;
class QORUnicodeString;

/// Sees every simple identifier as it is read, and may change its repository and its type.
class QORPLMIDCompatibilityActor {
public:
    virtual ~QORPLMIDCompatibilityActor() = default;

    /// A failure fails the reading.
    [[nodiscard]] virtual HRESULT Adapt(QORUnicodeString& repository, QORPLMTypeH& type,
                                        const QORPLMID_Any& physical) = 0;
};

/// The binary form of an identifier (format 104). An empty identifier is an empty block.
class QORPLMID_STREAM_BINARY {
public:
    static constexpr std::uint8_t kFormat = 104;
    /// No simple identifier takes more octets.
    static constexpr std::size_t kLargestSimpleSize = 254;

    /// Replaces the content of `block`.
    [[nodiscard]] static HRESULT Stream(const QORPLMID& identifier, QORBinary& block);
    /// Reads either form. A damaged block gives E_FAIL and an empty identifier.
    [[nodiscard]] static HRESULT Unstream(std::span<const std::uint8_t> block, QORPLMID& identifier);
};

/// The binary form that also carries a version (format 105, version 17).
class QORPLMID_STREAM {
public:
    static constexpr std::uint8_t kFormat = 105;
    static constexpr std::uint8_t kVersion = 17;

    /// Replaces the content of `block`.
    [[nodiscard]] static HRESULT StreamBinary(const QORPLMID& identifier, QORBinary& block);
    /// Reads either form. A damaged block gives E_FAIL and an empty identifier.
    [[nodiscard]] static HRESULT UnstreamBinary(std::span<const std::uint8_t> block, QORPLMID& identifier,
                                                QORPLMIDCompatibilityActor* actor = nullptr);
};
