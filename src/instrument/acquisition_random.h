// The uniform random source of the acquisition layer (forced ETS phases, simulated noise and
// start positions). Seedable so that a test can repeat a run.
#pragma once
#include <cstdint>

namespace k740 {

// A uniform integer 0..m-1; 0 when m is 0 or negative.
uint32_t AcquisitionRandom(int32_t m);

void SeedAcquisitionRandom(uint32_t seed);

} // namespace k740
