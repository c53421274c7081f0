#pragma once

#include "varnholt/base/reporting/QORTyxLinkError.h"

// Contracts of the link code that end the process when they are broken. `type` is Usage or Internal, `expected` and
// `reason` are the texts of the report, and the last argument is the object to describe, or {}. Nothing but the
// condition is evaluated while it holds.

#define QOR_LINK_REQUIRE(condition, type, expected, reason, ...)                                                       \
    QOR_LINK_REQUIRE_(condition, Always, type, expected, reason, __VA_ARGS__)

/// Tested only in the development stage.
#define QOR_LINK_DEV_REQUIRE(condition, type, expected, reason, ...)                                                   \
    QOR_LINK_REQUIRE_(!QORTyxLinkError::CheckEnabled() || (condition), Development, type, expected, reason, __VA_ARGS__)

/// Tested only while the costly checks of coherence are on.
#define QOR_LINK_COHERENCE_REQUIRE(condition, type, expected, reason, ...)                                             \
    QOR_LINK_REQUIRE_(!QORTyxLinkError::CheckEnabled(true) || (condition), Development, type, expected, reason,        \
                      __VA_ARGS__)

#define QOR_LINK_REQUIRE_(condition, check, type, expected, reason, ...)                                               \
    ((condition) ? static_cast<void>(0)                                                                                \
                 : QORTyxLinkError::QORTyxBrokenContratPanic(QORTyxLinkError::type, reason, expected, __VA_ARGS__,     \
                                                             QORTyxLinkError::Check::check))
