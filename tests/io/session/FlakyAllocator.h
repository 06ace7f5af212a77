#pragma once

#include <cstddef>

// An area allocator that fails from a chosen call on, for the out-of-memory paths.
struct FlakyAllocator {
    static inline int failFrom = 0; // 1-based call number of the first failure; 0: never
    static inline int calls = 0;

    static void Reset()
    {
        failFrom = 0;
        calls = 0;
    }
    static void FailFromNextCall() { failFrom = calls + 1; }
    static char* Allocate(std::size_t bytes)
    {
        ++calls;
        return (failFrom != 0 && calls >= failFrom) ? nullptr : new char[bytes];
    }
};
