#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/collections/QORUuid.h"

#include <cstdint>
#include <optional>

class QORBaseUnknown;

// How the host's objects stand in link names. Saved links rely on these forms.
namespace varnholt::host {

/// The octet 3, then the 16 octets of the uuid.
_SEQUENCE_octet ContainerIdentifier(const QORUuid& uuid);
std::optional<QORUuid> ParseContainerIdentifier(_SHAREDSEQUENCE_octet identifier);

/// The octet 9, then the feature's number in four octets, least significant first.
_SEQUENCE_octet FeatureIdentifier(std::uint32_t number);
std::optional<std::uint32_t> ParseFeatureIdentifier(_SHAREDSEQUENCE_octet identifier);

/// Tells the links that point at an object that it is about to die.
void RemoveSymbolicLink(QORBaseUnknown& object);

}  // namespace varnholt::host
