#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace varnholt {

/// Makes an object that lives as long as the process, and is never destroyed. The library still works while the
/// process exits: sessions end, documents are released, files are closed, traces are written and settings read, after
/// static objects of this library or of another were destroyed, in an order that nobody chooses. What that work reaches
/// is therefore never destroyed, and the system takes back its memory. It is kept by a function's static pointer, which
/// makes it at the first use, once, whichever thread comes first; the pointer keeps it reachable for leak checkers:
///
///     static auto* const registry = varnholt::NeverFreed<Registry>();
template <class T, class... Arguments>
requires(!std::is_array_v<T>) [[nodiscard]] T* NeverFreed(Arguments&&... arguments)
{
    return new T(std::forward<Arguments>(arguments)...);
}

/// The same for an array of `count` objects made by their default constructor.
template <class T>
requires std::is_unbounded_array_v<T>
[[nodiscard]] std::remove_extent_t<T>* NeverFreed(std::size_t count)
{
    return new std::remove_extent_t<T>[count];
}

}  // namespace varnholt
