// Amplitude spectrum of an 8-bit trace: mean removed, Hann window, FFT, peak amplitudes in dBV.
#pragma once
#include <cstdint>
#include <vector>

namespace k740::fft {

// Lines weaker than a nanovolt, silence included, are shown at this level.
constexpr double kFloorDbv = -180;

struct Spectrum {
    double binHz = 0;        // frequency step between two lines
    std::vector<double> dbv; // line k is at k * binHz, 0 .. count / 2
};

// samples: `count` 8-bit values with 128 as zero volts, `voltsPerCount` apart, taken every
// `samplePeriod` seconds. Fewer than 4 samples give an empty spectrum.
Spectrum ComputeSpectrum(const uint8_t* samples, int count, double samplePeriod,
                         double voltsPerCount);

// The amplitude scale of the spectrum window runs kScaleSpanDb down from a top that follows the
// range: the 10 dB step at or above the strongest line a trace of that range can hold, the
// fundamental of a square wave over the full height (4 / pi times its half swing of 128 steps).
constexpr double kScaleSpanDb = 100;
double ScaleTopDbv(double voltsPerCount);

// Index of the strongest line above the DC line; 0 for a spectrum without one above the floor.
int PeakLine(const Spectrum& spectrum);

// Memory span [first, first + count) of the columns v1..v2 of a display showing `zoom` samples
// per column from `scrollOffset`, clipped to the record. A span of fewer than 16 samples widens
// to the whole screen.
struct Span {
    int first;
    int count;
};
Span SpanOfColumns(int v1, int v2, int zoom, int scrollOffset, int recordLength);

// Seconds between two samples at time-base index 0..20; 0 for any other index.
double SamplePeriod(int timeBase);
// Volts of one sample step for a range index 0..8 and probe index 0..2; 0 when out of range.
double VoltsPerCount(int range, int probe);

} // namespace k740::fft
