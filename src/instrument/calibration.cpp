// Calibration memory: checksum, word map and the linear interpolation over the gain DAC value.
#include "instrument/calibration.h"

#include "instrument/instrument_state.h"
#include "instrument/register_access.h"

namespace k740 {

namespace {

// Word offset of each range within the gain blocks.
constexpr int kRangeMap[kRanges] = {8, 7, 3, 0, 1, 2, 4, 5, 6};

// The high byte of a packed calibration word. ApplyCalibration takes one value from each half of a
// word.
uint8_t Hi(uint16_t w) {
    return static_cast<uint8_t>(w >> 8);
}
uint8_t Lo(uint16_t w) {
    return static_cast<uint8_t>(w);
}

// The value at gain DAC g on the line through (176, a) and (255, b), truncated toward zero.
int32_t Interp(double a, double b, int g) {
    // For example, a=10, b=89 and g=215 give 10 + 39*79/79 = 49. g=176 gives a, and g=255 gives b.
    return static_cast<int32_t>(a + (g - 176) * (b - a) / 79.0);
}

} // namespace

bool CalibrationChecksumOk(const CalibrationWords& words) {
    uint32_t sum = 0;
    for (uint16_t w : words)
        sum += w;
    // The sum != 0 test refuses a memory that reads all zeros, whose 16-bit sum would also be 0.
    return (sum & 0xFFFF) == 0 && sum != 0;
}

void ApplyCalibration(const CalibrationWords& w) {
    InstrumentStateRecord& s = InstrumentState;
    // Gain DAC words start at 10 for p=0 and at 19 for p=1, placed by kRangeMap. Range 0 reads
    // words 18 and 27. Each word holds channel 0 in its high byte and channel 1 in its low byte.
    for (int r = 0; r < kRanges; ++r) {
        for (int p = 0; p < 2; ++p) {
            const uint16_t word = w[(p == 0 ? 10 : 19) + kRangeMap[r]];
            s.GainDac[0][p][r] = Hi(word);
            s.GainDac[1][p][r] = Lo(word);
        }
    }
    // This must run after the gain DACs are filled, because each interpolation reads them. Words
    // 42/43 (channel 0) and 44/45 (channel 1) hold the values at gain 176 and 255. The low byte
    // gives the trigger offset, and the high byte minus that offset gives the scale.
    for (int p = 0; p < 2; ++p) {
        for (int ch = 0; ch < 2; ++ch) {
            const uint16_t low = w[42 + 2 * ch], high = w[43 + 2 * ch];
            for (int r = 0; r < kRanges; ++r) {
                const int g = s.GainDac[ch][p][r];
                const int32_t offset = Interp(Lo(low), Lo(high), g);
                s.TriggerOffset[ch][p][r] = static_cast<uint8_t>(offset);
                s.TriggerScale[ch][p][r] =
                    static_cast<uint8_t>(Interp(Hi(low), Hi(high), g) - offset);
            }
        }
    }
    // Word 34 or 35 over 255, which weighs the coarse zero value below.
    for (int ch = 0; ch < 2; ++ch)
        s.CoarseRatio[ch] = w[34 + ch] / 255.0;
    for (int p = 0; p < 2; ++p) {
        for (int ch = 0; ch < 2; ++ch) {
            for (int j = 0; j < 3; ++j) {
                const uint16_t zero_low = w[28 + 3 * ch + j], zero_high = w[46 + 3 * ch + j];
                const uint16_t gain_low = w[36 + 3 * ch + j], gain_high = w[52 + 3 * ch + j];
                for (int k = 0; k < 3; ++k) {
                    // Each word group j serves ranges j, j+3 and j+6.
                    const int r = j + 3 * k;
                    const int g = s.GainDac[ch][p][r];
                    const int32_t coarse = Interp(Lo(zero_low), Lo(zero_high), g);
                    const int32_t fine = Interp(Hi(zero_low), Hi(zero_high), g);
                    s.ZeroPoint[ch][p][r] = static_cast<int32_t>(coarse * s.CoarseRatio[ch]) + fine;
                    // RangeGain has no p index, so the value kept is the one written by the p=1
                    // pass.
                    s.RangeGain[ch][r] =
                        static_cast<uint16_t>(Interp(gain_low, gain_high, g)) / 65535.0;
                }
            }
        }
    }
    s.EtsWindowLow = Lo(w[58]);
    s.EtsWindowHigh = Hi(w[58]);
    s.CalibrationValid = true;
}

bool ReadCalibration() {
    CalibrationWords words{};
    for (int i = 0; i < 64; ++i)
        words[i] = ReadCalibrationWord(i);
    if (!CalibrationChecksumOk(words))
        return false;
    ApplyCalibration(words);
    return true;
}

} // namespace k740
