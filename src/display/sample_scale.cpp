// The per-level and per-sample factors of the read-out's scale tables.
#include "display/sample_scale.h"

#include <cmath>

#include "display/format.h"

namespace k740 {

SampleScale ScaleOf(int range, int probeSeries, int timeBase) {
    SampleScale scale;
    if (range >= 0 && range < kRangeCount && probeSeries >= 0 && probeSeries < kProbeSeriesCount) {
        // The table holds millivolts per pixel, and a level is one pixel high.
        scale.voltsPerLevel = VoltsPerDivTable[probeSeries][range].millivoltsPerPixel / 1000.0;
    }
    if (timeBase >= 0 && timeBase < kTimeBaseCount) {
        // At zoom 1 a pixel is one sample; the factor is in units of 10^(exponent - 9) s.
        const ScaleEntry& entry = TimePerDivTable[0][timeBase];
        scale.secondsPerSample = entry.factor * std::pow(10.0, entry.exponent - 9.0);
    }
    return scale;
}

} // namespace k740
