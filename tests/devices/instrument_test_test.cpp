// The instrument test's set-up: the controls it drives, in order, and the compensation generator
// switched on only when it is off.
#include "devices/instrument_test.h"

#include <gtest/gtest.h>

#include <string>

#include "ids/command_ids.h"

namespace k740 {
namespace {

class RecordingPanel : public TestSetUpPanel {
public:
    bool generator = false;
    std::string calls;
    void MoveTimeBar(int position) override { Add("bar", position); }
    void SetSweepStep(int step) override { Add("step", step); }
    void SetRangeIndex(int channel, int range) override {
        Add("range" + std::to_string(channel), range);
    }
    void SetNextTriggerMode(int mode) override { Add("next", mode); }
    void SetState(int id, int state) override { Add(std::to_string(id), state); }
    void Toggle(int id) override { Add("toggle", id); }
    void ApplyEdit(int id, double value) override {
        Add(std::to_string(id) + "=", static_cast<int>(value * 10));
    }
    void SelectItem(int id, int item) override { Add(std::to_string(id) + "#", item); }
    bool CompensationGeneratorOn() override { return generator; }
    void Command(int id) override {
        Add("command", id);
        generator = !generator;
    }
    void RepaintFrame() override { calls += "repaint"; }

private:
    void Add(const std::string& what, int value) {
        calls += what + " " + std::to_string(value) + ";";
    }
};

TEST(InstrumentTest, SetUpDrivesThePanelInOrder) {
    RecordingPanel panel;
    ApplyTestSetUp(panel);
    EXPECT_EQ(panel.calls,
              "bar 8;step 1;5062 1;range0 1;toggle 5096;range1 1;toggle 5097;5005 1;5006 0;"
              "next 0;toggle 5054;5056 1;5137= 80;5165# 1;5140= 1000;5141 1;5103 0;5104 0;"
              "5011 1;5012 1;5015 1;5016 1;5050 0;5051 0;5052 1;5133 0;5134 0;5135 1;"
              "5047 1;5048 1;5049 1;5130 1;5131 1;5132 1;command " +
                  std::to_string(kCommandCompensationGenerator) + ";repaint");
}

TEST(InstrumentTest, TwiceLeavesTheGeneratorOn) {
    RecordingPanel panel;
    ApplyTestSetUp(panel);
    ApplyTestSetUp(panel);
    EXPECT_TRUE(panel.generator);
}

} // namespace
} // namespace k740
