// Scale, offset and bandwidth of one input channel.
#include "virtual-instrument/front_end.h"

#include "virtual-instrument/calibration_memory.h"

#include <cmath>

namespace k740 {

namespace {

constexpr double kVoltsPerDivision[9] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0};
constexpr uint8_t kDcCoupling = 0x80;
constexpr uint8_t kFilter = 0x20;
constexpr uint8_t kGround = 0x08;
// Bandwidth limit of the filter and lower corner of AC coupling, in Hz.
constexpr double kFilterCorner = 20e6;
constexpr double kAcCorner = 10.0;

} // namespace

double VoltsPerDivision(int range) {
    // Any index outside 0..8 falls back to the 5 V entry, the coarsest range.
    return range >= 0 && range < 9 ? kVoltsPerDivision[range] : kVoltsPerDivision[8];
}

// The two low bits pick the step inside a group of three (0x03, 0x01 and 0x00 give 0, 1 and 2;
// 0x02 is no range), and bits 0x54 pick the group. For example, 0xD7 gives step 0, and 0xD7 & 0x54
// = 0x54 gives group 2, so the range is 6 (1 V/div). The default word 0x9F has 0x14 in those bits,
// so it gives -1.
int RangeFromRelayWord(uint8_t word) {
    int step;
    switch (word & 0x03) {
    case 0x03:
        step = 0;
        break;
    case 0x01:
        step = 1;
        break;
    case 0x00:
        step = 2;
        break;
    default:
        return -1;
    }
    int group;
    switch (word & 0x54) {
    case 0x00:
        group = 0;
        break;
    case 0x50:
        group = 1;
        break;
    case 0x54:
        group = 2;
        break;
    default:
        return -1;
    }
    return 3 * group + step;
}

FrontEnd::FrontEnd(const FrontEndSettings& s)
    : settings_(s), grounded_(s.relay & kGround), ac_(!(s.relay & kDcCoupling)),
      filtered_(s.relay & kFilter) {
    const int range = RangeFromRelayWord(s.relay);
    // Without a valid range code the attenuator is open: the input does not reach the amplifier.
    counts_per_volt_ = grounded_ || range < 0 ? 0.0
                                              : kCountsPerDivision / VoltsPerDivision(range) *
                                                    s.gain_dac / kNominalGainDac;
    // A signed shift from kCentreCount, computed in int from the coarse and fine offset DACs.
    centre_ = kCentreCount + (s.coarse * kCoarseRatio + s.fine - kZeroPosition);
    // Maps the trigger DAC linearly, so that kTriggerDacOffset lands on 0 counts and
    // kTriggerDacFullScale lands on 255.
    trigger_counts_ = (static_cast<double>(s.trigger_dac) - kTriggerDacOffset) * 255.0 /
                      (kTriggerDacFullScale - kTriggerDacOffset);
}

// The product of a first-order low-pass magnitude and a first-order high-pass magnitude. At 20 MHz
// with the filter on, or at 10 Hz with AC coupling, each factor is 1/sqrt(2), about 0.707.
double FrontEnd::Response(double frequency) const {
    double factor = 1.0;
    if (filtered_)
        factor /= std::sqrt(1.0 + (frequency / kFilterCorner) * (frequency / kFilterCorner));
    if (ac_ && frequency > 0)
        factor *= frequency / std::sqrt(frequency * frequency + kAcCorner * kAcCorner);
    return factor;
}

uint8_t Convert(double counts) {
    // The negated comparison also sends NaN to 0, not just negative counts.
    if (!(counts > 0.0))
        return 0;
    if (counts >= 255.0)
        return 255;
    // Rounds halves up: 127.5 becomes 128.
    return static_cast<uint8_t>(counts + 0.5);
}

} // namespace k740
