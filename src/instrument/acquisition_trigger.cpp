// Software trigger condition.
#include "instrument/acquisition_trigger.h"

#include "instrument/instrument_state.h"

namespace k740 {

SoftwareTriggerSettings CurrentSoftwareTrigger() {
    SoftwareTriggerSettings settings;
    for (int ch = 0; ch < 2; ++ch) {
        settings.Level[ch] = InstrumentState.TriggerLevel[ch];
        settings.Slope[ch] = InstrumentState.TriggerSlope[ch];
        settings.SourceOn[ch] = InstrumentState.TriggerSourceOn[ch];
    }
    return settings;
}

namespace {

// Channel ch crossed its level in the direction of its slope.
bool Crossed(const SoftwareTriggerSettings& s, const TriggerSides& sides, const uint8_t sample[2],
             int ch) {
    const bool rising = s.Slope[ch] != 0;
    if (rising) {
        return sides.Below[ch] && sample[ch] > s.Level[ch];
    }
    return sides.Above[ch] && sample[ch] < s.Level[ch];
}

// Channel ch is on the side its slope starts from (or takes no part).
bool Qualifies(const SoftwareTriggerSettings& s, const TriggerSides& sides, int ch) {
    if (!s.SourceOn[ch]) {
        return true;
    }
    return s.Slope[ch] != 0 ? sides.Below[ch] : sides.Above[ch];
}

} // namespace

bool SoftwareTriggerHolds(const SoftwareTriggerSettings& settings, const TriggerSides& sides,
                          const uint8_t sample[2]) {
    for (int ch = 0; ch < 2; ++ch) {
        const int other = 1 - ch;
        if (settings.SourceOn[ch] && Crossed(settings, sides, sample, ch) &&
            Qualifies(settings, sides, other)) {
            return true;
        }
    }
    return false;
}

} // namespace k740
