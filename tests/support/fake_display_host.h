// A stand-in for the program around the trace display in tests and benchmarks: every role of
// display_links.h, the state the display reads as plain fields, the events it raises recorded.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "display/display_links.h"
#include "display/tdisplay.h"

namespace k740::test {

struct WatermarkText {
    int x, y;
    std::string text;
    Rgb colour;
};

struct VoltmeterCall {
    int channel, high, low;
    bool clipped;
};

class FakeDisplayHost : public DisplaySurface,
                        public FunctionEngine,
                        public WindowState,
                        public DisplayEvents {
public:
    // Every role played by this stand-in.
    DisplayLinks Links() { return {*this, *this, *this, *this}; }
    // The functions computed by `engine` (a real library), every other role by this stand-in.
    DisplayLinks Links(const FunctionEngine& engine) { return {*this, engine, *this, *this}; }

    void RequestRepaint() override { ++repaints; }
    void DrawText(Raster&, int x, int y, const std::string& text, Rgb colour) override {
        texts.push_back({x, y, text, colour});
    }

    // No function library: a computed trace shows its input unchanged.
    bool ApplyFunction(int, uint8_t*, const uint8_t* const*, int, int) const override {
        return false;
    }

    bool DemoMode() const override { return demo; }
    bool InternalMode() const override { return internal; }
    bool CompensationGeneratorOn() const override { return compensation; }
    std::string CompensationText() const override { return "generator"; }
    bool HoldActive() const override { return hold; }
    bool RollModeActive() const override { return roll; }
    bool AcquisitionRunning() const override { return running; }
    int CoarseOffset(int) const override { return coarse; }

    void SetTriggerLevel(int source, int level) override { levelsSent.push_back({source, level}); }
    void RecordLengthChanged(int samples) override { recordLength = samples; }
    void RunAcquisitionStep() override { ++acquisitionSteps; }
    void StoreCursor(int slot, int value) override { stored[static_cast<size_t>(slot)] = value; }
    void VoltmeterReading(int channel, int high, int low, bool clipped) override {
        voltmeter.push_back({channel, high, low, clipped});
    }

    int repaints = 0;
    std::vector<WatermarkText> texts;

    bool demo = false, internal = false, compensation = false, hold = false, roll = false,
         running = false;
    int coarse = 128;

    std::vector<std::pair<int, int>> levelsSent; // (source, level)
    int recordLength = -1;
    int acquisitionSteps = 0;
    std::vector<int> stored = std::vector<int>(kCursors, -999); // by cursor slot
    std::vector<VoltmeterCall> voltmeter;
};

} // namespace k740::test
