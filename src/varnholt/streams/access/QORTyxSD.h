#pragma once

#include <cstdint>

namespace QORTyxSD {

/// In collaborative access, `Authoring` and `AuthoringVisu` hold only the streams derived from the collaborative one.
enum class Family {
    All = 0,
    Authoring = 1,
    AuthoringVisu = 2,
    ExtendedVisu = 3,
    ExtendedAuthoring = 4,
    AlternativeVisu = 5,
    Archive = 6,
};

}  // namespace QORTyxSD

/// The verdict on the older-generation data of a representation.
enum class QORTyxGubINZilCertification : std::uint8_t { NoVerdict = 0, Refused = 1, Accepted = 2 };
