// The fixed set-up of the instrument test: the front panel is put into a known state through its
// own controls (the same actions as clicks), with the compensation generator on, so the user can
// check the instrument against the instructions of the test dialog.
#pragma once

namespace k740 {

// The front panel as the test set-up drives it. Each call names a control by id; a control that
// does not exist is skipped by the implementation.
class TestSetUpPanel {
public:
    virtual ~TestSetUpPanel() = default;
    // Moves the time-base bar and applies the change.
    virtual void MoveTimeBar(int position) = 0;
    // The step of the B-sweep switch.
    virtual void SetSweepStep(int step) = 0;
    // The range index of a channel, without applying it.
    virtual void SetRangeIndex(int channel, int range) = 0;
    // The next mode of the trigger mode switch.
    virtual void SetNextTriggerMode(int mode) = 0;
    // A switch's SetState, which runs the action of a click.
    virtual void SetState(int id, int state) = 0;
    // A switch's click.
    virtual void Toggle(int id) = 0;
    // A three-position switch reaches the position through its click action.
    virtual void SetPosition(int id, int position) = 0;
    // An edit gets the value and applies it.
    virtual void ApplyEdit(int id, double value) = 0;
    // A drop-down list selects the item.
    virtual void SelectItem(int id, int item) = 0;
    virtual bool CompensationGeneratorOn() = 0;
    virtual void Command(int id) = 0;
    virtual void RepaintFrame() = 0;
};

void ApplyTestSetUp(TestSetUpPanel& panel);

// The instructions are texts 1041..1047, shown one after the other.
inline constexpr int kTestTextFirst = 1041;
inline constexpr int kTestTextLast = 1047;

} // namespace k740
