// Anonymous mappings for sample windows.
#include "viewer/sample_memory.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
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

void SampleMemory::Prepare(uint64_t first, uint64_t n) {
    static const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    const uint64_t from = first / page * page;
    const uint64_t to = std::min(size_, first + n);
    if (data_ == nullptr || from >= to) {
        return;
    }
    // Only advice: a kernel without it takes the faults as the pages are written.
    ::madvise(data_ + from, to - from, MADV_POPULATE_WRITE);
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
