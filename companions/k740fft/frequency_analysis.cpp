// Spectrum computation of the FFT window, independent of any screen.
#include "frequency_analysis.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "display/format.h"

namespace k740::fft {

Spectrum ComputeSpectrum(const uint8_t* samples, int count, double samplePeriod,
                         double voltsPerCount) {
    Spectrum result;
    // Too few samples or a non-positive period give binHz 0 and no lines, which PeakLine and the
    // window treat as nothing to show.
    if (count < 4 || samplePeriod <= 0) {
        return result;
    }
    // Removing the mean keeps the 128 zero offset and any DC level from spreading through the
    // window into the lowest lines.
    double mean = 0;
    for (int i = 0; i < count; ++i) {
        mean += samples[i];
    }
    mean /= count;

    double* in = fftw_alloc_real(count);
    fftw_complex* out = fftw_alloc_complex(count / 2 + 1);
    // FFTW_ESTIMATE plans without trial runs that would overwrite in, so the input may be filled
    // after planning.
    fftw_plan plan = fftw_plan_dft_r2c_1d(count, in, out, FFTW_ESTIMATE);
    double windowSum = 0;
    for (int i = 0; i < count; ++i) {
        // Hann window; windowSum comes to about count / 2 and rescales the amplitudes below.
        const double w = 0.5 * (1 - std::cos(2 * std::numbers::pi * i / count));
        windowSum += w;
        in[i] = (samples[i] - mean) * voltsPerCount * w;
    }
    fftw_execute(plan);

    result.binHz = 1.0 / (count * samplePeriod);
    result.dbv.resize(count / 2 + 1);
    for (int k = 0; k <= count / 2; ++k) {
        // A sine of amplitude a gives |X_k| = a * windowSum / 2 at its line.
        const double amplitude = 2 * std::hypot(out[k][0], out[k][1]) / windowSum;
        // A zero amplitude gives log10 of 0, minus infinity, which is raised to the floor.
        result.dbv[k] = std::max(20 * std::log10(amplitude), kFloorDbv);
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
    return result;
}

double ScaleTopDbv(double voltsPerCount) {
    // Example: 0.01 V per count gives 1.63 V, or 4.24 dBV. That rounds up to the 10 dBV step. A
    // voltsPerCount of 0 is held at 1e-9 V, so the top is -180 dBV instead of a logarithm of zero.
    const double strongest = 4 / std::numbers::pi * 128 * voltsPerCount;
    // A level on a step stays on it despite the rounding of the logarithm.
    return 10 * std::ceil(20 * std::log10(std::max(strongest, 1e-9)) / 10 - 1e-9);
}

int PeakLine(const Spectrum& spectrum) {
    if (spectrum.dbv.size() < 2) {
        return 0;
    }
    const auto peak = std::max_element(spectrum.dbv.begin() + 1, spectrum.dbv.end());
    return *peak > kFloorDbv ? static_cast<int>(peak - spectrum.dbv.begin()) : 0;
}

Span SpanOfColumns(int v1, int v2, int zoom, int scrollOffset, int recordLength) {
    zoom = std::max(zoom, 1);
    int first = scrollOffset + std::min(v1, v2) * zoom;
    int last = scrollOffset + std::max(v1, v2) * zoom;
    // Fewer than 16 samples between the cursors widen the span to 500 columns from the scroll
    // offset.
    if (last - first < 16) {
        first = scrollOffset;
        last = scrollOffset + 500 * zoom;
    }
    // first is clamped first, and last is kept at or after it, so count is never negative; a
    // record length of 0 gives an empty span.
    first = std::clamp(first, 0, recordLength);
    last = std::clamp(last, first, recordLength);
    return {first, last - first};
}

double SamplePeriod(int timeBase) {
    if (timeBase < 0 || timeBase > 20) {
        return 0;
    }
    // At zoom 1 one sample is one pixel, and a division is 50 pixels.
    const ScaleEntry& entry = TimePerDivTable[0][timeBase];
    return entry.factor * std::pow(10.0, entry.exponent - 9);
}

double VoltsPerCount(int range, int probe) {
    if (range < 0 || range >= kRangeCount || probe < 0 || probe >= kProbeSeriesCount) {
        return 0;
    }
    return VoltsPerDivTable[probe][range].millivoltsPerPixel / 1000.0;
}

} // namespace k740::fft
