#pragma once

#include <cstdint>

/// The family of a locator key. Keys that are not built in are `UnSupported`.
enum class QORLocatorType : std::int32_t {
    UnSupported = 0,
    XmlGeometry = 1,
    TestBedRelational = 2,
    Sdm = 3,
    Window = 5,
    PlmId = 6,
    VirtualObject = 7,
    Native = 8,
    Generic = 9,
};
