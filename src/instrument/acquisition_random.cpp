// One generator for the whole acquisition layer; it runs on the acquisition thread only.
#include "instrument/acquisition_random.h"

#include <random>

namespace k740 {

namespace {

std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

} // namespace

uint32_t AcquisitionRandom(int32_t m) {
    if (m <= 0) {
        return 0;
    }
    return std::uniform_int_distribution<uint32_t>(0, static_cast<uint32_t>(m) - 1)(Generator());
}

void SeedAcquisitionRandom(uint32_t seed) {
    Generator().seed(seed);
}

} // namespace k740
