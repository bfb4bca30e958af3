// The keys of the settings file as one table: section, key name, how the value is spelled, its
// default when missing, its accepted range and its fallback. One reader and one writer serve
// every key; each opens the current settings file (ProfileFileName).
// Indexed keys append the channel letter (A..Z for 0..25, trigger source E is index 4) or a
// number, then a suffix; an index without a letter or number gives the empty key, which no
// file holds and no write accepts.
#pragma once
#include <climits>
#include <cstdint>
#include <span>

namespace k740 {

enum class Encoding {
    Integer,    // decimal
    Switch,     // "On"/"Off": 1 only for "On"
    Polarity,   // "HiLow" (0) / "LowHi" (1)
    ProbeRatio, // "1:1" (0), "1:10" (1), "1:100" (2)
    PowerOfTwo, // decimal, accepted when a power of two within the range
};

struct ValueRule {
    Encoding encoding;
    int missing = 0;    // the value of an absent key
    int low = INT_MIN;  // accepted values low..high;
    int high = INT_MAX; //   anything else reads as
    int fallback = 0;   //   the fallback
};

constexpr ValueRule kSwitchRule{Encoding::Switch};
constexpr ValueRule kPolarityRule{Encoding::Polarity};
constexpr ValueRule kProbeRatioRule{Encoding::ProbeRatio};
constexpr ValueRule AnyInteger(int missing) {
    return {Encoding::Integer, missing};
}
constexpr ValueRule IntegerIn(int missing, int low, int high, int fallback) {
    return {Encoding::Integer, missing, low, high, fallback};
}

struct SettingKey {
    const char* section;
    const char* name;
    ValueRule rule;
};

struct IndexedSettingKey {
    const char* section;
    const char* name;   // before the index
    const char* suffix; // after it
    bool numbered;      // 0, 1, ... instead of A, B, ...
    int count;          // indexes 0..count-1 have a key
    ValueRule rule;
};

int ReadSetting(const SettingKey& key);
int ReadSetting(const IndexedSettingKey& key, int index);
void WriteSetting(const SettingKey& key, int value);
void WriteSetting(const IndexedSettingKey& key, int index, int value);

namespace key {

constexpr IndexedSettingKey Lettered(const char* section, const char* name, ValueRule rule,
                                     const char* suffix = "") {
    return {section, name, suffix, false, 26, rule};
}

// Section Vertical; indexed by channel 0..3.
inline constexpr IndexedSettingKey ProbeRatio =
    Lettered("Vertical", "Switch_1_10_", kProbeRatioRule);
inline constexpr IndexedSettingKey AcDc = Lettered("Vertical", "ACDC_", kSwitchRule);
inline constexpr IndexedSettingKey VerticalPosition1 =
    Lettered("Vertical", "Vertical_", IntegerIn(127, 0, 255, 127), "_1");
inline constexpr IndexedSettingKey VerticalPosition2 =
    Lettered("Vertical", "Vertical_", IntegerIn(127, 0, 255, 127), "_2");
inline constexpr IndexedSettingKey Range = Lettered("Vertical", "Range_", IntegerIn(0, 0, 8, 0));
inline constexpr IndexedSettingKey Shield = Lettered("Vertical", "Shield_", kSwitchRule);
inline constexpr SettingKey Shielding{"Vertical", "Shielding", IntegerIn(0, 0, 5, 1)};
inline constexpr SettingKey AutoVertical{"Vertical", "AutoVertical", kSwitchRule};

// Section TimeBase.
inline constexpr SettingKey TimeBase{"TimeBase", "TimeBase", IntegerIn(14, 0, 20, 14)};
inline constexpr SettingKey RollMode{"TimeBase", "RollMode", AnyInteger(10)};
inline constexpr SettingKey Shp{"TimeBase", "SHP", AnyInteger(3)};

// Section Sweep.
inline constexpr SettingKey SweepStep{"Sweep", "Sweep_Step", {Encoding::PowerOfTwo, 1, 1, 64, 1}};
inline constexpr SettingKey BSweep{"Sweep", "B_Sweep", kSwitchRule};
inline constexpr SettingKey Peak{"Sweep", "Peak", IntegerIn(0, 0, 2, 1)};

// Section Trigger; sources indexed 0 (A), 1 (B) and 4 (E).
inline constexpr IndexedSettingKey TriggerSource = Lettered("Trigger", "Trigger_", kSwitchRule);
inline constexpr IndexedSettingKey TriggerSourceSecond =
    Lettered("Trigger", "Trigger_", kSwitchRule, "_sec");
inline constexpr IndexedSettingKey TriggerLogic =
    Lettered("Trigger", "TriggerLogic", kPolarityRule);
inline constexpr IndexedSettingKey TriggerLogicSecond =
    Lettered("Trigger", "TriggerLogic", kPolarityRule, "_sec");
inline constexpr SettingKey HtMode{"Trigger", "HT_mode", kSwitchRule};
inline constexpr SettingKey HtLength{"Trigger", "HT_length", AnyInteger(1)};
inline constexpr SettingKey Filter{"Trigger", "Filter", kSwitchRule};
inline constexpr SettingKey FilterConst{"Trigger", "Filter_const", AnyInteger(3)};
inline constexpr SettingKey Counter{"Trigger", "Counter", kSwitchRule};
inline constexpr SettingKey CounterConst{"Trigger", "Counter_const", AnyInteger(1)};
inline constexpr SettingKey Time{"Trigger", "Time", AnyInteger(1)};
inline constexpr SettingKey FilterTime{"Trigger", "FilterTime", AnyInteger(1)};
inline constexpr SettingKey TriggerMode{"Trigger", "Mode", IntegerIn(0, 0, 3, 0)};
// Trigger_0..Trigger_3: the level markers.
inline constexpr IndexedSettingKey TriggerLevel{"Trigger", "Trigger_", "",
                                                true,      4,          IntegerIn(127, 0, 255, 127)};

// Section Cursor.
inline constexpr SettingKey CursorV{"Cursor", "Cursor_V", kSwitchRule};
inline constexpr SettingKey CursorH{"Cursor", "Cursor_H", kSwitchRule};
inline constexpr SettingKey CursorX{"Cursor", "Cursor_X", kSwitchRule};
inline constexpr SettingKey CursorTrc{"Cursor", "Cursor_Trc", kSwitchRule};
inline constexpr SettingKey CursorRef{"Cursor", "Cursor_Ref", kSwitchRule};
inline constexpr SettingKey Grid{"Cursor", "Grid", kSwitchRule};
// The cursor panel's switches, in the order of CursorSwitch.
inline constexpr SettingKey CursorSwitches[6] = {CursorV,   CursorH,   CursorX,
                                                 CursorTrc, CursorRef, Grid};
inline constexpr IndexedSettingKey ChannelShown = Lettered("Cursor", "Channel_", kSwitchRule);
// Cursor_0..Cursor_4: the positions of H1, H2, V1, V2 and Ref, each with its own limits.
inline constexpr SettingKey CursorPosition[5] = {
    {"Cursor", "Cursor_0", IntegerIn(20, 0, 255, 20)},
    {"Cursor", "Cursor_1", IntegerIn(235, 0, 255, 235)},
    {"Cursor", "Cursor_2", IntegerIn(20, 0, 399, 20)},
    {"Cursor", "Cursor_3", IntegerIn(380, 0, 399, 380)},
    {"Cursor", "Cursor_4", IntegerIn(127, 0, 255, 127)},
};

// Section Mode.
inline constexpr SettingKey LineMode{"Mode", "Line_Mode", kSwitchRule};
inline constexpr SettingKey BnMode{"Mode", "Bn_Mode", kSwitchRule};

// Section Help.
inline constexpr SettingKey TipixHelp{"Help", "Tipix_Help", kSwitchRule};

// Section RemoteControl: the TCP port of the control port, 0 when it is off.
inline constexpr SettingKey ControlPort{"RemoteControl", "Control_Port", IntegerIn(0, 0, 65535, 0)};

// Section Data.
inline constexpr IndexedSettingKey DataChannel = Lettered("Data", "Channel_", kSwitchRule);

} // namespace key

enum class CursorSwitch { V, H, X, Trc, Ref, Grid };
constexpr const SettingKey& CursorSwitchKey(CursorSwitch which) {
    return key::CursorSwitches[static_cast<int>(which)];
}

// Sections Channel_A..Channel_D of waveform data files: "Lenght" and the raw block after it.
// The read hands back the stored length and succeeds when that many bytes were copied.
bool ReadChannelBlock(int channel, std::span<std::uint8_t> destination, int& length);
bool WriteChannelBlock(int channel, std::span<const std::uint8_t> data);

// Section Window: the main frame's rectangle.
struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 700;
    int bottom = 500;
};
WindowRect ReadWindow();
void WriteWindow(int left, int top, int right, int bottom);

} // namespace k740
