#pragma once

#include <cstddef>

/// In a class: its objects, but not those of a derived class of another size, come from the class's pool. The pool is
/// made in the source that defines the class (VARNHOLT_DEFINE_POOLED, in "varnholt/base/support/SlotPool.h"). A class
/// too large for a pool's blocks does not compile.
#define VARNHOLT_POOLED                                                                                                \
public:                                                                                                                \
    static void* operator new(std::size_t size);                                                                       \
    static void operator delete(void* block, std::size_t size)
