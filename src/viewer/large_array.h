// Memory for the large arrays of a recording's index, which are filled front to back and kept
// whole: allocations of 2 MiB and more are mapped on their own, aligned to 2 MiB and advised to
// use huge pages, so that filling them takes a page fault per 2 MiB instead of per 4 KiB.
#pragma once
#include <cstddef>
#include <vector>

namespace k740 {

// bytes of memory; throws std::bad_alloc when it cannot be had.
void* AllocateLargeArray(size_t bytes);
// Gives back what AllocateLargeArray(bytes) returned.
void FreeLargeArray(void* p, size_t bytes);

template <class T> struct LargeArrayAllocator {
    using value_type = T;

    LargeArrayAllocator() = default;
    template <class U> explicit LargeArrayAllocator(const LargeArrayAllocator<U>&) {}

    T* allocate(size_t n) { return static_cast<T*>(AllocateLargeArray(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { FreeLargeArray(p, n * sizeof(T)); }

    template <class U> bool operator==(const LargeArrayAllocator<U>&) const { return true; }
};

template <class T> using LargeArray = std::vector<T, LargeArrayAllocator<T>>;

} // namespace k740
