// Scale tables of ranges, time bases and roll sample rates, and the number formatters that turn
// measurements into the short texts of the read-out panel and the protocol printout.
#pragma once
#include <string>

namespace k740 {

struct VoltsPerDiv {
    const char* text;          // eight characters, right-aligned
    double millivoltsPerPixel; // one division is 32 pixels
};

// factor is the time (or sample-rate) step per pixel in units of 10^(exponent - 9) s for time
// bases, and factor * 10^exponent = samples per second / 50 for roll sample rates.
struct ScaleEntry {
    const char* text;
    double factor;
    double exponent;
};

constexpr int kRangeCount = 9;
constexpr int kProbeSeriesCount = 3;
constexpr int kTimeBaseCount = 22;
constexpr int kZoomSeriesCount = 7;

// series: probe 0 = 1:1, 1 = 1:10, 2 = 1:100; range 0..8.
extern const VoltsPerDiv VoltsPerDivTable[kProbeSeriesCount][kRangeCount];
// series: zoom 1, 2, 4, ..., 64 as 0..6; time-base index 0 (slowest) .. 21.
extern const ScaleEntry TimePerDivTable[kZoomSeriesCount][kTimeBaseCount];
// Roll mode, by time-base index 0..21.
extern const ScaleEntry SampleRateTable[kTimeBaseCount];

// Series index of a zoom of 1, 2, 4, 8, 16, 32 or 64 samples per pixel; -1 for any other value.
int ZoomSeries(int zoom);

// Each formatter leaves destination unchanged for a value outside the range it can show.

// millivolts is a magnitude; positive chooses the sign printed.
void FormatVoltage(double millivolts, std::string& destination, bool positive);
// value in units of 10^(e - 9) s: e = -3 ps, 0 ns, 3 us, 6 ms, 9 s.
void FormatTime(double value, int e, std::string& destination);
// e = 0 Hz, 3 kHz, 6 MHz, 9 GHz, -3 mHz; the sign of value is ignored.
void FormatFrequency(double value, int e, std::string& destination);
// Time per division in roll mode from the samples per pixel n and a SampleRateTable entry.
void FormatRollTime(int n, double factor, int e, std::string& destination);

} // namespace k740
