// The clock the instrument layer waits on (injectable so tests can run in virtual time), and
// wall-clock times for files.
#include "clock.h"

#include <chrono>
#include <cstdio>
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

int64_t UnixMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string IsoTimeMs(int64_t unixMs) {
    const int64_t seconds = unixMs >= 0 ? unixMs / 1000 : (unixMs - 999) / 1000;
    const int64_t ms = unixMs - seconds * 1000;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[96]; // room for any int the fields could hold
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(ms));
    return text;
}

} // namespace k740
