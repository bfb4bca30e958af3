// The instrument test's set-up: the controls it drives, in order, and the compensation generator
// switched on only when it is off.
#include "devices/instrument_test.h"

#include <gtest/gtest.h>

#include <string>

#include "ids/command_ids.h"
#include "ids/control_ids.h"
#include "panels/switch_model.h"

namespace k740 {
namespace {

// The probe ratio switches are real three-position switches: the set-up must leave them at 1:10
// from whatever position they stood at.
class RecordingPanel : public TestSetUpPanel {
public:
    // Stands for the compensation generator: Command flips it, so a set-up that sent the command
    // while it is on would switch it off.
    bool generator = false;
    std::string calls;
    // Mirror the two probe ratio controls; SetState and SetPosition on their ids move these too,
    // so a test can read where the set-up left them.
    ThreePositionSwitch probe[2];
    void MoveTimeBar(int position) override { Add("bar", position); }
    void SetSweepStep(int step) override { Add("step", step); }
    void SetRangeIndex(int channel, int range) override {
        Add("range" + std::to_string(channel), range);
    }
    void SetNextTriggerMode(int mode) override { Add("next", mode); }
    void SetState(int id, int state) override {
        Add(std::to_string(id), state);
        // Probe gives null for every other id, so only the probe ratio controls are mirrored.
        if (ThreePositionSwitch* p = Probe(id)) {
            p->SetState(state);
        }
    }
    void Toggle(int id) override { Add("toggle", id); }
    void SetPosition(int id, int position) override {
        Add(std::to_string(id) + "@", position);
        if (ThreePositionSwitch* p = Probe(id)) {
            p->SetPosition(position);
        }
    }
    void ApplyEdit(int id, double value) override {
        // Scaled by ten and truncated so a value logs as an integer, e.g. 8.0 as "80" and 100.0 as
        // "1000".
        Add(std::to_string(id) + "=", static_cast<int>(value * 10));
    }
    void SelectItem(int id, int item) override { Add(std::to_string(id) + "#", item); }
    bool CompensationGeneratorOn() override { return generator; }
    // Every command counts as a toggle of the generator; the set-up is expected to send only that
    // one.
    void Command(int id) override {
        Add("command", id);
        generator = !generator;
    }
    // Adds no semicolon: the repaint ends the expected log.
    void RepaintFrame() override { calls += "repaint"; }

private:
    ThreePositionSwitch* Probe(int id) {
        for (int channel = 0; channel < 2; ++channel) {
            if (id == kControlProbeRatio[channel]) {
                return &probe[channel];
            }
        }
        return nullptr;
    }
    void Add(const std::string& what, int value) {
        calls += what + " " + std::to_string(value) + ";";
    }
};

// The entries RecordingPanel writes for a control set to a state, toggled, edited or selected.
std::string Set(int id, int state) {
    return std::to_string(id) + " " + std::to_string(state) + ";";
}
std::string Toggled(int id) {
    return "toggle " + std::to_string(id) + ";";
}

TEST(InstrumentTest, SetUpDrivesThePanelInOrder) {
    RecordingPanel panel;
    ApplyTestSetUp(panel);
    // Order checked: time bar, sweep step, each channel's range followed by a toggle of its plus
    // control, channels, trigger mode, filter, counter, then the groups appended below, the
    // generator command and the repaint last.
    std::string expected =
        "bar 8;step 1;" + Set(kControlBSweep, 1) + "range0 1;" + Toggled(kControlRangePlus[0]) +
        "range1 1;" + Toggled(kControlRangePlus[1]) + Set(kControlChannel[0], 1) +
        Set(kControlChannel[1], 0) + "next 0;" + Toggled(kControlTriggerMode) +
        Set(kControlFilter, 1) + std::to_string(kControlFilterConstant) + "= 80;" +
        std::to_string(kControlFilterTimeUnit) + "# 1;" + std::to_string(kControlCounterConstant) +
        "= 1000;" + Set(kControlCounter, 1);
    expected += Set(kControlShielding[0], 0) + Set(kControlShielding[1], 0);
    for (const int id : kControlProbeRatio) {
        // Probe ratios are moved to position 1 by SetPosition rather than set by state.
        expected += std::to_string(id) + "@ 1;";
    }
    expected += Set(kControlCoupling[0], 1) + Set(kControlCoupling[1], 1);
    for (const int* sources : {kControlFirstSource, kControlSecondSource}) {
        // In each source group only the third of three is selected; in each slope group all three
        // are set to 1.
        expected += Set(sources[0], 0) + Set(sources[1], 0) + Set(sources[2], 1);
    }
    for (const int* slopes : {kControlFirstSlope, kControlSecondSlope}) {
        expected += Set(slopes[0], 1) + Set(slopes[1], 1) + Set(slopes[2], 1);
    }
    // The generator starts off in the panel, so the command is expected exactly once.
    expected += "command " + std::to_string(kCommandCompensationGenerator) + ";repaint";
    EXPECT_EQ(panel.calls, expected);
}

TEST(InstrumentTest, TwiceLeavesTheGeneratorOn) {
    RecordingPanel panel;
    ApplyTestSetUp(panel);
    // The second run reads the generator as on and must skip the command, or Command would flip it
    // back off.
    ApplyTestSetUp(panel);
    EXPECT_TRUE(panel.generator);
}

TEST(InstrumentTest, ProbesEndAtOneToTenFromEveryPosition) {
    // Each start position 0 to 2, with a second run to check the set-up also works from the
    // position the first one left.
    for (int start = 0; start < 3; ++start) {
        RecordingPanel panel;
        for (ThreePositionSwitch& probe : panel.probe) {
            probe.SetPosition(start);
        }
        for (int run = 1; run <= 2; ++run) {
            ApplyTestSetUp(panel);
            for (const ThreePositionSwitch& probe : panel.probe) {
                EXPECT_EQ(probe.Position(), 1) << "from " << start << ", run " << run;
            }
        }
    }
}

} // namespace
} // namespace k740
