// One reader and one writer per key of the settings file. Each opens the current settings file
// (ProfileFileName), applies the key's range check on reading and falls back as the key demands.
// Channels are indexed 0..3 (letters A..D); trigger sources 0 (A), 1 (B) and 4 (E, external).
#pragma once
#include <cstdint>
#include <span>

namespace k740 {

// Section Vertical.
int ReadProbeRatio(int channel); // Switch_1_10_X: 0 = 1:1, 1 = 1:10, 2 = 1:100
void WriteProbeRatio(int channel, int ratio);
int ReadAcDc(int channel); // ACDC_X
void WriteAcDc(int channel, int state);
// Vertical_X_1 / Vertical_X_2; slider is 1 or 2. 0..255, else 127.
int ReadVerticalPosition(int channel, int slider);
void WriteVerticalPosition(int channel, int slider, int position);
int ReadRange(int channel); // Range_X: 0..8, else 0
void WriteRange(int channel, int range);
int ReadShield(int channel); // Shield_X
void WriteShield(int channel, int state);
int ReadShielding(); // missing 0; 0..5, else 1
void WriteShielding(int depth);
int ReadAutoVertical();
void WriteAutoVertical(int state);

// Section TimeBase.
int ReadTimeBase(); // 0..20, else 14
void WriteTimeBase(int timeBase);
int ReadRollMode(); // missing 10
void WriteRollMode(int position);
int ReadShp(); // missing 3
void WriteShp(int sensitivity);

// Section Sweep.
int ReadSweepStep(); // one of 1, 2, 4, ..., 64, else 1
void WriteSweepStep(int step);
int ReadBSweep();
void WriteBSweep(int state);
int ReadPeak(); // missing 0; 0..2, else 1
void WritePeak(int peak);

// Section Trigger; source is 0 (A), 1 (B) or 4 (E).
int ReadTriggerSource(int source); // Trigger_X
void WriteTriggerSource(int source, int state);
int ReadTriggerSourceSecond(int source); // Trigger_X_sec
void WriteTriggerSourceSecond(int source, int state);
int ReadTriggerLogic(int source); // TriggerLogicX: 0 = HiLow, 1 = LowHi
void WriteTriggerLogic(int source, int polarity);
int ReadTriggerLogicSecond(int source); // TriggerLogicX_sec
void WriteTriggerLogicSecond(int source, int polarity);
int ReadHtMode();
void WriteHtMode(int state);
int ReadHtLength(); // missing 1
void WriteHtLength(int length);
int ReadFilter();
void WriteFilter(int state);
int ReadFilterConst(); // missing 3
void WriteFilterConst(int value);
int ReadCounter();
void WriteCounter(int state);
int ReadCounterConst(); // missing 1
void WriteCounterConst(int value);
int ReadTime(); // missing 1
void WriteTime(int value);
int ReadFilterTime(); // missing 1
void WriteFilterTime(int unit);
int ReadTriggerMode(); // Mode: 0..3, else 0
void WriteTriggerMode(int mode);
int ReadTriggerLevel(int marker); // Trigger_0..3: 0..255, else 127
void WriteTriggerLevel(int marker, int level);

// Section Cursor.
enum class CursorSwitch { V, H, X, Trc, Ref, Grid };
int ReadCursorSwitch(CursorSwitch which); // Cursor_V, Cursor_H, Cursor_X, Cursor_Trc, ...
void WriteCursorSwitch(CursorSwitch which, int state);
int ReadChannelShown(int channel); // Channel_X
void WriteChannelShown(int channel, int state);
// Cursor_0..4 (H1, H2, V1, V2, Ref): defaults 20, 235, 20, 380, 127 and fallbacks alike;
// H1, H2 and Ref in 0..255, V1 and V2 in 0..399. Other position numbers have no key.
int ReadCursorPosition(int cursor);
void WriteCursorPosition(int cursor, int position);

// Section Mode.
int ReadLineMode();
void WriteLineMode(int state);
int ReadBnMode();
void WriteBnMode(int state);

// Section Help.
int ReadTipixHelp();
void WriteTipixHelp(int state);

// Section Data.
int ReadDataChannel(int channel); // Channel_X
void WriteDataChannel(int channel, int state);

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
