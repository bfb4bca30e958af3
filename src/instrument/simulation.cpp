// Simulated records: offsets, amplitudes and sample spacing follow the scope status block; the
// trigger is searched over the first radians of the signal as the roll software trigger would.
#include "instrument/simulation.h"

#include "instrument/acquisition_buffers.h"
#include "instrument/acquisition_random.h"
#include "instrument/acquisition_trigger.h"
#include "instrument/data.h"
#include "instrument/instrument_state.h"

#include <cmath>

namespace k740 {

namespace {

constexpr double kAmplitudeByRange[] = {500, 250, 100, 50, 25, 10, 5, 2.5, 1};
constexpr double kPhaseStepFactor[] = {2,       4,       10,       20,       40,      100,
                                       200,     400,     1000,     2000,     4000,    10000,
                                       20000,   40000,   100000,   200000,   400000,  1000000,
                                       2000000, 4000000, 10000000, 20000000, 40000000};
constexpr int kOffsetBase = 1397;
constexpr int kCountsPerAmplitude = 12;

struct SimulatedSignal {
    double Offset[2];
    double Amplitude[2];

    uint8_t Sample(int ch, double t) const {
        const double wave = ch == 0 ? std::sin(t) : std::cos(t);
        const double noise = AcquisitionRandom(2);
        return SimulationClamp(Offset[ch] +
                               (noise + Amplitude[ch] * kCountsPerAmplitude * (wave + 1) - 1));
    }
};

} // namespace

int SimulationOffset(uint8_t fine, uint8_t coarse) {
    return fine + coarse * 10 - kOffsetBase;
}

double SimulationAmplitude(uint8_t range) {
    constexpr uint8_t last = std::size(kAmplitudeByRange) - 1;
    return kAmplitudeByRange[range > last ? last : range];
}

double SimulationPhaseStep(uint8_t time_base) {
    constexpr uint8_t last = std::size(kPhaseStepFactor) - 1;
    return kSimulationRadiansPerStep * kPhaseStepFactor[time_base > last ? last : time_base];
}

uint8_t SimulationClamp(double x) {
    if (x >= 255) {
        return 255;
    }
    if (x <= 0) {
        return 0;
    }
    return static_cast<uint8_t>(x);
}

uint16_t SimulatedData(uint16_t length_code) {
    if (length_code < 1 || length_code > kMaxLengthCode) {
        return kDataNoData;
    }
    const ScopeStatusBlock& status = ScopeStatus;
    SimulatedSignal signal{};
    for (int ch = 0; ch < 2; ++ch) {
        signal.Offset[ch] = SimulationOffset(status.FinePosition[ch], status.CoarseOffset[ch]);
        signal.Amplitude[ch] = SimulationAmplitude(status.Range[ch]);
    }
    const double dt = SimulationPhaseStep(status.TimeBase);
    const SoftwareTriggerSettings trigger = CurrentSoftwareTrigger();

    double t = 0;
    TriggerSides sides;
    for (int ch = 0; ch < 2; ++ch) {
        sides.Above[ch] = trigger.Level[ch] <= signal.Sample(ch, 0);
        sides.Below[ch] = !sides.Above[ch];
    }
    bool triggered = false;
    while (t < kSimulationTriggerSearchEnd) {
        const uint8_t sample[2] = {signal.Sample(0, t), signal.Sample(1, t)};
        if (SoftwareTriggerHolds(trigger, sides, sample)) {
            triggered = true;
            break;
        }
        for (int ch = 0; ch < 2; ++ch) {
            sides.Above[ch] = trigger.Level[ch] <= sample[ch];
            sides.Below[ch] = !sides.Above[ch];
        }
        t += dt;
    }
    if (!triggered) {
        if (InstrumentState.TriggerMode != 0) {
            return kDataInProgress;
        }
        t = AcquisitionRandom(4);
    }

    const size_t length = static_cast<size_t>(length_code) * kBlockSamples;
    for (size_t i = 0; i < length; ++i) {
        TraceBufferA[i] = signal.Sample(0, t);
        TraceBufferB[i] = signal.Sample(1, t);
        t += dt;
    }
    WriteTraceLengthWord(TraceBufferA, static_cast<uint16_t>(length));
    WriteTraceLengthWord(TraceBufferB, static_cast<uint16_t>(length));
    return kDataReady;
}

} // namespace k740
