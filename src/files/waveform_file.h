// Waveform data files: the shown traces of channels A and B with their range, time base and
// B-sweep set-up, stored as keys and raw blocks in the settings-file form, and read back.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace k740 {

constexpr int kWaveformBufferBytes = 32768;
constexpr int kWaveformBaseNameLimit = 127;
constexpr int kWaveformExtensionLimit = 3;

// Data directory + base name (cut to 127 characters) + "." + extension (cut to 3).
std::string WaveformFileName(const std::string& directory, const std::string& base,
                             const std::string& extension);

struct WaveformSave {
    std::array<bool, 2> shown{};
    std::array<int, 2> range{};
    int timeBase = 0;
    int bSweep = 0;
    int sweepStep = 1;
    std::array<const uint8_t*, 2> data{};
    int length = 0; // bytes per channel, at most kWaveformBufferBytes
};

// Replaces the file with the keys and blocks of the shown channels, channel A's section and
// block before channel B's, since a reader takes the first block after a section header.
// False when the file or a block could not be written; the keys already written stay.
bool SaveWaveformFile(const std::string& path, const WaveformSave& save);

struct WaveformLoad {
    int found = 0; // bit 0: channel A's block was read, bit 1: channel B's
    std::array<int, 2> range{};
    int timeBase = 0;
    int bSweep = 0;
    int sweepStep = 1;
    std::array<std::vector<uint8_t>, 2> samples{std::vector<uint8_t>(kWaveformBufferBytes),
                                                std::vector<uint8_t>(kWaveformBufferBytes)};
    std::array<int, 2> length{};
};

// Reads both channels; a channel counts as found only when its whole block was read. A missing,
// foreign or damaged file gives found = 0 with both buffers zero.
WaveformLoad LoadWaveformFile(const std::string& path);

} // namespace k740
