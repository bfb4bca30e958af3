// Pacing of the viewer's reads against a growing recording.
#include "viewer/roll_pacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace k740 {

namespace {

// Capping the growth keeps the denominator in PacingForGrowth at 2000 or more.
constexpr int64_t kGrowthLimit = 5500;

int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SleepMilliseconds(int64_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

// Both timestamps start at construction, so the first Step waits until 100 ms have passed.
RollPacer::RollPacer() : clock_(SteadyMilliseconds), sleeper_(SleepMilliseconds) {
    lastStep_ = lastMeasure_ = clock_();
}

void RollPacer::SetTime(Clock clock, Sleeper sleeper) {
    clock_ = std::move(clock);
    sleeper_ = std::move(sleeper);
    lastStep_ = lastMeasure_ = clock_();
}

int64_t RollPacer::PacingForGrowth(int64_t r) {
    r = std::clamp<int64_t>(r, 0, kGrowthLimit);
    // For example, 1500 bytes gives 150000 / 6000 = 25 ms, the cap of 5500 gives 275 ms, and 0 or
    // less gives 0.
    return r * 100 / (7500 - r);
}

void RollPacer::SetGrowth(int64_t bytesPer100ms) {
    pacingMs_ = PacingForGrowth(bytesPer100ms);
}

void RollPacer::MeasureGrowth(const SizeProbe& size) {
    const int64_t before = size();
    sleeper_(100);
    lastSize_ = size();
    sized_ = true;
    // `lastStep_` is reset too, so a Step right after the 100 ms wait does not sleep again.
    lastMeasure_ = lastStep_ = clock_();
    SetGrowth(lastSize_ - before);
}

void RollPacer::Step(const SizeProbe& size) {
    int64_t now = clock_();
    // Steps that come within 100 ms of the last one return at once.
    if (now - lastStep_ <= 100) {
        return;
    }
    if (pacingMs_ > 0) {
        sleeper_(pacingMs_);
        // The clock is read again so that the next 100 ms are counted from after the sleep.
        now = clock_();
    }
    lastStep_ = now;
    Remeasure(size);
}

void RollPacer::Remeasure(const SizeProbe& size) {
    const int64_t now = clock_();
    const int64_t elapsed = now - lastMeasure_;
    if (elapsed >= 200) {
        const int64_t current = size();
        // Without an earlier size there is nothing to compare: the file's whole length is
        // not growth.
        if (sized_) {
            // The change is scaled to bytes per 100 ms: 3000 bytes over 250 ms gives 1200.
            SetGrowth((current - lastSize_) * 100 / elapsed);
        }
        lastSize_ = current;
        sized_ = true;
        lastMeasure_ = now;
    }
}

} // namespace k740
