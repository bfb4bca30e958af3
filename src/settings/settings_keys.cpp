// The key inventory of the settings file: names, defaults, range checks and fallbacks.
#include "settings/settings_keys.h"

#include "settings/encodings.h"
#include "settings/pfile.h"
#include "settings/settings_location.h"

#include <algorithm>
#include <array>
#include <string>

namespace k740 {
namespace {

// base + channel letter + suffix; an index without a letter gives the empty key, which no file
// holds and no write accepts.
std::string Indexed(std::string_view base, int index, std::string_view suffix = {}) {
    if (index < 0 || index >= 26)
        return {};
    std::string key(base);
    key += static_cast<char>('A' + index);
    key += suffix;
    return key;
}

TPFile Section(const char* section) {
    return TPFile(section, ProfileFileName());
}

int ReadSwitch(const char* section, const std::string& key) {
    return SwitchState(Section(section).ReadString(key, kSwitchBuffer, "Off"));
}

void WriteSwitch(const char* section, const std::string& key, int state) {
    Section(section).WriteString(key, SwitchText(state));
}

int ReadInteger(const char* section, const std::string& key, int missing) {
    return Section(section).ReadInt(key, missing);
}

int ReadInRange(const char* section, const std::string& key, int missing, int low, int high,
                int fallback) {
    const int value = ReadInteger(section, key, missing);
    return (value >= low && value <= high) ? value : fallback;
}

void WriteInteger(const char* section, const std::string& key, int value) {
    Section(section).WriteInt(key, value);
}

constexpr const char* kVertical = "Vertical";
constexpr const char* kTimeBase = "TimeBase";
constexpr const char* kSweep = "Sweep";
constexpr const char* kTrigger = "Trigger";
constexpr const char* kCursor = "Cursor";
constexpr const char* kMode = "Mode";
constexpr const char* kHelp = "Help";
constexpr const char* kData = "Data";
constexpr const char* kWindow = "Window";

std::string PositionKey(const char* base, int number, int count) {
    if (number < 0 || number >= count)
        return {};
    std::string key(base);
    key += std::to_string(number);
    return key;
}

struct CursorLimits {
    int missing;
    int high;
};
constexpr std::array<CursorLimits, 5> kCursorLimits = {
    {{20, 255}, {235, 255}, {20, 399}, {380, 399}, {127, 255}}};

const char* CursorSwitchKey(CursorSwitch which) {
    switch (which) {
    case CursorSwitch::V:
        return "Cursor_V";
    case CursorSwitch::H:
        return "Cursor_H";
    case CursorSwitch::X:
        return "Cursor_X";
    case CursorSwitch::Trc:
        return "Cursor_Trc";
    case CursorSwitch::Ref:
        return "Cursor_Ref";
    case CursorSwitch::Grid:
        return "Grid";
    }
    return "";
}

std::string VerticalKey(int channel, int slider) {
    return (slider == 1 || slider == 2) ? Indexed("Vertical_", channel, slider == 1 ? "_1" : "_2")
                                        : std::string();
}

} // namespace

int ReadProbeRatio(int channel) {
    return ProbeRatioIndex(
        Section(kVertical).ReadString(Indexed("Switch_1_10_", channel), kProbeRatioBuffer, "1:1"));
}
void WriteProbeRatio(int channel, int ratio) {
    Section(kVertical).WriteString(Indexed("Switch_1_10_", channel), ProbeRatioText(ratio));
}

int ReadAcDc(int channel) {
    return ReadSwitch(kVertical, Indexed("ACDC_", channel));
}
void WriteAcDc(int channel, int state) {
    WriteSwitch(kVertical, Indexed("ACDC_", channel), state);
}

int ReadVerticalPosition(int channel, int slider) {
    return ReadInRange(kVertical, VerticalKey(channel, slider), 127, 0, 255, 127);
}
void WriteVerticalPosition(int channel, int slider, int position) {
    WriteInteger(kVertical, VerticalKey(channel, slider), position);
}

int ReadRange(int channel) {
    return ReadInRange(kVertical, Indexed("Range_", channel), 0, 0, 8, 0);
}
void WriteRange(int channel, int range) {
    WriteInteger(kVertical, Indexed("Range_", channel), range);
}

int ReadShield(int channel) {
    return ReadSwitch(kVertical, Indexed("Shield_", channel));
}
void WriteShield(int channel, int state) {
    WriteSwitch(kVertical, Indexed("Shield_", channel), state);
}

int ReadShielding() {
    return ReadInRange(kVertical, "Shielding", 0, 0, 5, 1);
}
void WriteShielding(int depth) {
    WriteInteger(kVertical, "Shielding", depth);
}

int ReadAutoVertical() {
    return ReadSwitch(kVertical, "AutoVertical");
}
void WriteAutoVertical(int state) {
    WriteSwitch(kVertical, "AutoVertical", state);
}

int ReadTimeBase() {
    return ReadInRange(kTimeBase, "TimeBase", 14, 0, 20, 14);
}
void WriteTimeBase(int timeBase) {
    WriteInteger(kTimeBase, "TimeBase", timeBase);
}

int ReadRollMode() {
    return ReadInteger(kTimeBase, "RollMode", 10);
}
void WriteRollMode(int position) {
    WriteInteger(kTimeBase, "RollMode", position);
}

int ReadShp() {
    return ReadInteger(kTimeBase, "SHP", 3);
}
void WriteShp(int sensitivity) {
    WriteInteger(kTimeBase, "SHP", sensitivity);
}

int ReadSweepStep() {
    const int step = ReadInteger(kSweep, "Sweep_Step", 1);
    constexpr std::array<int, 7> kSteps = {1, 2, 4, 8, 16, 32, 64};
    return std::find(kSteps.begin(), kSteps.end(), step) != kSteps.end() ? step : 1;
}
void WriteSweepStep(int step) {
    WriteInteger(kSweep, "Sweep_Step", step);
}

int ReadBSweep() {
    return ReadSwitch(kSweep, "B_Sweep");
}
void WriteBSweep(int state) {
    WriteSwitch(kSweep, "B_Sweep", state);
}

int ReadPeak() {
    return ReadInRange(kSweep, "Peak", 0, 0, 2, 1);
}
void WritePeak(int peak) {
    WriteInteger(kSweep, "Peak", peak);
}

int ReadTriggerSource(int source) {
    return ReadSwitch(kTrigger, Indexed("Trigger_", source));
}
void WriteTriggerSource(int source, int state) {
    WriteSwitch(kTrigger, Indexed("Trigger_", source), state);
}

int ReadTriggerSourceSecond(int source) {
    return ReadSwitch(kTrigger, Indexed("Trigger_", source, "_sec"));
}
void WriteTriggerSourceSecond(int source, int state) {
    WriteSwitch(kTrigger, Indexed("Trigger_", source, "_sec"), state);
}

int ReadTriggerLogic(int source) {
    return PolarityState(
        Section(kTrigger).ReadString(Indexed("TriggerLogic", source), kPolarityBuffer, "HiLow"));
}
void WriteTriggerLogic(int source, int polarity) {
    Section(kTrigger).WriteString(Indexed("TriggerLogic", source), PolarityText(polarity));
}

int ReadTriggerLogicSecond(int source) {
    return PolarityState(Section(kTrigger).ReadString(Indexed("TriggerLogic", source, "_sec"),
                                                      kPolarityBuffer, "HiLow"));
}
void WriteTriggerLogicSecond(int source, int polarity) {
    Section(kTrigger).WriteString(Indexed("TriggerLogic", source, "_sec"), PolarityText(polarity));
}

int ReadHtMode() {
    return ReadSwitch(kTrigger, "HT_mode");
}
void WriteHtMode(int state) {
    WriteSwitch(kTrigger, "HT_mode", state);
}

int ReadHtLength() {
    return ReadInteger(kTrigger, "HT_length", 1);
}
void WriteHtLength(int length) {
    WriteInteger(kTrigger, "HT_length", length);
}

int ReadFilter() {
    return ReadSwitch(kTrigger, "Filter");
}
void WriteFilter(int state) {
    WriteSwitch(kTrigger, "Filter", state);
}

int ReadFilterConst() {
    return ReadInteger(kTrigger, "Filter_const", 3);
}
void WriteFilterConst(int value) {
    WriteInteger(kTrigger, "Filter_const", value);
}

int ReadCounter() {
    return ReadSwitch(kTrigger, "Counter");
}
void WriteCounter(int state) {
    WriteSwitch(kTrigger, "Counter", state);
}

int ReadCounterConst() {
    return ReadInteger(kTrigger, "Counter_const", 1);
}
void WriteCounterConst(int value) {
    WriteInteger(kTrigger, "Counter_const", value);
}

int ReadTime() {
    return ReadInteger(kTrigger, "Time", 1);
}
void WriteTime(int value) {
    WriteInteger(kTrigger, "Time", value);
}

int ReadFilterTime() {
    return ReadInteger(kTrigger, "FilterTime", 1);
}
void WriteFilterTime(int unit) {
    WriteInteger(kTrigger, "FilterTime", unit);
}

int ReadTriggerMode() {
    return ReadInRange(kTrigger, "Mode", 0, 0, 3, 0);
}
void WriteTriggerMode(int mode) {
    WriteInteger(kTrigger, "Mode", mode);
}

int ReadTriggerLevel(int marker) {
    return ReadInRange(kTrigger, PositionKey("Trigger_", marker, 4), 127, 0, 255, 127);
}
void WriteTriggerLevel(int marker, int level) {
    WriteInteger(kTrigger, PositionKey("Trigger_", marker, 4), level);
}

int ReadCursorSwitch(CursorSwitch which) {
    return ReadSwitch(kCursor, CursorSwitchKey(which));
}
void WriteCursorSwitch(CursorSwitch which, int state) {
    WriteSwitch(kCursor, CursorSwitchKey(which), state);
}

int ReadChannelShown(int channel) {
    return ReadSwitch(kCursor, Indexed("Channel_", channel));
}
void WriteChannelShown(int channel, int state) {
    WriteSwitch(kCursor, Indexed("Channel_", channel), state);
}

int ReadCursorPosition(int cursor) {
    const std::string key = PositionKey("Cursor_", cursor, 5);
    if (key.empty())
        return 0;
    const CursorLimits limits = kCursorLimits[static_cast<std::size_t>(cursor)];
    return ReadInRange(kCursor, key, limits.missing, 0, limits.high, limits.missing);
}
void WriteCursorPosition(int cursor, int position) {
    WriteInteger(kCursor, PositionKey("Cursor_", cursor, 5), position);
}

int ReadLineMode() {
    return ReadSwitch(kMode, "Line_Mode");
}
void WriteLineMode(int state) {
    WriteSwitch(kMode, "Line_Mode", state);
}

int ReadBnMode() {
    return ReadSwitch(kMode, "Bn_Mode");
}
void WriteBnMode(int state) {
    WriteSwitch(kMode, "Bn_Mode", state);
}

int ReadTipixHelp() {
    return ReadSwitch(kHelp, "Tipix_Help");
}
void WriteTipixHelp(int state) {
    WriteSwitch(kHelp, "Tipix_Help", state);
}

int ReadDataChannel(int channel) {
    return ReadSwitch(kData, Indexed("Channel_", channel));
}
void WriteDataChannel(int channel, int state) {
    WriteSwitch(kData, Indexed("Channel_", channel), state);
}

bool ReadChannelBlock(int channel, std::span<std::uint8_t> destination, int& length) {
    const std::string section = Indexed("Channel_", channel);
    length = TPFile(section, ProfileFileName()).ReadInt("Lenght", 0);
    return !section.empty() && TFile(section, ProfileFileName()).ReadBlock(destination, length);
}

bool WriteChannelBlock(int channel, std::span<const std::uint8_t> data) {
    const std::string section = Indexed("Channel_", channel);
    TPFile keys(section, ProfileFileName());
    if (section.empty() || data.size() > static_cast<std::size_t>(INT32_MAX) ||
        !keys.WriteInt("Lenght", static_cast<int>(data.size())) || !keys.Flush())
        return false;
    return TFile(section, ProfileFileName()).WriteBlock(data);
}

WindowRect ReadWindow() {
    const TPFile window = Section(kWindow);
    return {window.ReadInt("Left", 0), window.ReadInt("Top", 0), window.ReadInt("Right", 700),
            window.ReadInt("Bottom", 500)};
}
void WriteWindow(int left, int top, int right, int bottom) {
    TPFile window = Section(kWindow);
    window.WriteInt("Left", left);
    window.WriteInt("Top", top);
    window.WriteInt("Right", right);
    window.WriteInt("Bottom", bottom);
}

} // namespace k740
