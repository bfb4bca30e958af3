#!/usr/bin/env python3
"""Checks a measurement log against the logger's report and the signal: a header, one line per
record the program took while logging, ISO 8601 times in milliseconds that increase, and every
line's peak-to-peak value and frequency right; the window's last texts too.

Usage: check_measurement_log.py LOG REPORT FREQUENCY_HZ PEAK_TO_PEAK_V"""
import datetime
import sys

log_path, report_path = sys.argv[1], sys.argv[2]
frequency, peak_to_peak = float(sys.argv[3]), float(sys.argv[4])
# Two converter levels at 100 mV/div: quantisation of both extremes.
VOLT_TOLERANCE = 2 * 0.003125
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


report = open(report_path).read().splitlines()
# The last count is the one printed after Stop log.
records = [int(line.split()[1]) for line in report if line.startswith("records ")][-1:]
check(len(records) == 1, "the logger reported the records taken")
check("log closed" in report, "Stop log closed the log")
cells = [line for line in report if line.startswith("cells")]
check(len(cells) > 0, "the window showed values")
if cells:
    last = cells[-1].split(" | ")[1:]
    print("window:", last)
    vpp_text, frequency_text = last
    check(vpp_text.endswith(" mV") and
          abs(float(vpp_text.split()[0]) / 1000 - peak_to_peak) <= VOLT_TOLERANCE,
          "the window shows the peak-to-peak value " + vpp_text)
    check(frequency_text.endswith(" kHz") and
          abs(float(frequency_text.split()[0]) * 1000 - frequency) <= frequency * 0.005,
          "the window shows the frequency " + frequency_text)

lines = open(log_path).read().splitlines()
check(lines[0] == "time,A Peak-to-peak (V),A Frequency (Hz)", "header " + lines[0])
rows = lines[1:]
if records:
    check(len(rows) == records[0], "%d lines for %d records" % (len(rows), records[0]))
times = [datetime.datetime.strptime(r.split(",")[0], "%Y-%m-%dT%H:%M:%S.%fZ") for r in rows]
check(all(r.split(",")[0][-5] == "." and len(r.split(",")[0]) == 24 for r in rows),
      "times in milliseconds")
check(all(b > a for a, b in zip(times, times[1:])), "times increase")
if times:
    print("logged %.1f s, %d lines" % ((times[-1] - times[0]).total_seconds(), len(rows)))
bad = [r for r in rows
       if abs(float(r.split(",")[1]) - peak_to_peak) > VOLT_TOLERANCE
       or abs(float(r.split(",")[2]) - frequency) > frequency * 0.005]
check(not bad, "every line's values right (%d wrong%s)" % (len(bad), ", first " + bad[0] if bad else ""))
sys.exit(1 if failures else 0)
