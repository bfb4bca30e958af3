// The test set-up, step by step.
#include "devices/instrument_test.h"

#include "ids/command_ids.h"

namespace k740 {

namespace {
constexpr int kBSweep = 5062;
constexpr int kRangePlusA = 5096;
constexpr int kRangePlusB = 5097;
constexpr int kChannelA = 5005;
constexpr int kChannelB = 5006;
constexpr int kTriggerMode = 5054;
constexpr int kFilter = 5056;
constexpr int kFilterConstant = 5137;
constexpr int kFilterUnit = 5165;
constexpr int kCounterConstant = 5140;
constexpr int kCounter = 5141;
constexpr int kShielding[2] = {5103, 5104};
constexpr int kProbe[2] = {5011, 5012};
constexpr int kCoupling[2] = {5015, 5016};
constexpr int kSources[6] = {5050, 5051, 5052, 5133, 5134, 5135};
constexpr int kSlopes[6] = {5047, 5048, 5049, 5130, 5131, 5132};
} // namespace

void ApplyTestSetUp(TestSetUpPanel& panel) {
    panel.MoveTimeBar(8);
    panel.SetSweepStep(1);
    panel.SetState(kBSweep, 1);
    panel.SetRangeIndex(0, 1);
    panel.Toggle(kRangePlusA);
    panel.SetRangeIndex(1, 1);
    panel.Toggle(kRangePlusB);
    panel.SetState(kChannelA, 1);
    panel.SetState(kChannelB, 0);
    panel.SetNextTriggerMode(0);
    panel.Toggle(kTriggerMode);
    panel.SetState(kFilter, 1);
    panel.ApplyEdit(kFilterConstant, 8.0);
    panel.SelectItem(kFilterUnit, 1);
    panel.ApplyEdit(kCounterConstant, 100);
    panel.SetState(kCounter, 1);
    for (int channel = 0; channel < 2; ++channel) {
        panel.SetState(kShielding[channel], 0);
    }
    for (int channel = 0; channel < 2; ++channel) {
        panel.SetState(kProbe[channel], 1);
    }
    for (int channel = 0; channel < 2; ++channel) {
        panel.SetState(kCoupling[channel], 1);
    }
    const int sourceStates[6] = {0, 0, 1, 0, 0, 1};
    for (int i = 0; i < 6; ++i) {
        panel.SetState(kSources[i], sourceStates[i]);
    }
    for (const int slope : kSlopes) {
        panel.SetState(slope, 1);
    }
    if (!panel.CompensationGeneratorOn()) {
        panel.Command(kCommandCompensationGenerator);
    }
    panel.RepaintFrame();
}

} // namespace k740
