// The software trigger of roll mode and of the simulated instrument: a slope crossing of the
// trigger level on channel A or B, qualified by the side the other enabled channel is on.
#pragma once
#include <cstdint>

namespace k740 {

// Which side of its trigger level each channel was last seen on (A then B).
struct TriggerSides {
    bool Below[2] = {};
    bool Above[2] = {};
};

// The main trigger settings as the operations left them in InstrumentState.
struct SoftwareTriggerSettings {
    uint8_t Level[2] = {};
    uint8_t Slope[2] = {};    // nonzero = rising
    uint8_t SourceOn[2] = {}; // nonzero = channel takes part
};

// The settings now in InstrumentState.
SoftwareTriggerSettings CurrentSoftwareTrigger();

// True when the samples (A, B) complete a trigger given the sides seen before them.
bool SoftwareTriggerHolds(const SoftwareTriggerSettings& settings, const TriggerSides& sides,
                          const uint8_t sample[2]);

} // namespace k740
