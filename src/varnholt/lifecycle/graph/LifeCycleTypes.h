#pragma once

#include <cstdint>

enum class QORLifeCycleOperation : std::uint32_t {
    REMOVE = 0,         ///< each root goes if it may
    REMOVE_Forced = 1,  ///< the roots and their prerequisites go, whatever holds them
    UNLOAD = 2,
};

/// Why a root of a removal is to go.
enum class QORLifeCycleRoot : std::uint8_t {
    Asked,   ///< a caller asked for it
    Unheld,  ///< nothing holds it any more: it stays when going would lose work that the user did not save
};

enum class QORLifeCycleComputationMode : std::uint32_t {
    VALIDATE = 0,  ///< only the roots and their prerequisites
    FULL = 1,      ///< also all that their going lets go
};
