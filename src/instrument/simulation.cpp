// Simulated records: offsets, amplitudes and sample spacing follow the scope status block; the
// trigger is searched over the first radians of the signal as the roll software trigger would.
#include "instrument/simulation.h"

#include "instrument/acquisition_buffers.h"
#include "instrument/acquisition_trigger.h"
#include "instrument/data.h"
#include "instrument/instrument_state.h"

#include <algorithm>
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

// Phases are stepped one at a time, as t += dt; the work on them is done a chunk at a time, in
// loops of plain arithmetic.
constexpr size_t kChunk = 256;

struct PhaseChunk {
    double Phase[kChunk];
    double Sine[kChunk];
    double Cosine[kChunk];
};

// The loops below are built twice: for the processors of the last decade, with twice as wide
// vectors, and for any x86-64. Both do the same IEEE operations (no fused multiply-adds), so
// their results are the same. The choice is made by the loader, before a thread or memory
// sanitizer's runtime is ready to run the instrumented chooser: such builds take one version.
#if defined(__SANITIZE_THREAD__)
#define K740_SINGLE_VERSION_LOOPS
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define K740_SINGLE_VERSION_LOOPS
#endif
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(K740_SINGLE_VERSION_LOOPS)
#define K740_WIDE_VECTOR_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define K740_WIDE_VECTOR_CLONES
#endif

// Sines and cosines of count phases below kSimulationFastPhaseLimit.
K740_WIDE_VECTOR_CLONES void FastWaves(const double* phase, size_t count, double* sine,
                                       double* cosine) {
    for (size_t i = 0; i < count; ++i) {
        const SineCosine wave = SimulationFastSinCos(phase[i]);
        sine[i] = wave.sine;
        cosine[i] = wave.cosine;
    }
}

// The byte bounds of count samples of one channel: the byte for the wave value less and plus
// the error bound. Returns nonzero when some pair differs.
K740_WIDE_VECTOR_CLONES int32_t ByteBounds(double offset, double counts, const double* noise,
                                           const double* wave, size_t count, int32_t* low,
                                           int32_t* high) {
    int32_t open = 0;
    for (size_t i = 0; i < count; ++i) {
        low[i] = static_cast<int32_t>(SimulationClampedLevel(
            SimulationLevel(offset, counts, noise[i], wave[i] - kSimulationWaveError)));
        high[i] = static_cast<int32_t>(SimulationClampedLevel(
            SimulationLevel(offset, counts, noise[i], wave[i] + kSimulationWaveError)));
        open |= low[i] ^ high[i];
    }
    return open;
}

// Fills count (at most kChunk) phases from t on with their sines and cosines; returns the phase
// after the last.
double StepPhases(double t, double dt, size_t count, PhaseChunk& chunk) {
    for (size_t i = 0; i < count; ++i) {
        chunk.Phase[i] = t;
        t += dt;
    }
    // The phases only grow, from at least 0.
    if (chunk.Phase[count - 1] < kSimulationFastPhaseLimit) {
        FastWaves(chunk.Phase, count, chunk.Sine, chunk.Cosine);
    } else {
        for (size_t i = 0; i < count; ++i) {
            const SineCosine wave = SimulationSinCos(chunk.Phase[i]);
            chunk.Sine[i] = wave.sine;
            chunk.Cosine[i] = wave.cosine;
        }
    }
    return t;
}

struct ExactSine {
    double operator()(double t) const { return std::sin(t); }
};
struct ExactCosine {
    double operator()(double t) const { return std::cos(t); }
};

// One channel of the simulated signal: its level is offset + (noise + counts * (wave + 1) - 1).
struct SimulatedChannel {
    double Offset;
    double Counts;

    // The byte at phase t whose (fast) wave value is given.
    template <typename Exact> uint8_t Byte(double t, double noise, double wave, Exact exact) const {
        return SimulationSampleByte(Offset, Counts, noise, wave, [t, exact] { return exact(t); });
    }

    // The bytes of count samples. The bounds of every byte are worked out for the whole chunk
    // first; the rare sample they leave open is then decided with the exact wave.
    template <typename Exact>
    void Bytes(const PhaseChunk& chunk, const double* wave, const double* noise, size_t count,
               uint8_t* out, Exact exact) const {
        int32_t low[kChunk];
        int32_t high[kChunk];
        const int32_t open = ByteBounds(Offset, Counts, noise, wave, count, low, high);
        for (size_t i = 0; i < count; ++i) {
            out[i] = static_cast<uint8_t>(low[i]);
        }
        if (!open) {
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            if (low[i] != high[i]) {
                out[i] = SimulationClamp(
                    SimulationLevel(Offset, Counts, noise[i], exact(chunk.Phase[i])));
            }
        }
    }
};

class SimulatedSignal {
public:
    explicit SimulatedSignal(const ScopeStatusBlock& status) {
        for (int ch = 0; ch < 2; ++ch) {
            channel_[ch].Offset =
                SimulationOffset(status.FinePosition[ch], status.CoarseOffset[ch]);
            channel_[ch].Counts = SimulationAmplitude(status.Range[ch]) * kCountsPerAmplitude;
        }
    }

    // The bytes of A and B at phase t, whose sine and cosine are given.
    void Sample(double t, double sine, double cosine, SimulationNoise& noise,
                uint8_t sample[2]) const {
        const double noise_a = noise.Next();
        sample[0] = channel_[0].Byte(t, noise_a, sine, ExactSine{});
        const double noise_b = noise.Next();
        sample[1] = channel_[1].Byte(t, noise_b, cosine, ExactCosine{});
    }

    // The bytes of A and B at every phase of the chunk.
    void Samples(const PhaseChunk& chunk, size_t count, SimulationNoise& noise, uint8_t* a,
                 uint8_t* b) const {
        double noise_a[kChunk];
        double noise_b[kChunk];
        for (size_t i = 0; i < count; ++i) {
            noise_a[i] = noise.Next();
            noise_b[i] = noise.Next();
        }
        channel_[0].Bytes(chunk, chunk.Sine, noise_a, count, a, ExactSine{});
        channel_[1].Bytes(chunk, chunk.Cosine, noise_b, count, b, ExactCosine{});
    }

private:
    SimulatedChannel channel_[2];
};

void NoteSides(const SoftwareTriggerSettings& trigger, const uint8_t sample[2],
               TriggerSides& sides) {
    for (int ch = 0; ch < 2; ++ch) {
        sides.Above[ch] = trigger.Level[ch] <= sample[ch];
        sides.Below[ch] = !sides.Above[ch];
    }
}

// Steps the phase from 0 until the software trigger holds or the search end is reached; t is
// then the phase of the triggering sample. Returns whether the trigger held.
bool SearchTrigger(const SimulatedSignal& signal, double dt, SimulationNoise& noise, double& t) {
    const SoftwareTriggerSettings trigger = CurrentSoftwareTrigger();
    TriggerSides sides;
    uint8_t sample[2];
    const SineCosine start = SimulationSinCos(0);
    signal.Sample(0, start.sine, start.cosine, noise, sample);
    NoteSides(trigger, sample, sides);
    PhaseChunk chunk;
    t = 0;
    while (t < kSimulationTriggerSearchEnd) {
        const double steps_left = (kSimulationTriggerSearchEnd - t) / dt + 1;
        const size_t count = steps_left < kChunk ? static_cast<size_t>(steps_left) : kChunk;
        const double next = StepPhases(t, dt, count, chunk);
        for (size_t i = 0; i < count; ++i) {
            t = chunk.Phase[i];
            if (!(t < kSimulationTriggerSearchEnd)) {
                return false;
            }
            signal.Sample(t, chunk.Sine[i], chunk.Cosine[i], noise, sample);
            if (SoftwareTriggerHolds(trigger, sides, sample)) {
                return true;
            }
            NoteSides(trigger, sample, sides);
        }
        t = next;
    }
    return false;
}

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

uint16_t SimulatedData(uint16_t length_code) {
    if (length_code < 1 || length_code > kMaxLengthCode) {
        return kDataNoData;
    }
    const SimulatedSignal signal(ScopeStatus);
    const double dt = SimulationPhaseStep(ScopeStatus.TimeBase);
    SimulationNoise noise;

    double t = 0;
    if (!SearchTrigger(signal, dt, noise, t)) {
        if (InstrumentState.TriggerMode != 0) {
            return kDataInProgress;
        }
        t = AcquisitionRandom(4);
    }

    const size_t length = static_cast<size_t>(length_code) * kBlockSamples;
    PhaseChunk chunk;
    for (size_t start = 0; start < length; start += kChunk) {
        const size_t count = std::min(kChunk, length - start);
        t = StepPhases(t, dt, count, chunk);
        signal.Samples(chunk, count, noise, TraceBufferA + start, TraceBufferB + start);
    }
    WriteTraceLengthWord(TraceBufferA, static_cast<uint16_t>(length));
    WriteTraceLengthWord(TraceBufferB, static_cast<uint16_t>(length));
    return kDataReady;
}

} // namespace k740
