// The steady clock as the service's time source.
#include "virtual-instrument/clock.h"

#include <chrono>

namespace k740 {

NanoClock SteadyNanoClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

} // namespace k740
