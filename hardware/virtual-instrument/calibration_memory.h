// The instrument's 64-word calibration memory, filled to match the front-end model: every gain DAC
// at the nominal value, zero points at coarse 128 / fine 117, relative gains of the three gain
// steps, trigger-level calibration and the equivalent-time phase window.
#pragma once
#include <array>
#include <cstdint>

namespace k740 {

using CalibrationWords = std::array<uint16_t, 64>;

// Gain DAC value at which a range has exactly its nominal volts per division.
constexpr uint8_t kNominalGainDac = 0xD2;
// Zero point of the offset DACs: coarse * kCoarseRatio + fine = kZeroPosition centres the trace.
constexpr int kZeroCoarse = 128;
constexpr int kZeroFine = 117;
constexpr int kCoarseRatio = 10;
constexpr int kZeroPosition = kZeroCoarse * kCoarseRatio + kZeroFine;
// Trigger comparator: DAC value = offset + scale * level / 255 reaches screen level "level".
constexpr uint8_t kTriggerDacOffset = 8;
constexpr uint8_t kTriggerDacFullScale = 248;
// Phase register values of one sample period run over [low, high).
constexpr uint8_t kPhaseWindowLow = 40;
constexpr uint8_t kPhaseWindowHigh = 240;

// A memory whose 16-bit sum is 0 and 32-bit sum is not (word 63 balances the sum).
CalibrationWords DefaultCalibration();
// The same with one word changed, so the check fails.
CalibrationWords CorruptCalibration();
// The memory's own check: 16-bit sum 0 and 32-bit sum not 0.
bool CalibrationChecks(const CalibrationWords& words);

} // namespace k740
