#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/collections/QORUuid.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

class QORBaseUnknown;

// How the host's objects stand in link names. Saved links rely on these forms.
namespace varnholt::host {

/// The octet 3, then the 16 octets of the uuid.
_SEQUENCE_octet ContainerIdentifier(const QORUuid& uuid);
std::optional<QORUuid> ParseContainerIdentifier(_SHAREDSEQUENCE_octet identifier);

/// A feature by its number, and the generation of its container in which the number was given: 0 for a feature of a
/// file that kept no generations, and in an identifier that names none.
struct FeatureKey {
    std::uint32_t number = 0;
    std::uint32_t generation = 0;
};

/// The octet 9, then the feature's number in four octets, least significant first, then its generation in four
/// more unless that is 0.
_SEQUENCE_octet FeatureIdentifier(FeatureKey key);
/// The same, put after what `identifier` holds, in its room when it has enough.
void AppendFeatureIdentifier(_SEQUENCE_octet& identifier, FeatureKey key);
/// The same, written at the start of the room; how many octets that took, 0 when the room is too small for them.
std::size_t WriteFeatureIdentifier(std::span<std::uint8_t> room, FeatureKey key);
std::optional<FeatureKey> ParseFeatureIdentifier(_SHAREDSEQUENCE_octet identifier);

/// Tells the links that point at an object that it is about to die.
void RemoveSymbolicLink(QORBaseUnknown& object);

}  // namespace varnholt::host
