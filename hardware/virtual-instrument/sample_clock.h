// Sample clock of the converter as the time-base register selects it.
//
// Normal and HT mode: code 1..15 gives a sample period of 20, 40, 100, 200, 400 ns, 1, 2, 4, 10,
// 20, 40, 100, 200, 400 us, 1 ms (code 0 stops the clock). Roll mode: code 0..7 gives 50000, 25000,
// 10000, 5000, 2500, 1000, 500, 50 samples per second.
#pragma once
#include <cstdint>

namespace k740 {

// Sample period in seconds of a normal/HT mode code; 0 for a stopped clock or a code above 15.
double SamplePeriod(int code);
// Sample period in seconds of a roll mode code (code taken modulo 8).
double RollSamplePeriod(int code);

} // namespace k740
