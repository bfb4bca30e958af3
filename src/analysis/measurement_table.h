// What the measurements window shows, without the toolkit: which measurements are chosen (kept
// in the settings as a list of keys), the text of each value in the read-outs' units, and how
// often the table may change.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/measurement_engine.h"

namespace k740 {

// Where the choice lives in the settings file.
constexpr const char* kMeasurementsSection = "Measurements";
constexpr const char* kMeasurementsChoiceKey = "Shown";

// A shown value that could not be measured.
constexpr const char* kNoValueText = "---";

using MeasureChoice = std::vector<Measure>;

// The choice a new user sees.
MeasureChoice DefaultChoice();
// Keys separated by commas, in measure order; unknown keys are skipped. An empty or absent text
// gives the default choice; "none" chooses nothing.
MeasureChoice ParseChoice(const std::string& text);
std::string ChoiceText(const MeasureChoice& choice);
// The choice with `measure` added (in measure order) or removed.
MeasureChoice Toggled(const MeasureChoice& choice, Measure measure);
bool Contains(const MeasureChoice& choice, Measure measure);

// The unit symbol of a measure in headers ("V", "s", "Hz", "%").
const char* UnitSymbol(MeasureUnit unit);

// A value as the read-outs write it (mV, us, kHz, ...), "---" for no value; " clipped" is
// appended when the value comes from a clipped trace.
std::string ValueText(Measure measure, const std::optional<double>& value, bool clipped);

// At most one table update per interval; a record that arrives sooner waits for the rest of it.
class UpdateLimiter {
public:
    explicit UpdateLimiter(int64_t intervalMs = 100) : intervalMs_(intervalMs) {}
    // Milliseconds to wait before the table may change again, 0 when it may change now.
    int64_t WaitBefore(int64_t nowMs) const;
    void Updated(int64_t nowMs) { last_ = nowMs; }

private:
    int64_t intervalMs_;
    std::optional<int64_t> last_;
};

} // namespace k740
