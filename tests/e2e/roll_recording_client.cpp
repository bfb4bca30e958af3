// A scope-like recorder for end-to-end tests: the instrument layer on the virtual port service in
// roll mode at its fastest rate, the acquisition cycle handing every roll block to roll mode with
// the recording box ticked, as the main window does.
//   roll_recording_client DIRECTORY NAME ADDRESS
// Prints "recorded N" (samples per channel in the files) about ten times a second until killed
// or until standard input closes.
#include "app/cycle/acquisition_cycle.h"
#include "app/cycle/cycle_flags.h"
#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_operations.h"
#include "instrument/instrument_state.h"
#include "panels/roll_mode.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace k740 {
namespace {

constexpr int kFastestRoll = 0;

class RecorderHost : public RollModeHost, public CyclePanels {
public:
    RecorderHost(std::string name) : name_(std::move(name)) {}
    void Attach(RollMode& roll) { roll_ = &roll; }
    uint64_t Recorded() const { return recorded_; }

    bool RecordingTicked() const override { return true; }
    std::string RecordingName() const override { return name_; }
    int Range(int channel) const override { return InstrumentState.Range[channel]; }
    int TimeBasePosition() const override { return kFastestRoll; }
    void MoveTimeBase(int) override {}
    void ShowRollRate(int) override {}
    void RedrawLevelMarks() override {}
    bool HtOn() const override { return false; }
    bool HasHtSwitch() const override { return true; }
    void SwitchHtOff() override {}
    void SetHardwareMode(int mode) override { k740::SetHardwareMode(mode); }
    void SetTimeBaseRollRange(bool) override {}
    void ShowRollControls(bool) override {}
    void SetRollModeActive(bool active) override { RollModeActive = active; }
    void SetModeCaption(const char*) override {}
    void EnableViewRecording(bool) override {}
    void ReapplyTimeBase() override { SetTimeBase(kFastestRoll); }
    void Repaint() override {}

    void RollAppend(const uint8_t* a, const uint8_t* b, int count, bool lost) override {
        roll_->Sink(a, b, count, lost);
        if (!lost && count <= kRollLargestBlock) {
            recorded_ += static_cast<uint64_t>(count);
        }
    }

private:
    std::string name_;
    RollMode* roll_ = nullptr;
    uint64_t recorded_ = 0;
};

bool InputClosed() {
    pollfd in{0, POLLIN, 0};
    char byte;
    return poll(&in, 1, 0) > 0 && read(0, &byte, 1) <= 0;
}

} // namespace
} // namespace k740

int main(int argc, char** argv) {
    using namespace k740;
    if (argc < 4) {
        return 2;
    }
    const std::string directory = std::string(argv[1]) + "/";
    InstrumentLayerLifetime layer;
    // Forced: a recorder killed before this one leaves the device marked as in use.
    const int init = InitHardware(std::atoi(argv[3]), 1);
    std::printf("init %d\n", init);
    std::fflush(stdout);
    if (init != 1000) {
        return 1;
    }
    RecorderHost host(argv[2]);
    DisplayHost displayHost;
    const DisplayColours colours{};
    TDisplay display(displayHost, colours, DisplayPositions{});
    TRollView view(display.Picture());
    RollMode roll(host, view, directory);
    host.Attach(roll);
    AcquisitionCycle cycle(display, host, &InstrumentData, nullptr);
    roll.Enter();
    cycle.SetAcquisitionEnabled(true);
    auto lastReport = std::chrono::steady_clock::now();
    while (!InputClosed()) {
        cycle.Step();
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReport >= std::chrono::milliseconds(100)) {
            std::printf("recorded %llu\n", static_cast<unsigned long long>(host.Recorded()));
            std::fflush(stdout);
            lastReport = now;
        }
    }
    roll.Leave();
    return 0;
}
