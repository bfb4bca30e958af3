// Units of the viewer's read-outs: the unit table and its file Units.dat, the straight-line
// conversion of each channel, number formatting with prefixes and the parser for typed numbers.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace k740 {

struct UnitDefinition {
    std::string Name;     // at most 30 bytes
    std::string Letter;   // at most 3 bytes
    uint8_t Decimals = 3; // 0..3
    bool AllowMega = false;
    bool AllowKilo = false;
    bool AllowMilli = true;
    bool AllowMicro = false;

    bool operator==(const UnitDefinition&) const = default;
};

constexpr size_t kUnitRecordSize = 40;
constexpr size_t kUnitNameLength = 30;
constexpr size_t kUnitLetterLength = 3;

// Entry 0 of every table: volts with three decimals and only the milli prefix. Never stored.
UnitDefinition BuiltInUnit();

using UnitTable = std::vector<UnitDefinition>;

// The 40-byte record of a unit; strings longer than their field are cut.
std::array<uint8_t, kUnitRecordSize> EncodeUnit(const UnitDefinition& unit);
UnitDefinition DecodeUnit(const uint8_t* record);

struct ChannelConversion {
    int32_t UnitIndex = 0;
    double Offset = 0.0;
    double Factor = 1.0; // units per volt
    std::string UnitText1 = "N/A";
    std::string UnitText2 = "N/A";
    std::string VoltText1 = "N/A";
    std::string VoltText2 = "N/A";

    bool operator==(const ChannelConversion&) const = default;
};

constexpr int kChannelA = 0;
constexpr int kChannelB = 1;

// The unit table and the two channels' conversions of one viewer.
struct UnitState {
    UnitTable Units{BuiltInUnit()};
    std::array<ChannelConversion, 2> Channels;
};

// Units.dat in that directory.
std::string UnitsFilePath();

// The table: the built-in entry, then the records of the file one by one until its end (a short
// last record is dropped; a missing file gives the built-in entry alone). Channels to start values.
void LoadUnits(UnitState& state, const std::string& path);

// Writes entries 1..n-1. The old file is replaced only by a completely written new one, so a
// failing write never loses the units stored before. False when writing failed.
bool SaveUnits(const UnitState& state, const std::string& path);

// x in the unit with the largest allowed prefix that fits, rounded to the unit's decimals:
// 0.0123 in volts gives "12.3mV".
std::string FormatInUnit(const UnitDefinition& unit, double x);

// A typed number with an optional last-character prefix M, k, m or u; "." and "," both serve
// as the decimal separator. Empty when the text is not such a number.
std::optional<double> ParseWithPrefix(const std::string& text);

std::string ConvertForChannel(const UnitState& state, int channel, double volts);

// Removes entry i (never the built-in entry 0) and renumbers: a channel shown in the removed unit
// goes back to volts with start values; a channel in a later unit keeps its conversion under
// the lowered index.
void DeleteUnit(UnitState& state, size_t i);

// Cuts UTF-8 text to at most n bytes without splitting a character.
std::string CutText(const std::string& text, size_t n);

} // namespace k740
