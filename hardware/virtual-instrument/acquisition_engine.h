// The acquisition side of the FPGA: trigger comparators, record capture at the sample clock,
// equivalent-time phase measurement, HT pre-trigger records and roll-mode streaming. Time is given
// by the caller in seconds; the engine works lazily, catching up whenever it is asked something.
//
// Trigger registers (main condition and second condition, same layout): source A on 0x02 (rising
// slope when 0x01 is set), source B on 0x08 (rising when 0x04), external on 0x20 (falling when
// 0x10 is set; the external input switches at 1.4 V). A condition fires on an edge of an enabled
// source while every other enabled source still sits on the side its own edge starts from.
// Extended trigger: main bit 0x40 accepts a main edge only after at least constant 0 sample periods
// without one (time trigger); when the second condition has any source on, main edges count only
// after a second-condition edge, and with its bit 0x40 the trigger is the constant-1-th main edge
// after it (counter trigger).
//
// Records: in normal mode sample k of a record is taken at trigger + (k + u) sample periods, where
// u is 0 in real-time sampling and uniform in [0, 1) with equivalent-time sampling on; the phase
// register then reads low + floor(u * (high - low)). In HT mode the record holds 32768 samples of
// which the first (length code * 512) precede the trigger. Roll mode streams at the roll rate into
// a FIFO of 32766 samples; a FIFO that overflows sets the overrun flag of the next block. Samples
// come from a tape per channel, so repeated records of an unchanged signal cost a copy.
#pragma once
#include "virtual-instrument/channel_tape.h"
#include "virtual-instrument/front_end.h"
#include "virtual-instrument/signal_source.h"

#include <array>
#include <cstdint>
#include <random>

namespace k740 {

constexpr int kRecordCapacity = 32768;
constexpr int kRollCapacity = 32766;
constexpr double kExternalThresholdVolts = 1.4;

// What the converter and comparators see right now: the two front ends and the generator state.
struct AnalogInputs {
    std::array<FrontEnd, 2> channels{FrontEnd{FrontEndSettings{}}, FrontEnd{FrontEndSettings{}}};
    bool compensation_on = false;
};

// Register contents latched when a record or a roll recording starts.
struct AcquisitionSetup {
    int hardware_mode = 0;
    int clock_code = 1;
    int length_code = 1;
    bool ets = false;
    uint8_t main_trigger = 0x02;
    uint8_t second_trigger = 0;
    uint16_t constant0 = 0;
    uint16_t constant1 = 0;
};

class AcquisitionEngine {
public:
    AcquisitionEngine(std::array<SignalSource, 2>& sources, SignalSource& external, uint64_t seed);

    void SetPhaseWindow(uint8_t low, uint8_t high);
    // Configuration cleared: nothing running, no record.
    void Reset();
    void Start(double t, const AcquisitionSetup& setup);
    // Aborts a record in progress or a roll stream; a complete record stays readable.
    void Stop();
    void Force(double t, const AnalogInputs& inputs);

    // Status register: 0x80 running, 0x40 triggered.
    uint8_t Status(double t, const AnalogInputs& inputs);
    uint8_t PhaseRegister() const { return phase_raw_; }

    // Fill the 65536-byte transfer buffer. The normal record reads its request (u16 length, first
    // position, step) from bytes 0..5; false when the request is unusable (step 0).
    bool FillScopeData(uint8_t* transfer, const AnalogInputs& inputs);
    void FillPreTriggerData(uint8_t* transfer, const AnalogInputs& inputs);
    void FillRollData(double t, uint8_t* transfer, const AnalogInputs& inputs);

private:
    enum class State { Idle, Armed, Triggered, Complete, Streaming };
    struct Record {
        bool valid = false;
        double trigger = 0;
        double offset = 0; // u, in sample periods
        double period = 0;
        int count = 0;
        int pre = 0;
    };
    struct Comparator {
        bool known = false;
        bool above = false;
        double last = 0;
    };

    // What one comparator sees, with all that stays the same during a search worked out once:
    // offset + gain * periodic part + noise_gain * random part, in counts on the channels and in
    // volts on the external input.
    struct ComparatorInput {
        SignalSource* source = nullptr;
        bool compensation_on = false;
        double gain = 0;
        double offset = 0;
        double noise_gain = 0;
        double slope = 0; // the steepest change of Value, per second
        double Value(double t) const;
    };
    // One search: the comparator inputs and thresholds, the enabled sources and the point step.
    struct SearchPass {
        std::array<ComparatorInput, 3> inputs;
        double threshold[3];
        uint8_t bits;
        double step;
        double skip_seconds = 0; // the span one look ahead passes over
        double skipped_value[3] = {};
    };

    void Advance(double t, const AnalogInputs& inputs);
    void Search(double until, const AnalogInputs& inputs);
    double SearchStep(const AnalogInputs& inputs) const;
    // How many points the search may pass over with one look at the last of them.
    int64_t SkipStride(double step, const AnalogInputs& inputs) const;
    ComparatorInput MakeComparatorInput(int source, const AnalogInputs& inputs);
    // Whether any comparator would switch at t; when none would, t becomes the last point seen.
    bool AnyComparatorSwitches(SearchPass& pass, double t);
    // The comparators at one point; true when the record triggered there.
    bool SearchPoint(SearchPass& pass, double t);
    bool AcceptMainEdge(double t);
    void Trigger(double t);
    // Converter values of one channel at t0, t0 + dt, ... (count of them), written to
    // out[0], out[stride], ...
    void SampleChannel(int channel, double t0, double dt, int count, uint8_t* out, size_t stride,
                       const AnalogInputs& inputs);
    double RecordStart(const Record& record) const;
    // Both channels of the record's first count samples into the transfer buffer, channel A at
    // positions first, first + step, ..., channel B likewise 32768 bytes further; 0 elsewhere.
    void FillChannels(uint8_t* transfer, size_t first, size_t step, int count,
                      const AnalogInputs& inputs);

    std::array<SignalSource, 2>& sources_;
    SignalSource& external_;
    std::mt19937_64 random_;
    uint8_t phase_low_;
    uint8_t phase_high_;

    State state_ = State::Idle;
    AcquisitionSetup setup_;
    Record current_;
    Record record_;
    double complete_at_ = 0;
    uint8_t phase_raw_ = 0;

    double searched_ = 0;
    std::array<Comparator, 3> comparators_{};
    bool second_seen_ = false;
    int main_edges_ = 0;
    double last_main_edge_ = 0;

    std::array<ChannelTape, 2> tapes_;

    double roll_origin_ = 0;
    double roll_period_ = 0;
    int64_t roll_consumed_ = 0;
    bool roll_overrun_ = false;
};

} // namespace k740
