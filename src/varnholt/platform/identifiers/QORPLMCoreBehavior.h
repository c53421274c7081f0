#pragma once

#include <cstdint>

/// What a component is. A type has one of these bits; a mask matches a type on any of its bits.
namespace QORPLMCoreBehavior {

using Mask = std::uint32_t;

inline constexpr Mask Reference = 1;
inline constexpr Mask RepReference = 2;
inline constexpr Mask Entity = 4;
inline constexpr Mask Relationship = 8;
inline constexpr Mask Instance = 16;
inline constexpr Mask RepInstance = 32;
inline constexpr Mask Connection = 64;
inline constexpr Mask Port = 128;

/// 6: may have streams.
inline constexpr Mask StreamHolder = RepReference | Entity;
/// 56: leads from its owner to another component.
inline constexpr Mask AnyInstance = Relationship | Instance | RepInstance;
/// 0xC0
inline constexpr Mask ConnectionOrPort = Connection | Port;
/// 0xF8: lives inside an owner.
inline constexpr Mask Aggregated = AnyInstance | ConnectionOrPort;

}  // namespace QORPLMCoreBehavior
