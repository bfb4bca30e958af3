// Time source of the virtual instrument: the system's steady clock for the service, a clock that
// only moves when told to for tests that run in virtual time.
#pragma once
#include <cstdint>
#include <functional>

namespace k740 {

// Nanoseconds since an arbitrary origin; never goes backwards.
using NanoClock = std::function<int64_t()>;

NanoClock SteadyNanoClock();

class VirtualClock {
public:
    int64_t Now() const { return now_; }
    void Advance(int64_t nanoseconds) { now_ += nanoseconds; }
    // Centiseconds of the day as the platform clock counts them, for SetCentisecondSource.
    uint32_t CentisecondsOfDay() const {
        return static_cast<uint32_t>((now_ / 10'000'000) % 8'640'000);
    }
    // A NanoClock reading this clock; the clock must outlive it.
    NanoClock Source() const {
        return [this] { return now_; };
    }

private:
    int64_t now_ = 0;
};

} // namespace k740
