// Bounded waiting for something another thread or process does: the condition is polled until
// it holds or the time is up, so a test waits for the event itself and never for a guessed time.
#pragma once
#include <chrono>
#include <thread>

namespace k740::test {

// True as soon as condition() is; false when it still is not after timeout.
template <typename Condition>
bool WaitUntil(Condition condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace k740::test
