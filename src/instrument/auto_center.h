// Automatic centring: for each channel, the coarse offset that centres the signal and the most
// sensitive range at which it still fits, found by halving a search interval over short forced
// records. A sequence spans several Data calls, eight iterations per call at most.
#pragma once
#include <cstdint>

namespace k740 {

constexpr int16_t kCenterBudget = 64;
constexpr int16_t kCenterIterationsPerCall = 8;
// A centring record that has not completed after this long (longer than a record at the slowest
// time base) ends the whole sequence: without records there is nothing to centre, and waiting
// again at every later Data call would freeze the caller each time.
constexpr uint32_t kCenterRecordTimeout = 200; // centiseconds

struct CenterState {
    int16_t CenterRange[2] = {8, 8};
    bool CenterDone[2] = {};
    uint8_t CenterLow[2] = {0, 0};
    uint8_t CenterHigh[2] = {0xFF, 0xFF};
    int16_t CenterBudget = kCenterBudget;
    int16_t CenterIterations = 0;
};
extern CenterState Centering;

void ResetAutoCenterState();

// Runs the centring iterations of one Data call. Called by Data under the lock in hardware
// mode 0 when a new record starts.
void RunAutoCenter();

} // namespace k740
