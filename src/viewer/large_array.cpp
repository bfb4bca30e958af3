// Huge-page mappings for large index arrays.
#include "viewer/large_array.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace k740 {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t MappedSize(size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* AllocateLargeArray(size_t bytes) {
    if (bytes < kHugePage) {
        return ::operator new(bytes);
    }
    const size_t size = MappedSize(bytes);
    // Mapped one huge page longer, then trimmed to an aligned start.
    void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) {
        ::munmap(raw, aligned - start);
    }
    const uintptr_t end = start + size + kHugePage;
    if (end > aligned + size) {
        ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    }
    void* p = reinterpret_cast<void*>(aligned);
    // Only advice: without it the array takes small pages.
    ::madvise(p, size, MADV_HUGEPAGE);
    return p;
}

void FreeLargeArray(void* p, size_t bytes) {
    if (bytes < kHugePage) {
        ::operator delete(p);
        return;
    }
    ::munmap(p, MappedSize(bytes));
}

} // namespace k740
