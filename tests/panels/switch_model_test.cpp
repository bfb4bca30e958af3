// The switch family's shared behaviour: state setting through the click action, the
// three-position cycle, plain action switches with keys, the spin step and the settings messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/settings_broadcast.h"
#include "panels/switch_model.h"

namespace k740 {
namespace {

// A switch that refuses to turn on, as the channel switches of C and D do without a function.
class RefusingSwitch : public SwitchModel {
public:
    // Sets the state to 1 and then flips it, so every toggle ends off.
    void Toggle() override {
        SetStateValue(1);
        Flip();
    }
};

// SetState runs the action even when the state does not change, as the two calls with 1 show, and
// each call also repaints.
TEST(SwitchModel, SetStateRunsTheClickActionAndEndsAtTheGivenState) {
    std::vector<int> calls;
    ActionSwitch s([&](int state) { calls.push_back(state); });
    int repaints = 0;
    s.SetRepaint([&] { ++repaints; });
    EXPECT_EQ(s.State(), 0);
    s.SetState(1);
    s.SetState(1);
    s.SetState(0);
    EXPECT_EQ(calls, (std::vector<int>{1, 1, 0})) << "every SetState runs the action once";
    EXPECT_EQ(repaints, 3);
    s.SetState(5);
    EXPECT_EQ(s.State(), 1) << "any non-zero state is on";
}

// SetState goes through Toggle, so this switch's refusal holds for SetState as well.
TEST(SwitchModel, ASwitchThatRefusesStaysOffWhateverStateIsSet) {
    RefusingSwitch s;
    for (int x : {0, 1, 0, 1}) {
        s.SetState(x);
        EXPECT_EQ(s.State(), 0) << x;
    }
    s.Toggle();
    EXPECT_EQ(s.State(), 0);
}

// Each toggle moves the position through 0, 1, 2, 0 and flips the state, so four toggles leave the
// state at 0. SetPosition jumps straight to any of the three positions.
TEST(SwitchModel, ThreePositionsCycleAndFlipTheState) {
    ThreePositionSwitch s;
    std::vector<int> positions;
    for (int i = 0; i < 4; ++i) {
        s.Toggle();
        positions.push_back(s.Position());
    }
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(s.State(), 0) << "four flips";
    for (int p : {2, 0, 1}) {
        s.SetPosition(p);
        EXPECT_EQ(s.Position(), p);
    }
}

// The key is a reader and a writer. LoadState runs the action with what the reader gives, while
// SaveState and the destructor pass the state to the writer, in the order the events list shows.
TEST(SwitchModel, KeysAreReadOnLoadAndWrittenOnSaveAndDestruction) {
    int stored = 1;
    std::vector<std::string> events;
    {
        ActionSwitch s([&](int state) { events.push_back("action " + std::to_string(state)); },
                       {[&] { return stored; },
                        [&](int state) {
                            events.push_back("write " + std::to_string(state));
                            stored = state;
                        }});
        s.LoadState();
        EXPECT_EQ(s.State(), 1);
        s.Toggle();
        s.SaveState();
        EXPECT_EQ(stored, 0);
        s.Toggle();
    }
    EXPECT_EQ(stored, 1) << "written when destroyed";
    EXPECT_EQ(events,
              (std::vector<std::string>{"action 1", "action 0", "write 0", "action 1", "write 1"}));
    ActionSwitch keyless;
    keyless.SetState(1);
    keyless.LoadState();
    EXPECT_EQ(keyless.State(), 0) << "a switch without a key is switched off by a load";
}

// The number read from the text gets the step added and is then clamped to min and max. Text that
// is no number reads as 0, "7x" reads as 7, and only the first five digits count, so "123456"
// reads as 12345 and gives 12346.
TEST(SwitchModel, SpinStepClampsAndCountsTextThatIsNoNumberAsZero) {
    struct {
        const char* text;
        int step, min, max, result;
    } cases[] = {
        {"999", 1, 0, 999, 999}, {"998", 1, 0, 999, 999},   {"abc", 1, 0, 999, 1},
        {"", -1, 0, 999, 0},     {"12", -512, 0, 30000, 0}, {"123456", 1, 0, 99999, 12346},
        {"7x", 10, 0, 999, 17},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpDownStep(c.text, c.step, c.min, c.max), c.result) << c.text << " " << c.step;
    }
}

// Writes "load" or "save" plus its name into a log held by reference, so the log must outlive the
// recorder.
class Recorder : public SettingsReceiver {
public:
    Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void LoadSettings() override { log_.push_back("load " + name_); }
    void SaveSettings() override { log_.push_back("save " + name_); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Receivers are called in the order they were added. b, destroyed at the end of the inner block,
// drops out of the list, and adding a to another broadcast takes it out of this one.
TEST(SettingsBroadcast, ReachesEveryReceiverInOrderAndForgetsDestroyedOnes) {
    std::vector<std::string> log;
    SettingsBroadcast broadcast;
    Recorder a("a", log);
    Recorder c("c", log);
    {
        Recorder b("b", log);
        broadcast.Add(a);
        broadcast.Add(b);
        broadcast.Add(c);
        broadcast.Load();
        EXPECT_EQ(broadcast.Size(), 3u);
    }
    EXPECT_EQ(broadcast.Size(), 2u);
    broadcast.Save();
    EXPECT_EQ(log, (std::vector<std::string>{"load a", "load b", "load c", "save a", "save c"}));
    SettingsBroadcast other;
    other.Add(a);
    EXPECT_EQ(broadcast.Size(), 1u) << "a receiver belongs to one list";
}

} // namespace
} // namespace k740
