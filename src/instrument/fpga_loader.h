// Sends one of the image's configurations to the instrument's FPGA when the hardware mode changes.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace k740 {

class FpgaLoader {
public:
    FpgaLoader(std::span<const uint8_t> image, std::array<uint8_t, 4> key);

    // Result 1000 or 1009..1013. Runs under the port lock.
    int Load(int mode);
    // Mode of the last successful load, -1 after a failure or before any.
    int LoadedMode() const { return loaded_mode_; }

private:
    bool LocateHeader();
    uint8_t Plain(size_t config_start, size_t offset) const;
    int Attempt(size_t config_start, size_t config_end);

    std::span<const uint8_t> image_;
    std::array<uint8_t, 4> key_;
    bool header_found_ = false;
    uint32_t highest_index_ = 0;
    size_t table_ = 0;
    int loaded_mode_ = -1;
};

// The loader over the program's own image.
int LoadFpga(int mode);

} // namespace k740
