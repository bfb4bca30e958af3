// How long the message loop rests between two acquisition steps. While steps bring something new
// it does not rest. While they find nothing it rests 1 ms, doubling to 4 ms, so that a waiting
// program polls a few hundred times per second instead of spinning. Except for a stream: when a
// record came at the first look after a rest, the rest, not the instrument, set the pace (a fast
// time base on a busy signal, where records take far less than a millisecond). Then the steps
// repeat without rest for as long as the records keep coming within a few milliseconds, and the
// first step after a record never rests.
#pragma once
#include <chrono>

namespace k740 {

class StepPacing {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kFirstRestMs = 1;
    static constexpr int kLongestRestMs = 4;
    // How long a stream is polled without rest for its next record.
    static constexpr Clock::duration kStreamWindow = std::chrono::milliseconds(3);

    // The rest in milliseconds before the next step, after a step at `now` that brought something
    // new (fresh) or not.
    int RestAfter(bool fresh, Clock::time_point now);
    // A setting changed: the next step runs at once and the rests start short again.
    void Wake() { restMs_ = 0; }

private:
    bool StreamGoesOn(Clock::time_point now) const;

    int restMs_ = 0;
    // Steps that found nothing since the last fresh one; the step that starts the next record
    // is one of them.
    int emptySteps_ = 0;
    bool stream_ = false;
    Clock::time_point lastFresh_{};
};

} // namespace k740
