// The measurements window's choice, value texts and update pacing.
#include "analysis/measurement_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "display/format.h"

namespace k740 {

namespace {

constexpr const char* kNothingChosen = "none";

// Only blanks are stripped, so "  Vpp " gives "Vpp"; a text of blanks alone gives an empty string.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The read-out formatters leave their destination unchanged for a value they cannot show.
std::string Formatted(Measure measure, double value) {
    // The text starts empty, so if it is still empty after the switch, the formatter could not
    // show the value.
    std::string text;
    switch (InfoOf(measure).unit) {
    case MeasureUnit::Volt:
        // The formatter gets the size in millivolts and the sign apart, so -0.25 V is passed as
        // 250 with the sign flag false.
        FormatVoltage(std::fabs(value) * 1000.0, text, value >= 0);
        break;
    case MeasureUnit::Second:
        // In microseconds, so that the formatter's scaling reaches from ps to s.
        FormatTime(value * 1e6, 3, text);
        break;
    case MeasureUnit::Hertz:
        // In kilohertz: mHz to GHz.
        FormatFrequency(value / 1000.0, 3, text);
        break;
    case MeasureUnit::Percent: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f %%", value);
        text = buffer;
        break;
    }
    }
    if (text.empty()) {
        char buffer[32];
        // Fallback with four significant digits and the unit symbol: 12345.6 V becomes "1.235e+04
        // V".
        std::snprintf(buffer, sizeof buffer, "%.4g %s", value, UnitSymbol(InfoOf(measure).unit));
        text = buffer;
    }
    return Trimmed(text);
}

} // namespace

MeasureChoice DefaultChoice() {
    return {Measure::PeakToPeak, Measure::Mean,      Measure::RmsAc,
            Measure::Frequency,  Measure::DutyCycle, Measure::RiseTime};
}

MeasureChoice ParseChoice(const std::string& text) {
    // A blank text selects the default, while "none" matches no key and leaves the choice empty.
    if (Trimmed(text).empty()) {
        return DefaultChoice();
    }
    MeasureChoice choice;
    size_t start = 0;
    // Using <= lets the piece after the last comma be read: find gives npos, which is clamped to
    // the size, and start then moves past the end.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string key = Trimmed(text.substr(start, comma - start));
        if (const std::optional<Measure> m = MeasureByKey(key.c_str())) {
            // Without this check, Toggled would remove a key given twice, so "Vpp,Vpp" would end
            // up choosing nothing.
            if (!Contains(choice, *m)) {
                choice = Toggled(choice, *m);
            }
        }
        start = comma + 1;
    }
    return choice;
}

std::string ChoiceText(const MeasureChoice& choice) {
    // An empty choice is stored as "none" so that ParseChoice reads it back as empty instead of as
    // the default.
    if (choice.empty()) {
        return kNothingChosen;
    }
    std::string text;
    for (Measure m : choice) {
        if (!text.empty()) {
            text += ',';
        }
        text += InfoOf(m).key;
    }
    return text;
}

bool Contains(const MeasureChoice& choice, Measure measure) {
    return std::find(choice.begin(), choice.end(), measure) != choice.end();
}

MeasureChoice Toggled(const MeasureChoice& choice, Measure measure) {
    MeasureChoice result = choice;
    const auto at = std::find(result.begin(), result.end(), measure);
    if (at != result.end()) {
        result.erase(at);
        return result;
    }
    // upper_bound assumes the choice is already in measure order and inserts the new measure in
    // its place, keeping that order.
    result.insert(std::upper_bound(result.begin(), result.end(), measure), measure);
    return result;
}

const char* UnitSymbol(MeasureUnit unit) {
    switch (unit) {
    case MeasureUnit::Volt:
        return "V";
    case MeasureUnit::Second:
        return "s";
    case MeasureUnit::Hertz:
        return "Hz";
    case MeasureUnit::Percent:
        return "%";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

std::string ValueText(Measure measure, const std::optional<double>& value, bool clipped) {
    if (!value) {
        return kNoValueText;
    }
    std::string text = Formatted(measure, *value);
    if (clipped) {
        text += " clipped";
    }
    return text;
}

int64_t UpdateLimiter::WaitBefore(int64_t nowMs) const {
    // The first update is always allowed. With an interval of 100, a last update at 1000 and now
    // 1030, the wait is 70.
    if (!last_ || nowMs - *last_ >= intervalMs_) {
        return 0;
    }
    return *last_ + intervalMs_ - nowMs;
}

} // namespace k740
