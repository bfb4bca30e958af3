// The instrument's 64-word calibration memory and the tables derived from it.
#pragma once
#include <array>
#include <cstdint>

namespace k740 {

using CalibrationWords = std::array<uint16_t, 64>;

// Valid when the 16-bit sum of all words is 0 and the 32-bit sum is not.
bool CalibrationChecksumOk(const CalibrationWords& words);

// Fills the calibration tables of InstrumentState from checked words, interpolating between the
// values measured at gain DAC 176 and 255, and sets CalibrationValid.
void ApplyCalibration(const CalibrationWords& words);

// Reads the memory; false (and nothing changed) when the check fails.
bool ReadCalibration();

} // namespace k740
