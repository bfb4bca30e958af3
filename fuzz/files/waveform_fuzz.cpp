// Fuzzes the waveform file reader with whole files: it must never read or write out of bounds,
// a channel counts as found only with a length that fits its buffer, and a channel not found
// leaves its buffer zero.
#include "files/waveform_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

const std::string& FuzzFile() {
    static const std::string path = "/tmp/k740-waveform-fuzz-" + std::to_string(getpid()) + ".001";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(FuzzFile().c_str(), "wb");
    if (file == nullptr)
        return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written)
        return 0;
    const k740::WaveformLoad load = k740::LoadWaveformFile(FuzzFile());
    Check((load.found & ~3) == 0);
    for (int channel = 0; channel < 2; ++channel) {
        const auto& samples = load.samples[channel];
        Check(samples.size() == static_cast<std::size_t>(k740::kWaveformBufferBytes));
        if ((load.found & (1 << channel)) != 0) {
            Check(load.length[channel] >= 0 && load.length[channel] <= k740::kWaveformBufferBytes);
            Check(load.range[channel] >= 0 && load.range[channel] <= 8);
            continue;
        }
        for (std::uint8_t s : samples)
            Check(s == 0);
    }
    return 0;
}
