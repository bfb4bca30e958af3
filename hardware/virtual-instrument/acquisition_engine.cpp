// Trigger search, record capture and roll streaming of the virtual instrument.
#include "virtual-instrument/acquisition_engine.h"

#include "virtual-instrument/calibration_memory.h"
#include "virtual-instrument/sample_clock.h"
#include "wire/little_endian.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace k740 {

namespace {

// Index of the external input in the per-source arrays; indices 0 and 1 select sources_[0] and
// sources_[1].
constexpr int kSourceExternal = 2;

// Where one source sits in a trigger register: its enable bit, its slope bit, and whether a set
// slope bit asks for a rising edge.
struct SourceBits {
    uint8_t on;
    uint8_t slope;
    bool slope_set_means_rising;
};
// Source order is A, B, external. The external entry reads its slope bit the other way round: 0x10
// set means falling.
constexpr SourceBits kSourceBits[3] = {{0x02, 0x01, true}, {0x08, 0x04, true}, {0x20, 0x10, false}};
// The three enable bits together (0x02 | 0x08 | 0x20). A register with none of them set has no
// source on.
constexpr uint8_t kAnySource = 0x2A;
// On the main register this bit selects the time trigger; on the second register it selects the
// counter trigger.
constexpr uint8_t kExtendedBit = 0x40;

// Comparator hysteresis: half a count on the channels, 50 mV on the external input.
constexpr double kHysteresis[3] = {0.5, 0.5, 0.05};
// Points per signal period at which the comparators are evaluated.
constexpr double kPointsPerPeriod = 64.0;
// A search that lags further behind than this many points skips ahead.
constexpr double kMaxSearchPoints = 1 << 18;
// Inputs without a periodic part switch the comparators only when the threshold moves: the
// search may look that far ahead at once.
constexpr int64_t kSkipWithoutPeriod = 1 << 18;

// Whether the register asks for a rising edge on this source. For example, bits 0x20 with 0x10
// clear give (false == false), so the external input wants a rising edge.
bool Rising(uint8_t bits, int source) {
    const SourceBits& s = kSourceBits[source];
    return ((bits & s.slope) != 0) == s.slope_set_means_rising;
}

// One trigger condition at one comparator step.
bool ConditionFires(uint8_t bits, const bool rising_edge[3], const bool falling_edge[3],
                    const bool above_before[3]) {
    // The condition fires when some enabled source has its wanted edge at this step while each
    // other enabled source was still on its starting side before the step: below for a rising
    // edge, above for a falling one. With a single enabled source, others_waiting stays true.
    for (int s = 0; s < 3; ++s) {
        if (!(bits & kSourceBits[s].on))
            continue;
        if (!(Rising(bits, s) ? rising_edge[s] : falling_edge[s]))
            continue;
        bool others_waiting = true;
        for (int o = 0; o < 3; ++o) {
            if (o == s || !(bits & kSourceBits[o].on))
                continue;
            const bool waiting = Rising(bits, o) ? !above_before[o] : above_before[o];
            others_waiting = others_waiting && waiting;
        }
        if (others_waiting)
            return true;
    }
    return false;
}

} // namespace

// Holds references to the signal sources, so they must outlive the engine. The phase window starts
// at the calibration defaults.
AcquisitionEngine::AcquisitionEngine(std::array<SignalSource, 2>& sources, SignalSource& external,
                                     uint64_t seed)
    : sources_(sources), external_(external), random_(seed), phase_low_(kPhaseWindowLow),
      phase_high_(kPhaseWindowHigh) {}

// High is raised to at least low so the width used in Trigger never goes negative. For example,
// low 40 and high 30 give a width of 0, and the phase register then always reads 40.
void AcquisitionEngine::SetPhaseWindow(uint8_t low, uint8_t high) {
    phase_low_ = low;
    phase_high_ = std::max(high, low);
}

// Drops both the finished record and the one in progress. The search state is left alone because
// Start sets it up again.
void AcquisitionEngine::Reset() {
    state_ = State::Idle;
    record_ = Record{};
    current_ = Record{};
}

// Mode 2 streams without any trigger, counting roll samples from t. Other modes arm a record. HT
// mode (1) always takes 32768 samples with length_code * 512 of them before the trigger; for
// example, code 8 gives 4096 before and 28672 after. The normal mode takes length_code * 512
// samples, all after the trigger.
void AcquisitionEngine::Start(double t, const AcquisitionSetup& setup) {
    setup_ = setup;
    if (setup.hardware_mode == 2) {
        state_ = State::Streaming;
        roll_origin_ = t;
        roll_period_ = RollSamplePeriod(setup.clock_code);
        roll_consumed_ = 0;
        roll_overrun_ = false;
        return;
    }
    current_ = Record{};
    current_.period = SamplePeriod(setup.clock_code);
    if (setup.hardware_mode == 1) {
        current_.count = kRecordCapacity;
        current_.pre = std::min(setup.length_code * 512, kRecordCapacity);
    } else {
        current_.count = setup.length_code * 512;
    }
    state_ = State::Armed;
    // In HT mode the pre-trigger part must be filled before a trigger counts.
    searched_ = t + current_.pre * current_.period;
    // The time trigger measures quiet from the first searchable point, not from the moment of
    // arming.
    last_main_edge_ = searched_;
    // Cleared comparators only learn their side at the first point, so no edge can fire there.
    comparators_ = {};
    second_seen_ = false;
    main_edges_ = 0;
}

// A streaming engine also drops to Idle, after which FillRollData returns zeroed blocks.
void AcquisitionEngine::Stop() {
    if (state_ != State::Complete)
        state_ = State::Idle;
}

// Catching up first lets a real trigger earlier than t win; the forced trigger happens only if the
// record is still armed at t.
void AcquisitionEngine::Force(double t, const AnalogInputs& inputs) {
    Advance(t, inputs);
    if (state_ == State::Armed)
        Trigger(t);
}

uint8_t AcquisitionEngine::Status(double t, const AnalogInputs& inputs) {
    // Advance runs first so the status describes time t and not the last query.
    Advance(t, inputs);
    switch (state_) {
    case State::Idle:
        return 0x00;
    case State::Armed:
        return 0x80;
    case State::Triggered:
    case State::Streaming:
        return 0xC0;
    case State::Complete:
        return 0x40;
    }
    return 0x00;
}

// The search may trigger and, in the same call, the record may complete when t is already past
// complete_at_. record_ is replaced only on completion, so readers keep seeing the previous record
// until then.
void AcquisitionEngine::Advance(double t, const AnalogInputs& inputs) {
    if (state_ == State::Armed)
        Search(t, inputs);
    if (state_ == State::Triggered && t >= complete_at_) {
        state_ = State::Complete;
        record_ = current_;
    }
}

// The step starts at the sample period, or 1 µs when no period is set, and shrinks to 1/64 of the
// fastest enabled source's period, with a floor of 0.1 ns. For example, a 1e-6 s period with a 1
// MHz source gives 1/(1e6 * 64), about 15.6 ns.
double AcquisitionEngine::SearchStep(const AnalogInputs& inputs) const {
    double step = current_.period > 0 ? current_.period : 1e-6;
    const uint8_t bits = setup_.main_trigger | setup_.second_trigger;
    for (int s = 0; s < 3; ++s) {
        if (!(bits & kSourceBits[s].on))
            continue;
        const SignalSource& source = s == kSourceExternal ? external_ : sources_[s];
        const double frequency = source.Frequency(inputs.compensation_on);
        if (frequency > 0)
            step = std::min(step, 1.0 / (frequency * kPointsPerPeriod));
    }
    return std::max(step, 1e-10);
}

AcquisitionEngine::ComparatorInput
AcquisitionEngine::MakeComparatorInput(int source, const AnalogInputs& inputs) {
    if (source == kSourceExternal)
        return {&external_, false, 1.0, external_.Mean(false), 1.0, external_.SteepestSlope(false)};
    const FrontEnd& fe = inputs.channels[source];
    SignalSource& signal = sources_[source];
    const bool comp = inputs.compensation_on;
    const double mean = fe.AcCoupled() ? 0.0 : signal.Mean(comp);
    const double gain = fe.Response(signal.Frequency(comp)) * fe.CountsPerVolt();
    return {&signal,
            comp,
            gain,
            fe.Counts(mean),
            fe.NoiseFactor() * fe.CountsPerVolt(),
            std::abs(gain) * signal.SteepestSlope(comp)};
}

double AcquisitionEngine::ComparatorInput::Value(double t) const {
    // The random term is drawn on every call, so two calls at the same t can differ.
    return offset + gain * source->Periodic(t, compensation_on) + noise_gain * source->Random();
}

void AcquisitionEngine::Search(double until, const AnalogInputs& inputs) {
    const uint8_t bits = setup_.main_trigger | setup_.second_trigger;
    // With no main source on, time passes without a trigger and only Force can trigger. Either way
    // searched_ never moves backwards.
    if (!(setup_.main_trigger & kAnySource) || until <= searched_) {
        searched_ = std::max(searched_, until);
        return;
    }
    const double step = SearchStep(inputs);
    // A search more than 2^18 points behind starts over 2^18 points before until and forgets the
    // comparators. For example, with a 10 ns step and 1 s of lag it restarts about 2.6 ms back.
    if ((until - searched_) / step > kMaxSearchPoints) {
        searched_ = until - kMaxSearchPoints * step;
        comparators_ = {};
    }
    // Thresholds are the channels' trigger levels in counts and 1.4 V on the external input,
    // matching the units of ComparatorInput::Value.
    SearchPass pass{{},
                    {inputs.channels[0].TriggerCounts(), inputs.channels[1].TriggerCounts(),
                     kExternalThresholdVolts},
                    bits,
                    step};
    for (int s = 0; s < 3; ++s) {
        if (bits & kSourceBits[s].on)
            pass.inputs[s] = MakeComparatorInput(s, inputs);
    }
    // The comparator points lie on a grid fixed in time, so that a signal with a period of whole
    // steps triggers at the same phase on every record.
    auto k = static_cast<int64_t>(std::floor(searched_ / step)) + 1;
    const auto last = static_cast<int64_t>(std::floor(until / step));
    const int64_t stride = SkipStride(step, inputs);
    pass.skip_seconds = static_cast<double>(stride) * step;
    while (k <= last) {
        // When at the far point every comparator input is further from its switching level than
        // the input can change over the span, no point before it switched either, and they need
        // not be looked at one by one.
        const int64_t ahead = std::min(k + stride - 1, last);
        // A skip needs at least two points. With noise the stride is 1, so ahead equals k and no
        // skip is tried.
        if (ahead > k && !AnyComparatorSwitches(pass, static_cast<double>(ahead) * step)) {
            searched_ = static_cast<double>(ahead) * step;
            k = ahead + 1;
            continue;
        }
        for (; k <= ahead; ++k) {
            // On a trigger, searched_ stays at the trigger point.
            if (SearchPoint(pass, static_cast<double>(k) * step))
                return;
        }
    }
}

// Stride is the number of points covering 1/64 of the fastest enabled period. For example, a 1 ns
// step with a 1 MHz source gives 15.6, truncated to 15. Any noise forces a stride of 1. No
// positive frequency, which also covers NaN, allows 2^18 points.
int64_t AcquisitionEngine::SkipStride(double step, const AnalogInputs& inputs) const {
    double fastest = 0;
    const uint8_t bits = setup_.main_trigger | setup_.second_trigger;
    for (int s = 0; s < 3; ++s) {
        if (!(bits & kSourceBits[s].on))
            continue;
        const SignalSource& source = s == kSourceExternal ? external_ : sources_[s];
        // A random part switches the comparators at any time: look at every point.
        if (source.NoisePeak() > 0)
            return 1;
        fastest = std::max(fastest, source.Frequency(inputs.compensation_on));
    }
    if (!(fastest > 0))
        return kSkipWithoutPeriod;
    const double points = 1.0 / (fastest * kPointsPerPeriod * step);
    return std::max<int64_t>(1, static_cast<int64_t>(std::min(points, kMaxSearchPoints)));
}

// reach bounds how far Value can move over the skipped span. An unknown comparator counts as
// switching so that SearchPoint sets it up. For example, a comparator above with value 20, reach
// 5, threshold 10 and hysteresis 0.5 gives 15, which is not below 9.5, so it is not switching.
bool AcquisitionEngine::AnyComparatorSwitches(SearchPass& pass, double t) {
    for (int s = 0; s < 3; ++s) {
        if (!(pass.bits & kSourceBits[s].on))
            continue;
        Comparator& c = comparators_[s];
        const double value = pass.inputs[s].Value(t);
        const double reach = pass.inputs[s].slope * pass.skip_seconds;
        if (!c.known || (c.above ? value - reach < pass.threshold[s] - kHysteresis[s]
                                 : value + reach > pass.threshold[s] + kHysteresis[s]))
            return true;
        pass.skipped_value[s] = value;
    }
    // Nothing switches: the far point becomes the last point looked at.
    for (int s = 0; s < 3; ++s) {
        if (pass.bits & kSourceBits[s].on)
            comparators_[s].last = pass.skipped_value[s];
    }
    return false;
}

bool AcquisitionEngine::SearchPoint(SearchPass& pass, double t) {
    // An edge needs the value to pass threshold ± hysteresis. For example, with threshold 100 and
    // the comparator below, 100.4 gives nothing and 100.6 gives a rising edge. above_before keeps
    // the side before this point for ConditionFires.
    const bool second_enabled = setup_.second_trigger & kAnySource;
    const double* threshold = pass.threshold;
    bool rising_edge[3] = {}, falling_edge[3] = {}, above_before[3] = {};
    double value[3] = {};
    for (int s = 0; s < 3; ++s) {
        if (!(pass.bits & kSourceBits[s].on))
            continue;
        Comparator& c = comparators_[s];
        value[s] = pass.inputs[s].Value(t);
        if (!c.known) {
            c.known = true;
            c.above = value[s] > threshold[s];
            c.last = value[s];
            above_before[s] = c.above;
            continue;
        }
        above_before[s] = c.above;
        if (value[s] > threshold[s] + kHysteresis[s])
            rising_edge[s] = !c.above;
        else if (value[s] < threshold[s] - kHysteresis[s])
            falling_edge[s] = c.above;
    }
    const bool main_fires =
        ConditionFires(setup_.main_trigger, rising_edge, falling_edge, above_before);
    const bool second_fires = second_enabled && ConditionFires(setup_.second_trigger, rising_edge,
                                                               falling_edge, above_before);
    // The exact crossing of the first edge, interpolated between the two comparator points.
    double crossing = t;
    // The first source with an edge, in the order A, B, external, sets the crossing. The value !=
    // last test avoids dividing by zero. For example, last 98, value 102 and threshold 100 give f
    // = 0.5, so the crossing is half a step before t.
    for (int s = 0; s < 3; ++s) {
        Comparator& c = comparators_[s];
        if ((rising_edge[s] || falling_edge[s]) && crossing == t && value[s] != c.last) {
            const double f = (threshold[s] - c.last) / (value[s] - c.last);
            crossing = t - pass.step + pass.step * std::clamp(f, 0.0, 1.0);
        }
        if (rising_edge[s])
            c.above = true;
        if (falling_edge[s])
            c.above = false;
        c.last = value[s];
    }
    searched_ = t;
    // A second-condition edge restarts the main-edge count. A main edge at the same point still
    // counts after it.
    if (second_fires) {
        second_seen_ = true;
        main_edges_ = 0;
    }
    if (main_fires && AcceptMainEdge(crossing)) {
        Trigger(crossing);
        return true;
    }
    return false;
}

// Main edges before any second-condition edge are refused before the time check, so they do not
// move last_main_edge_. After that, every main edge moves last_main_edge_, accepted or not. For
// example, constant0 = 100 with a 10 ns period needs 1 µs without a main edge. constant1 = 0 acts
// as 1.
bool AcquisitionEngine::AcceptMainEdge(double t) {
    const bool second_enabled = setup_.second_trigger & kAnySource;
    if (second_enabled && !second_seen_)
        return false;
    if (setup_.main_trigger & kExtendedBit) {
        const bool quiet_long_enough = t - last_main_edge_ >= setup_.constant0 * current_.period;
        last_main_edge_ = t;
        if (!quiet_long_enough)
            return false;
    }
    if (second_enabled && (setup_.second_trigger & kExtendedBit)) {
        ++main_edges_;
        if (main_edges_ < std::max<int>(1, setup_.constant1))
            return false;
    }
    return true;
}

void AcquisitionEngine::Trigger(double t) {
    current_.trigger = t;
    current_.offset = 0;
    phase_raw_ = phase_low_;
    // floor(u * width) is capped at width - 1, or 0 when the width is 0, so the phase stays below
    // high. For example, low 40, high 240 and u = 0.3 give 40 + 60 = 100.
    if (setup_.ets) {
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
        const int width = phase_high_ - phase_low_;
        const int step = std::min(static_cast<int>(u * width), std::max(width - 1, 0));
        phase_raw_ = static_cast<uint8_t>(phase_low_ + step);
        current_.offset = u;
    }
    current_.valid = true;
    // Completion waits for the samples after the trigger plus the ETS offset. For example, 1024
    // samples with none before the trigger, a 10 ns period and u = 0 complete 10.24 µs after t.
    complete_at_ = t + (current_.count - current_.pre + current_.offset) * current_.period;
    state_ = State::Triggered;
}

void AcquisitionEngine::SampleChannel(int channel, double t0, double dt, int count, uint8_t* out,
                                      size_t stride, const AnalogInputs& inputs) {
    // Times go to the tape in picoseconds.
    tapes_[channel].Fill(sources_[channel], inputs.channels[channel], inputs.compensation_on,
                         ToPicoseconds(t0), ToPicoseconds(dt), count, out, stride);
}

double AcquisitionEngine::RecordStart(const Record& record) const {
    // For example, with 4096 samples before the trigger the record begins 4096 periods (less u)
    // before the trigger.
    return record.trigger + (record.offset - record.pre) * record.period;
}

// The request bytes at the start of the buffer are then overwritten by channel A. positions =
// ceil((length - first) / step); for example, length 1000, first 10 and step 3 give 330.
// Consecutive record samples are spread step positions apart.
bool AcquisitionEngine::FillScopeData(uint8_t* transfer, const AnalogInputs& inputs) {
    const size_t length = std::min<size_t>(GetU16(transfer), kRecordCapacity);
    const size_t first = GetU16(transfer + 2);
    const size_t step = GetU16(transfer + 4);
    if (step == 0)
        return false;
    int count = 0;
    if (record_.valid && first < length) {
        const int positions = static_cast<int>((length - first + step - 1) / step);
        count = std::min(positions, record_.count);
    }
    FillChannels(transfer, first, step, count, inputs);
    return true;
}

void AcquisitionEngine::FillPreTriggerData(uint8_t* transfer, const AnalogInputs& inputs) {
    // The whole record is written contiguously from position 0.
    FillChannels(transfer, 0, 1, record_.valid ? std::min(record_.count, kRecordCapacity) : 0,
                 inputs);
}

void AcquisitionEngine::FillChannels(uint8_t* transfer, size_t first, size_t step, int count,
                                     const AnalogInputs& inputs) {
    const double t0 = RecordStart(record_);
    for (int channel = 0; channel < 2; ++channel) {
        // Channel B sits 32768 bytes after channel A, so the buffer must hold 65536 bytes. The
        // contiguous branch relies on first + count ≤ 32768.
        uint8_t* samples = transfer + channel * kRecordCapacity;
        // Positions without a sample read 0; a contiguous record leaves only its ends to clear.
        if (count > 0 && step == 1) {
            std::memset(samples, 0, first);
            std::memset(samples + first + count, 0, kRecordCapacity - first - count);
        } else {
            std::memset(samples, 0, kRecordCapacity);
        }
        SampleChannel(channel, t0, record_.period, count, samples + first, step, inputs);
    }
}

void AcquisitionEngine::FillRollData(double t, uint8_t* transfer, const AnalogInputs& inputs) {
    // Block layout: a u16 sample count at byte 0, channel A samples from byte 2, the overrun flag
    // at byte 32768, and channel B from byte 32770. 2 + 32766 samples exactly fill each half.
    std::memset(transfer, 0, 2 * kRecordCapacity);
    if (state_ != State::Streaming)
        return;
    // produced is the number of roll periods since Start. If more than 32766 are pending, the
    // oldest are dropped and overrun is set. For example, 40000 produced with 0 consumed moves
    // consumed to 7234. A time before the origin yields 0 samples.
    const auto produced = static_cast<int64_t>(std::floor((t - roll_origin_) / roll_period_));
    int64_t pending = produced - roll_consumed_;
    if (pending > kRollCapacity) {
        roll_overrun_ = true;
        roll_consumed_ = produced - kRollCapacity;
        pending = kRollCapacity;
    }
    const int n = static_cast<int>(std::max<int64_t>(pending, 0));
    PutU16(transfer, static_cast<uint16_t>(n));
    transfer[kRecordCapacity] = roll_overrun_ ? 1 : 0;
    // Roll sample n is taken at origin + n periods, counting from n = 1.
    const double t0 = roll_origin_ + static_cast<double>(roll_consumed_ + 1) * roll_period_;
    SampleChannel(0, t0, roll_period_, n, transfer + 2, 1, inputs);
    SampleChannel(1, t0, roll_period_, n, transfer + kRecordCapacity + 2, 1, inputs);
    roll_consumed_ += n;
    // Overrun is reported in one block only.
    roll_overrun_ = false;
}

} // namespace k740
