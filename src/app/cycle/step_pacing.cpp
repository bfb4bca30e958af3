// The rests between acquisition steps.
#include "app/cycle/step_pacing.h"

#include <algorithm>

namespace k740 {

int StepPacing::RestAfter(bool fresh, Clock::time_point now) {
    if (fresh) {
        stream_ = StreamGoesOn(now) || emptySteps_ == 1;
        emptySteps_ = 0;
        lastFresh_ = now;
        restMs_ = 0;
        return 0;
    }
    ++emptySteps_;
    if (StreamGoesOn(now)) {
        return 0;
    }
    stream_ = false;
    restMs_ = restMs_ == 0 ? kFirstRestMs : std::min(restMs_ * 2, kLongestRestMs);
    return restMs_;
}

bool StepPacing::StreamGoesOn(Clock::time_point now) const {
    // The first look after a record is made without rest however late it comes: on a busy
    // machine the program may not run for longer than the window, and a stream's next record is
    // then waiting for that very look.
    return stream_ && (now - lastFresh_ < kStreamWindow || emptySteps_ <= 1);
}

} // namespace k740
