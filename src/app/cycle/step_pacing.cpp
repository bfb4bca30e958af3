// The rests between acquisition steps.
#include "app/cycle/step_pacing.h"

#include <algorithm>

namespace k740 {

int StepPacing::RestAfter(bool fresh) {
    if (fresh) {
        restMs_ = 0;
    } else {
        restMs_ = restMs_ == 0 ? kFirstRestMs : std::min(restMs_ * 2, kLongestRestMs);
    }
    return restMs_;
}

} // namespace k740
