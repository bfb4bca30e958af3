// Time of day in centiseconds, the two busy waits of the register layer, and wall-clock times
// written for files.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace k740 {

// hundredths + seconds * 100 + minutes * 6000 + hours * 360000 of the local time of day.
uint32_t CentisecondsOfDay();

// Replaces the time-of-day source (tests run in virtual time); an empty function restores the
// system clock.
void SetCentisecondSource(std::function<uint32_t()> source);

// Busy wait until the time of day has advanced by at least n centiseconds (unsigned difference).
void WaitCentiseconds(uint32_t n);

// Busy wait of n * 1024 iterations of an empty loop: a few microseconds for an EPP register cycle.
void Delay(uint32_t n);

// Milliseconds since 1970 (UTC) of the system clock.
int64_t UnixMilliseconds();

// ISO 8601 in UTC with milliseconds: "2026-12-17T09:45:12.345Z".
std::string IsoTimeMs(int64_t unixMs);

} // namespace k740
