// The clock the instrument layer waits on; injectable so tests can run in virtual time.
#include "clock.h"

#include <ctime>
#include <sys/time.h>

namespace k740 {

namespace {

std::function<uint32_t()>& Source() {
    static std::function<uint32_t()> source;
    return source;
}

uint32_t SystemCentiseconds() {
    timeval now{};
    gettimeofday(&now, nullptr);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return static_cast<uint32_t>(now.tv_usec / 10000 + local.tm_sec * 100 + local.tm_min * 6000 +
                                 local.tm_hour * 360000);
}

} // namespace

uint32_t CentisecondsOfDay() {
    return Source() ? Source()() : SystemCentiseconds();
}

void SetCentisecondSource(std::function<uint32_t()> source) {
    Source() = std::move(source);
}

void WaitCentiseconds(uint32_t n) {
    const uint32_t start = CentisecondsOfDay();
    while (CentisecondsOfDay() - start < n) {
    }
}

void Delay(uint32_t n) {
    // The empty asm keeps the compiler from removing the loop.
    for (uint32_t i = 0; i < n * 1024u; ++i)
        asm volatile("" ::: "memory");
}

} // namespace k740
