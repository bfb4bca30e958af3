// Unit table, Units.dat, conversion, formatting and parsing of the viewer's read-outs.
#include "viewer/units.h"

#include "settings/settings_location.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace k740 {

namespace {

// These are byte offsets in a unit record. The name's length byte is at 0 and the letter's length
// byte is at 31. Decimals sit at 35 and the four prefix flags at 36..39.
constexpr size_t kLetterOffset = 31;
constexpr size_t kDecimalsOffset = 35;
constexpr uint8_t kMaxDecimals = 3;

// Falls back to '.' when the locale gives no usable decimal point.
char DecimalSeparator() {
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point && conv->decimal_point[0] ? conv->decimal_point[0] : '.';
}

// Writes a length byte followed by the text, cut to capacity bytes. The field must therefore hold
// capacity + 1 bytes.
void PutShortString(uint8_t* field, const std::string& text, size_t capacity) {
    const std::string cut = CutText(text, capacity);
    field[0] = static_cast<uint8_t>(cut.size());
    std::memcpy(field + 1, cut.data(), cut.size());
}

std::string GetShortString(const uint8_t* field, size_t capacity) {
    // Clamping the stored length to capacity keeps a damaged length byte from reading past the
    // field.
    const size_t length = std::min<size_t>(field[0], capacity);
    return std::string(reinterpret_cast<const char*>(field + 1), length);
}

} // namespace

std::string CutText(const std::string& text, size_t n) {
    if (text.size() <= n) {
        return text;
    }
    size_t end = n;
    // Steps back while byte end is a UTF-8 continuation byte, so no character is split. For
    // example, "aé" (61 C3 A9) cut to 2 stops at 1 and returns "a".
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

UnitDefinition BuiltInUnit() {
    // This unit is always entry 0 of the list. SaveUnits skips it and DeleteUnit refuses to remove
    // it.
    return UnitDefinition{std::string("Voltage"), std::string("V"), 3, false, false, true, false};
}

std::array<uint8_t, kUnitRecordSize> EncodeUnit(const UnitDefinition& unit) {
    // The braces zero every byte the fields do not fill, so records are written with no stray
    // bytes.
    std::array<uint8_t, kUnitRecordSize> r{};
    PutShortString(&r[0], unit.Name, kUnitNameLength);
    PutShortString(&r[kLetterOffset], unit.Letter, kUnitLetterLength);
    r[kDecimalsOffset] = std::min(unit.Decimals, kMaxDecimals);
    r[36] = unit.AllowMega;
    r[37] = unit.AllowKilo;
    r[38] = unit.AllowMilli;
    r[39] = unit.AllowMicro;
    return r;
}

UnitDefinition DecodeUnit(const uint8_t* record) {
    UnitDefinition u;
    u.Name = GetShortString(record, kUnitNameLength);
    u.Letter = GetShortString(record + kLetterOffset, kUnitLetterLength);
    // A foreign value would make the rounding scale absurd; the form offers 0..3 only.
    u.Decimals = std::min(record[kDecimalsOffset], kMaxDecimals);
    // Any nonzero flag byte counts as true.
    u.AllowMega = record[36] != 0;
    u.AllowKilo = record[37] != 0;
    u.AllowMilli = record[38] != 0;
    u.AllowMicro = record[39] != 0;
    return u;
}

std::string UnitsFilePath() {
    return SettingsDirectory() + "/Units.dat";
}

void LoadUnits(UnitState& state, const std::string& path) {
    // Starts from the built-in unit alone and resets every channel conversion. A missing file
    // leaves only Voltage, and a trailing partial record is dropped because its read fails.
    state.Units.assign(1, BuiltInUnit());
    state.Channels = {};
    std::ifstream in(path, std::ios::binary);
    char record[kUnitRecordSize];
    while (in.read(record, sizeof record)) {
        state.Units.push_back(DecodeUnit(reinterpret_cast<const uint8_t*>(record)));
    }
}

bool SaveUnits(const UnitState& state, const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(parent, ignored);
    }
    // Writes to a side file, flushes and syncs it, then renames it over path. The old file is
    // replaced only once the new one is complete.
    const std::string temporary = path + ".new";
    bool ok = false;
    if (std::FILE* f = std::fopen(temporary.c_str(), "wb")) {
        ok = true;
        for (size_t i = 1; i < state.Units.size() && ok; ++i) {
            const auto record = EncodeUnit(state.Units[i]);
            ok = std::fwrite(record.data(), 1, record.size(), f) == record.size();
        }
        // Each step is chained with && ok so that fclose still runs after an earlier failure.
        ok = std::fflush(f) == 0 && ok;
        ok = ::fsync(::fileno(f)) == 0 && ok;
        ok = std::fclose(f) == 0 && ok;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) {
        return true;
    }
    // On any failure the side file is removed and path is left as it was.
    std::remove(temporary.c_str());
    return false;
}

std::string FormatInUnit(const UnitDefinition& unit, double x) {
    // y tracks the value scaled at each step, whether or not the prefix is allowed. shown changes
    // only when it is. For example, 2,500,000 with kilo but not mega allowed gives "2500k". A
    // value of 0 counts as below 1, so it takes the milli and micro steps when they are allowed.
    double shown = x;
    double y = x;
    const char* prefix = "";
    if (std::fabs(y) >= 1000) {
        y /= 1000;
        if (unit.AllowKilo) {
            prefix = "k";
            shown = y;
        }
    }
    if (std::fabs(y) >= 1000) {
        y /= 1000;
        if (unit.AllowMega) {
            prefix = "M";
            shown = y;
        }
    }
    if (std::fabs(y) < 1) {
        y *= 1000;
        if (unit.AllowMilli) {
            prefix = "m";
            shown = y;
        }
    }
    if (std::fabs(y) < 1) {
        y *= 1000;
        if (unit.AllowMicro) {
            prefix = "u";
            shown = y;
        }
    }
    // Decimals 2 gives scale 100. Then 1.23456 becomes 123.456, rounds to 123 and shows as 1.23.
    const double scale = std::pow(10.0, std::min(unit.Decimals, kMaxDecimals));
    // Rounded in the current rounding mode, nearest with halves to even; values beyond 64 bits
    // are shown as they are.
    const double scaled = std::nearbyint(shown * scale);
    // 9.2e18 lies just under the int64_t maximum, so the cast stays in range.
    const double value = std::fabs(scaled) < 9.2e18
                             ? static_cast<double>(static_cast<int64_t>(scaled)) / scale
                             : shown;
    char number[64];
    // %.15g drops trailing zeros, so 1.20 prints as "1.2".
    std::snprintf(number, sizeof number, "%.15g", value);
    return std::string(number) + prefix + unit.Letter;
}

std::optional<double> ParseWithPrefix(const std::string& text) {
    // Both '.' and ',' become the locale's separator, so strtod accepts either. For example,
    // "2,5k" parses as 2500.
    std::string s = text;
    const char separator = DecimalSeparator();
    for (char& c : s) {
        if (c == '.' || c == ',') {
            c = separator;
        }
    }
    double multiplier = 1;
    const size_t prefixAt = s.find_first_of("Mkmu");
    if (prefixAt != std::string::npos) {
        // A prefix must be the last character. A unit letter after it, as in "5mV", makes the
        // parse fail.
        if (prefixAt + 1 != s.size()) {
            return std::nullopt;
        }
        const char p = s[prefixAt];
        multiplier = p == 'M' ? 1000000 : p == 'k' ? 1000 : p == 'm' ? 0.001 : 0.000001;
        s.erase(prefixAt);
    }
    // Plain decimal numbers only: no hexadecimal, infinities or not-a-numbers.
    const size_t first = s.find_first_not_of(' ');
    const size_t last = s.find_last_not_of(' ');
    if (first == std::string::npos) {
        return std::nullopt;
    }
    s = s.substr(first, last - first + 1);
    // Restricting the characters also rejects "inf", "nan" and "0x" forms that strtod would
    // otherwise take.
    if (s.find_first_not_of(std::string("0123456789+-eE") + separator) != std::string::npos) {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    // The whole trimmed text must be consumed, it must not be empty, and the result must not be
    // out of range.
    if (end != s.c_str() + s.size() || end == s.c_str() || errno == ERANGE) {
        return std::nullopt;
    }
    return value * multiplier;
}

std::string ConvertForChannel(const UnitState& state, int channel, double volts) {
    // The channel must be a valid index into Channels; it is not checked.
    const ChannelConversion& c = state.Channels[channel];
    // A unit index outside the list falls back to the built-in unit.
    const size_t index = c.UnitIndex >= 0 && static_cast<size_t>(c.UnitIndex) < state.Units.size()
                             ? static_cast<size_t>(c.UnitIndex)
                             : 0;
    return FormatInUnit(state.Units[index], volts * c.Factor + c.Offset);
}

void DeleteUnit(UnitState& state, size_t i) {
    // Index 0, the built-in unit, cannot be deleted.
    if (i == 0 || i >= state.Units.size()) {
        return;
    }
    state.Units.erase(state.Units.begin() + static_cast<std::ptrdiff_t>(i));
    for (ChannelConversion& c : state.Channels) {
        if (c.UnitIndex == static_cast<int32_t>(i)) {
            // A channel that used the deleted unit goes back to the default conversion.
            c = ChannelConversion{};
        } else if (c.UnitIndex > static_cast<int32_t>(i)) {
            // The conversion and the texts that produced it stay together.
            --c.UnitIndex;
        }
    }
}

} // namespace k740
