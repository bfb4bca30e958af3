// Memory for a window of samples that may be gigabytes long: mapped anonymously and offered to
// the kernel for huge pages, so that filling it faults once per 2 MiB instead of once per 4 KiB
// (on a virtual machine the faults cost more than the copying itself).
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

private:
    void Release();

    uint8_t* data_ = nullptr;
    uint64_t size_ = 0;
};

} // namespace k740
