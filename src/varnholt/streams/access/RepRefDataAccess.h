#pragma once

#include <cstdint>

/// Through which of its streams a representation is worked on.
enum class RepRefDataAccess : std::int32_t {
    Any = 0,  ///< Only in queries.
    AuthoringAccess = 1,
    CollaborativeAccess = 2,
    CollaborativeAccessWrite = 3,  ///< While the collaborative streams are generated.
};
