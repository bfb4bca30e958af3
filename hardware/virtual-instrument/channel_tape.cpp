// Generation and reuse of one channel's noise-free samples.
#include "virtual-instrument/channel_tape.h"

#include <algorithm>
#include <cstring>

namespace k740 {

namespace {

// A tape is extended by one signal period of samples when records keep arriving at other points
// of the period, but not beyond this many samples.
constexpr int64_t kLongestExtension = 1 << 17;

} // namespace

int64_t ChannelTape::IndexOf(Picoseconds start) const {
    const Picoseconds along = WithinPeriod(start - start_, period_);
    if (along == 0)
        return 0;
    const Picoseconds dt = conditions_->dt;
    return dt > 0 && along % dt == 0 ? along / dt : -1;
}

void ChannelTape::Generate(const Conditions& conditions, const SignalSource& source,
                           const FrontEnd& front_end, Picoseconds period, Picoseconds start,
                           int64_t length) {
    conditions_ = conditions;
    period_ = period;
    start_ = start;
    const bool comp = conditions.compensation_on;
    const double response = front_end.Response(source.Frequency(comp));
    const double mean = front_end.AcCoupled() ? 0.0 : source.Mean(comp);
    counts_.resize(static_cast<size_t>(length));
    values_.resize(static_cast<size_t>(length));
    source.PeriodicSeries(start, conditions.dt, static_cast<int>(length), comp, counts_.data());
    for (size_t k = 0; k < counts_.size(); ++k) {
        counts_[k] = front_end.Counts(counts_[k] * response + mean);
        values_[k] = Convert(counts_[k]);
    }
    generated_ += length;
}

void ChannelTape::Fill(SignalSource& source, const FrontEnd& front_end, bool compensation_on,
                       Picoseconds t0, Picoseconds dt, int count, uint8_t* out, size_t stride) {
    if (count <= 0)
        return;
    Conditions conditions{source.Settings(), compensation_on, front_end.Settings(), dt};
    // The trigger level does not shape the samples.
    conditions.front_end.trigger_dac = 0;
    const Picoseconds period = source.Period(compensation_on);
    const Picoseconds start = WithinPeriod(t0, period);
    int64_t at = conditions_ == conditions ? IndexOf(start) : -1;
    if (at < 0 || at + count > static_cast<int64_t>(counts_.size())) {
        // Records of an unchanged signal keep starting a whole number of sample periods apart:
        // keep a period of samples more, so that every such start is on the tape.
        const int64_t per_period = dt > 0 ? (period + dt - 1) / dt : 0;
        const bool extend = at >= 0 && per_period <= kLongestExtension;
        Generate(conditions, source, front_end, period, start, count + (extend ? per_period : 0));
        at = 0;
    }
    const double noise_peak = source.NoisePeak();
    if (noise_peak == 0 && stride == 1) {
        std::memcpy(out, values_.data() + at, static_cast<size_t>(count));
        return;
    }
    const double noise_counts = front_end.NoiseFactor() * front_end.CountsPerVolt();
    for (int k = 0; k < count; ++k) {
        const size_t i = static_cast<size_t>(at + k);
        out[k * stride] =
            noise_peak == 0 ? values_[i] : Convert(counts_[i] + source.Random() * noise_counts);
    }
}

} // namespace k740
