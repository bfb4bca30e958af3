// Anonymous mappings for sample windows.
#include "viewer/sample_memory.h"

#include <new>
#include <sys/mman.h>
#include <utility>

namespace k740 {

SampleMemory::SampleMemory(uint64_t bytes) : size_(bytes) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        throw std::bad_alloc();
    }
    // Only advice, for systems that give huge pages unasked.
    ::madvise(p, bytes, MADV_NOHUGEPAGE);
    data_ = static_cast<uint8_t*>(p);
}

SampleMemory::~SampleMemory() {
    Release();
}

SampleMemory::SampleMemory(SampleMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SampleMemory& SampleMemory::operator=(SampleMemory&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void SampleMemory::Release() {
    if (data_ != nullptr) {
        ::munmap(data_, size_);
        data_ = nullptr;
        size_ = 0;
    }
}

} // namespace k740
