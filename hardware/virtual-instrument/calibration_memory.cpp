// Contents of the calibration memory.
#include "virtual-instrument/calibration_memory.h"

namespace k740 {

namespace {

uint16_t Word(uint8_t hi, uint8_t lo) {
    return static_cast<uint16_t>((hi << 8) | lo);
}

// Relative gain of gain steps 0, 1, 2 (10, 20 and 50 mV/div in the first attenuator group): the
// offset DACs move the trace by a fixed number of counts, so one position step is worth
// volts-per-division / 5 of the coarsest step.
constexpr uint16_t kRelativeGain[3] = {13107, 26214, 65535};

} // namespace

CalibrationWords DefaultCalibration() {
    CalibrationWords w{};
    for (int m = 0; m < 9; ++m) {
        w[10 + m] = Word(kNominalGainDac, kNominalGainDac);
        w[19 + m] = Word(kNominalGainDac, kNominalGainDac);
    }
    for (int ch = 0; ch < 2; ++ch) {
        for (int j = 0; j < 3; ++j) {
            w[28 + 3 * ch + j] = Word(kZeroFine, kZeroCoarse);
            w[46 + 3 * ch + j] = Word(kZeroFine, kZeroCoarse);
            w[36 + 3 * ch + j] = kRelativeGain[j];
            w[52 + 3 * ch + j] = kRelativeGain[j];
        }
        w[34 + ch] = kCoarseRatio * 255;
        w[42 + 2 * ch] = Word(kTriggerDacFullScale, kTriggerDacOffset);
        w[43 + 2 * ch] = Word(kTriggerDacFullScale, kTriggerDacOffset);
    }
    w[58] = Word(kPhaseWindowHigh, kPhaseWindowLow);
    uint16_t sum = 0;
    for (int i = 0; i < 63; ++i)
        sum = static_cast<uint16_t>(sum + w[i]);
    w[63] = static_cast<uint16_t>(-sum);
    return w;
}

CalibrationWords CorruptCalibration() {
    CalibrationWords w = DefaultCalibration();
    w[10] ^= 0x0101;
    return w;
}

bool CalibrationChecks(const CalibrationWords& words) {
    uint16_t sum16 = 0;
    uint32_t sum32 = 0;
    for (uint16_t word : words) {
        sum16 = static_cast<uint16_t>(sum16 + word);
        sum32 += word;
    }
    return sum16 == 0 && sum32 != 0;
}

} // namespace k740
