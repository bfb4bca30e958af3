// Writing and reading waveform data files through the settings accessors, with the file swapped
// in as the current settings file for the duration of one operation.
#include "files/waveform_file.h"

#include "settings/settings_keys.h"
#include "settings/settings_location.h"

#include <cstdio>
#include <span>

namespace k740 {

namespace {

// Swaps a file in as the current settings file and back again on every way out.
class CurrentFileSwap {
public:
    // The constructor keeps whatever SwapProfileFileName returns, and the destructor passes it
    // back. Copying is deleted so that the name is put back only once.
    explicit CurrentFileSwap(const std::string& path) : previous_(SwapProfileFileName(path)) {}
    ~CurrentFileSwap() { SwapProfileFileName(previous_); }
    CurrentFileSwap(const CurrentFileSwap&) = delete;
    CurrentFileSwap& operator=(const CurrentFileSwap&) = delete;

private:
    std::string previous_;
};

} // namespace

std::string WaveformFileName(const std::string& directory, const std::string& base,
                             const std::string& extension) {
    // substr keeps shorter names whole and cuts longer ones. Base "trace" with extension "csvx"
    // gives the directory followed by "trace.csv".
    return directory + base.substr(0, kWaveformBaseNameLimit) + "." +
           extension.substr(0, kWaveformExtensionLimit);
}

bool SaveWaveformFile(const std::string& path, const WaveformSave& save) {
    // The length is checked before anything on disk is touched, so a bad length leaves any
    // existing file as it was.
    if (save.length < 0 || save.length > kWaveformBufferBytes) {
        return false;
    }
    // The old file is removed before the swap, and the result of remove is not checked. This means
    // keys from an earlier save of a channel that is no longer shown do not survive.
    std::remove(path.c_str());
    const CurrentFileSwap swap(path);
    bool written = true;
    for (int channel = 0; channel < 2; ++channel) {
        if (!save.shown[channel] || save.data[channel] == nullptr) {
            continue;
        }
        // The time base, B-sweep and sweep step are shared values, so each shown channel writes
        // them again with the same values.
        WriteSetting(key::Range, channel, save.range[channel]);
        WriteSetting(key::TimeBase, save.timeBase);
        WriteSetting(key::BSweep, save.bSweep);
        WriteSetting(key::SweepStep, save.sweepStep);
        const std::span<const uint8_t> block(save.data[channel],
                                             static_cast<std::size_t>(save.length));
        // WriteChannelBlock is called before the && test on written. A failed block of channel A
        // therefore does not stop channel B from being written, and the result is false if either
        // block failed.
        written = WriteChannelBlock(channel, block) && written;
    }
    return written;
}

WaveformLoad LoadWaveformFile(const std::string& path) {
    WaveformLoad load;
    const CurrentFileSwap swap(path);
    for (int channel = 0; channel < 2; ++channel) {
        // An unread channel keeps its buffer at full size but reports length 0.
        if (!ReadChannelBlock(channel, load.samples[channel], load.length[channel])) {
            load.length[channel] = 0;
            continue;
        }
        // Bit 0 marks channel A and bit 1 marks channel B. The shared time base, B-sweep and sweep
        // step are read again for each found channel, so the last found channel's values stand.
        load.found |= 1 << channel;
        load.range[channel] = ReadSetting(key::Range, channel);
        load.timeBase = ReadSetting(key::TimeBase);
        load.bSweep = ReadSetting(key::BSweep);
        load.sweepStep = ReadSetting(key::SweepStep);
    }
    return load;
}

} // namespace k740
