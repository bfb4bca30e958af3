// Paces the viewer's disk reading against a recording that is still growing, so that the
// recorder writing it keeps priority.
#pragma once
#include <cstdint>
#include <functional>

namespace k740 {

class RollPacer {
public:
    using Clock = std::function<int64_t()>;          // monotonic milliseconds
    using Sleeper = std::function<void(int64_t ms)>; // sleeps that long
    using SizeProbe = std::function<int64_t()>;      // current size of the file read

    RollPacer();

    // Tests run in virtual time.
    void SetTime(Clock clock, Sleeper sleeper);

    // Milliseconds slept per pacing step for a growth of r bytes per 100 ms (limited to 5500).
    static int64_t PacingForGrowth(int64_t r);

    // Takes the size, waits 100 ms, takes it again: the growth sets the pacing value.
    void MeasureGrowth(const SizeProbe& size);

    // Called every 1000 bytes or samples read: when more than 100 ms passed since the last step,
    // sleeps for the pacing value, then re-measures the growth at most every 200 ms.
    void Step(const SizeProbe& size);

    // The growth since the last measurement, without waiting (at most every 200 ms).
    void Remeasure(const SizeProbe& size);

    int64_t PacingMs() const { return pacingMs_; }
    void SetGrowth(int64_t bytesPer100ms);

private:
    Clock clock_;
    Sleeper sleeper_;
    int64_t pacingMs_ = 0;
    int64_t lastStep_ = 0;
    int64_t lastMeasure_ = 0;
    int64_t lastSize_ = 0;
    bool sized_ = false; // lastSize_ holds a measured size
};

} // namespace k740
