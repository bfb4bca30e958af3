// The analog front end of one channel and the converter: relay word (DC coupling 0x80, filter
// 0x20, ground 0x08, range code), gain DAC, coarse and fine offset DACs, trigger level DAC.
//
// Scale: eight divisions are 256 counts, so one division is 32 counts; the volts per division of
// range 0..8 are 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5 at the nominal gain DAC value. The trace
// centre is 128 counts plus (coarse * 10 + fine - 1397) counts.
#pragma once
#include <cstdint>

namespace k740 {

constexpr double kCountsPerDivision = 32.0;
constexpr double kCentreCount = 128.0;

// Volts per division of range index 0..8.
double VoltsPerDivision(int range);
// Range index 0..8 of a relay range code (the bits 0x57 of the relay word); -1 for no range.
int RangeFromRelayWord(uint8_t word);

// Settings of one channel as the decoded relays and DACs give them.
struct FrontEndSettings {
    uint8_t relay = 0x9F;
    uint8_t gain_dac = 0xD2;
    uint8_t coarse = 0x80;
    uint8_t fine = 0x80;
    uint8_t trigger_dac = 0x80;

    bool operator==(const FrontEndSettings&) const = default;
};

class FrontEnd {
public:
    explicit FrontEnd(const FrontEndSettings& settings);

    const FrontEndSettings& Settings() const { return settings_; }
    bool Grounded() const { return grounded_; }
    bool AcCoupled() const { return ac_; }
    bool Filtered() const { return filtered_; }
    // Input volts to converter counts, before the converter clips.
    double Counts(double volts) const { return centre_ + volts * counts_per_volt_; }
    double CountsPerVolt() const { return counts_per_volt_; }
    // Screen level (counts) at which the trigger comparator switches.
    double TriggerCounts() const { return trigger_counts_; }
    // How much of the random part of the input the filter lets through.
    double NoiseFactor() const { return filtered_ ? 0.5 : 1.0; }
    // Amplitude factor of a periodic signal of the given frequency (filter, AC coupling).
    double Response(double frequency) const;

private:
    FrontEndSettings settings_;
    bool grounded_;
    bool ac_;
    bool filtered_;
    double counts_per_volt_;
    double centre_;
    double trigger_counts_;
};

// The 8-bit converter: rounds and clips to 0..255.
uint8_t Convert(double counts);

} // namespace k740
