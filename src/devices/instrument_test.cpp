// The test set-up, step by step.
#include "devices/instrument_test.h"

#include <initializer_list>

#include "ids/command_ids.h"
#include "ids/control_ids.h"

namespace k740 {

// Puts the front panel into a fixed test state using the same actions as clicks: time base, both
// channels' ranges, channel A on and B off, trigger, filter, counter, shielding, probe, coupling
// and trigger sources. The steps run in order, one panel call each, and the frame is repainted
// once at the end.
void ApplyTestSetUp(TestSetUpPanel& panel) {
    panel.MoveTimeBar(8);
    panel.SetSweepStep(1);
    panel.SetState(kControlBSweep, 1);
    // SetRangeIndex only stores the range without applying it, and the range-plus click after it
    // runs the switch's action.
    panel.SetRangeIndex(0, 1);
    panel.Toggle(kControlRangePlus[0]);
    panel.SetRangeIndex(1, 1);
    panel.Toggle(kControlRangePlus[1]);
    panel.SetState(kControlChannel[0], 1);
    panel.SetState(kControlChannel[1], 0);
    // Sets the mode the trigger switch moves to, so that the click that follows lands on mode 0.
    panel.SetNextTriggerMode(0);
    panel.Toggle(kControlTriggerMode);
    panel.SetState(kControlFilter, 1);
    panel.ApplyEdit(kControlFilterConstant, 8.0);
    panel.SelectItem(kControlFilterTimeUnit, 1);
    panel.ApplyEdit(kControlCounterConstant, 100);
    panel.SetState(kControlCounter, 1);
    for (int channel = 0; channel < 2; ++channel) {
        panel.SetState(kControlShielding[channel], 0);
    }
    for (int channel = 0; channel < 2; ++channel) {
        panel.SetPosition(kControlProbeRatio[channel], 1); // 1:10
    }
    for (int channel = 0; channel < 2; ++channel) {
        panel.SetState(kControlCoupling[channel], 1);
    }
    // Triggered by E alone, in both conditions, on every slope switch at 1.
    const int sourceStates[3] = {0, 0, 1};
    for (int source = 0; source < 3; ++source) {
        panel.SetState(kControlFirstSource[source], sourceStates[source]);
    }
    for (int source = 0; source < 3; ++source) {
        panel.SetState(kControlSecondSource[source], sourceStates[source]);
    }
    for (const int* slopes : {kControlFirstSlope, kControlSecondSlope}) {
        for (int source = 0; source < 3; ++source) {
            panel.SetState(slopes[source], 1);
        }
    }
    // The command is sent only while the generator is off, so it always ends on.
    if (!panel.CompensationGeneratorOn()) {
        panel.Command(kCommandCompensationGenerator);
    }
    panel.RepaintFrame();
}

} // namespace k740
