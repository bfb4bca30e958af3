// The roll speed: how many samples make one pixel column of the roll chart, from the time-base
// bar position and the roll speed scroll bar.
#pragma once

namespace k740 {

constexpr int kRollSpeedLimit = 15;
constexpr int kRollTimeBaseLimit = 21;

// t is the time-base bar position (0..21), s the speed position (limited to 15). When t < s the
// caller first moves the time-base bar to s; here t is taken as at least s.
int RollSamplesPerPixel(int timeBase, int speed);

} // namespace k740
