// Memory for a window of samples that may be gigabytes long: mapped anonymously, so that only
// the pages written take memory. Kept to small pages: the window is filled a few thousand
// samples at a time where they are read, and a huge page would be cleared whole for each.
#pragma once
#include <cstdint>

namespace k740 {

class SampleMemory {
public:
    SampleMemory() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit SampleMemory(uint64_t bytes);
    ~SampleMemory();
    SampleMemory(SampleMemory&& other) noexcept;
    SampleMemory& operator=(SampleMemory&& other) noexcept;
    SampleMemory(const SampleMemory&) = delete;
    SampleMemory& operator=(const SampleMemory&) = delete;

    uint8_t* get() const { return data_; }
    uint64_t size() const { return size_; }
    // Makes the pages of [first, first + n) present in one system call, before they are
    // written: much cheaper than taking a page fault for each of them.
    void Prepare(uint64_t first, uint64_t n);

private:
    void Release();

    uint8_t* data_ = nullptr;
    uint64_t size_ = 0;
};

} // namespace k740
