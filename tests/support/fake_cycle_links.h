// A stand-in for everything the acquisition cycle reaches besides the display, in tests and
// benchmarks: Data answers from a script, the FFT library and the panels record what they are
// asked and answer from plain fields.
#pragma once
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "app/cycle/cycle_links.h"

namespace k740::test {

class FakeCycleLinks : public RecordSource,
                       public FftLibrary,
                       public TriggerPanelControls,
                       public SetupPanelControls,
                       public VerticalPanelControls,
                       public RemoteNotices,
                       public RollSink {
public:
    // Every role played by this stand-in.
    CycleLinks Links() { return Links(*this); }
    // Records from `records`, every other role played by this stand-in.
    CycleLinks Links(RecordSource& records) {
        return {records, *this, *this, *this, *this, *this, *this};
    }

    // The next scripted status; 3 (waiting for the trigger) once the script is used up.
    uint16_t Data(uint16_t lengthCode, uint8_t cycleState) override {
        dataCalls.push_back({lengthCode, cycleState});
        if (statuses.empty()) {
            return 3;
        }
        const uint16_t status = statuses.front();
        statuses.pop_front();
        return status;
    }

    int Redraw(uint8_t* const* sampleCopy, int, int v1, int, int, int, const int32_t*,
               const uint8_t*, const uint8_t*, const int32_t*, int recordLength) override {
        ++fftCalls;
        fftSampleCopy = sampleCopy;
        fftLength = recordLength;
        fftV1 = v1;
        if (fftBusyAnswers > 0) {
            --fftBusyAnswers;
            return 1;
        }
        return 0;
    }

    void SetStatusLed(int state) override { leds.push_back(state); }
    void ResetSecondLed() override { ++secondLedResets; }
    int TriggerMode() const override { return triggerMode; }
    int StartButtonState() const override { return startButton; }
    void SetStartButtonState(int state) override { startButton = state; }

    bool AutoSetupOn() const override { return autoSetup; }
    void RunSetupAction() override { ++setupRuns; }

    void AutoCentreDone(int rangeA, int rangeB) override {
        centredRanges.push_back({rangeA, rangeB});
    }
    int ProbeIndex(int) const override { return 0; }

    void ShowChatText() override { ++chatTexts; }
    void SetBusyPointer(bool busy) override { busyPointer.push_back(busy); }

    void RollAppend(const uint8_t*, const uint8_t*, int count, bool lost) override {
        rollBlocks.push_back({count, lost});
    }
    void RollIdle() override { ++rollIdles; }

    std::deque<uint16_t> statuses;
    std::vector<std::pair<int, int>> dataCalls; // (length code, cycle state)

    int fftBusyAnswers = 0;
    int fftCalls = 0;
    uint8_t* const* fftSampleCopy = nullptr;
    int fftLength = 0;
    int fftV1 = -1;

    std::vector<int> leds;
    int secondLedResets = 0;
    int triggerMode = 0;
    int startButton = 1;
    bool autoSetup = false;
    int setupRuns = 0;
    std::vector<std::pair<int, int>> centredRanges;
    int chatTexts = 0;
    std::vector<bool> busyPointer;
    std::vector<std::pair<int, bool>> rollBlocks; // (count, lost)
    int rollIdles = 0;
};

} // namespace k740::test
