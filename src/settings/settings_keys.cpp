// One reader and one writer for every key of the settings file's table.
#include "settings/settings_keys.h"

#include "settings/encodings.h"
#include "settings/pfile.h"
#include "settings/settings_location.h"

#include <string>

namespace k740 {
namespace {

// Builds the name as prefix, then letter or number, then suffix. VerticalPosition1 at index 2
// gives "Vertical_C_1", and TriggerLevel at index 3 gives "Trigger_3".
std::string KeyName(const IndexedSettingKey& key, int index) {
    // An index outside 0..count-1 gives an empty name.
    if (index < 0 || index >= key.count)
        return {};
    std::string name(key.name);
    if (key.numbered)
        name += std::to_string(index);
    else
        name += static_cast<char>('A' + index);
    return name + key.suffix;
}

// The names of sections Channel_A, Channel_B, ... of waveform data files, built as keys are.
constexpr IndexedSettingKey kChannelSection{"", "Channel_", "", false, 26, kSwitchRule};

bool InRange(int value, const ValueRule& rule) {
    return value >= rule.low && value <= rule.high;
}

int Read(const char* section, const std::string& name, const ValueRule& rule) {
    // Each read opens the current settings file again, so a SwapProfileFileName between two reads
    // changes which file answers.
    const TPFile file(section, ProfileFileName());
    switch (rule.encoding) {
    // The fallbacks "Off", "HiLow" and "1:1" all decode to 0. So a missing key of a text encoding
    // reads as 0, whatever the rule's missing field says.
    case Encoding::Switch:
        return SwitchState(file.ReadString(name, kSwitchBuffer, "Off"));
    case Encoding::Polarity:
        return PolarityState(file.ReadString(name, kPolarityBuffer, "HiLow"));
    case Encoding::ProbeRatio:
        return ProbeRatioIndex(file.ReadString(name, kProbeRatioBuffer, "1:1"));
    case Encoding::PowerOfTwo: {
        const int value = file.ReadInt(name, rule.missing);
        // value & (value - 1) is zero only for powers of two and for zero. For SweepStep, 48 & 47
        // = 32, so 48 reads as the fallback 1. Zero is shut out by the range's low end of 1.
        return InRange(value, rule) && (value & (value - 1)) == 0 ? value : rule.fallback;
    }
    case Encoding::Integer:
        // Integer values go on to the shared range check below.
        break;
    }
    const int value = file.ReadInt(name, rule.missing);
    // For TimeBase a stored 25 is above 20 and reads as 14. A missing key gives the missing value
    // 14, which lies inside the range.
    return InRange(value, rule) ? value : rule.fallback;
}

void Write(const char* section, const std::string& name, const ValueRule& rule, int value) {
    TPFile file(section, ProfileFileName());
    switch (rule.encoding) {
    case Encoding::Switch:
        // Writes take the value as given, with no range check. The rule only filters values when
        // they are read back.
        file.WriteString(name, SwitchText(value));
        return;
    case Encoding::Polarity:
        file.WriteString(name, PolarityText(value));
        return;
    case Encoding::ProbeRatio:
        file.WriteString(name, ProbeRatioText(value));
        return;
    case Encoding::PowerOfTwo:
    case Encoding::Integer:
        // PowerOfTwo values are written without any power-of-two or range check. A value like 48
        // is only replaced by the fallback when it is read.
        file.WriteInt(name, value);
        return;
    }
}

} // namespace

int ReadSetting(const SettingKey& key) {
    return Read(key.section, key.name, key.rule);
}

int ReadSetting(const IndexedSettingKey& key, int index) {
    return Read(key.section, KeyName(key, index), key.rule);
}

void WriteSetting(const SettingKey& key, int value) {
    Write(key.section, key.name, key.rule, value);
}

void WriteSetting(const IndexedSettingKey& key, int index, int value) {
    Write(key.section, KeyName(key, index), key.rule, value);
}

bool ReadChannelBlock(int channel, std::span<std::uint8_t> destination, int& length) {
    const std::string section = KeyName(kChannelSection, channel);
    // length is set before the section is checked. A missing "Lenght" key gives 0, which succeeds
    // with nothing copied whenever the section has a block.
    length = TPFile(section, ProfileFileName()).ReadInt("Lenght", 0);
    return !section.empty() && TFile(section, ProfileFileName()).ReadBlock(destination, length);
}

bool WriteChannelBlock(int channel, std::span<const std::uint8_t> data) {
    const std::string section = KeyName(kChannelSection, channel);
    TPFile keys(section, ProfileFileName());
    // The size limit keeps the cast to int from wrapping. The length key is flushed before the
    // block is appended, so if the append then fails, the new "Lenght" stays in the file.
    if (section.empty() || data.size() > static_cast<std::size_t>(INT32_MAX) ||
        !keys.WriteInt("Lenght", static_cast<int>(data.size())) || !keys.Flush())
        return false;
    return TFile(section, ProfileFileName()).WriteBlock(data);
}

WindowRect ReadWindow() {
    const TPFile window("Window", ProfileFileName());
    // These defaults are the same as WindowRect's member defaults.
    return {window.ReadInt("Left", 0), window.ReadInt("Top", 0), window.ReadInt("Right", 700),
            window.ReadInt("Bottom", 500)};
}
void WriteWindow(int left, int top, int right, int bottom) {
    TPFile window("Window", ProfileFileName());
    // Each coordinate is a separate write, and no write result is checked.
    window.WriteInt("Left", left);
    window.WriteInt("Top", top);
    window.WriteInt("Right", right);
    window.WriteInt("Bottom", bottom);
}

} // namespace k740
