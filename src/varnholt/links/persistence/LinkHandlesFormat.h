#pragma once

// The "Link Handles" stream, described in docs/formats.md.

#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"

#include <array>

namespace varnholt::link_handles {

inline constexpr std::array<std::uint8_t, 4> kMagic = {'#', '*', 'L', 'H'};

/// Each version is named after what it adds.
enum Version : std::uint16_t {
    WithContextualLinks = 2,
    WithRelationId = 3,
    WithLinkType = 4,
    WithComplementaryData = 5,
    WithStampVersion = 6,
    WithVOLegacy = 7,
    Current = WithVOLegacy,
};

/// One link as it is stored.
struct Record {
    std::uint32_t id = 0;
    std::uint32_t index = 0;
    _SEQUENCE_octet name;
    _SEQUENCE_octet complementaryData;
    QORTyxSynchroStamp stamp;
    std::uint32_t containerId = 0;
    QORUnicodeString displayName;
    std::uint32_t relationId = 0;
    std::uint8_t synchronizable = 0;
    std::uint32_t linkType = QORTyxLinkPointingBehavior::kAttributeLink;
    std::uint8_t voLegacy = 0;
};

}  // namespace varnholt::link_handles
