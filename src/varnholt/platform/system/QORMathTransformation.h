#pragma once

#include <array>

/// A position in space: a 3 x 3 matrix and a translation. The identity by default.
struct QORMathTransformation {
    std::array<double, 9> matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};  ///< In row order.
    std::array<double, 3> translation = {};

    bool operator==(const QORMathTransformation&) const = default;
};
