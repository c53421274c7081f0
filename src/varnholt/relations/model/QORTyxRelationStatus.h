#pragma once

#include <cstdint>

/// Whether the pointed component can be reached.
enum class QORTyxRelationStatus : std::uint32_t {
    Solver = 0,  ///< It can.
    BrokenSession = 1,
    BrokenRemote = 2,
    NotOpened = 3,
    Undefined = 4,
};

/// Whether the pointing component is up to date with the pointed one, in session or as the repository last knew.
enum class QORTyxRelationSynchroStatus : std::uint32_t {
    SynchronizedSession = 0,
    SynchronizedRemote = 1,
    UnsynchronizedSession = 2,
    UnsynchronizedRemote = 3,
    Neutral = 4,
    Undefined = 5,
    NotApplicable = 6,
};

/// What the repository said of the pointed path when the relation was read.
enum class QORTyxOccurrenceStatus : std::uint32_t {
    Unknown = 0,
    Synchronized = 1,
    Unsynchronized = 2,
    Broken = 3,
    Substituted = 4,
    Inconsistent = 5,
};
