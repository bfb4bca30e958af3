// A channel's tape delivers exactly the samples a sample-by-sample generation gives, whatever
// changes between records, reuses its samples only where the signal has not changed, and draws
// fresh noise for every record.
#include "virtual-instrument/channel_tape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace k740 {
namespace {

// Filler byte: any position still holding it was never written by Generated or Fill.
constexpr uint8_t kUntouched = 0xEE;

// The converter values computed afresh, one sample at a time.
std::vector<uint8_t> Generated(SignalSource& source, const FrontEnd& front_end, bool comp,
                               Picoseconds t0, Picoseconds dt, int count, size_t stride) {
    // Only every stride-th position is written, so the gaps keep kUntouched and the comparison
    // also checks that Fill leaves them alone.
    std::vector<uint8_t> out(static_cast<size_t>(count) * stride, kUntouched);
    // The response at the signal's frequency scales only the periodic part; the mean is added
    // unscaled, or dropped under AC coupling.
    const double response = front_end.Response(source.Frequency(comp));
    const double mean = front_end.AcCoupled() ? 0.0 : source.Mean(comp);
    // Noise scale in counts: the front end's noise factor times its counts per volt.
    const double noise = front_end.NoiseFactor() * front_end.CountsPerVolt();
    for (int k = 0; k < count; ++k) {
        double counts = front_end.Counts(source.PeriodicAt(t0 + k * dt, comp) * response + mean);
        // Random is drawn once per sample, in sample order, and only for a noisy source, so a copy
        // of the source replays the same sequence.
        if (source.NoisePeak() > 0)
            counts += source.Random() * noise;
        out[k * stride] = Convert(counts);
    }
    return out;
}

// One table row: the settings, the start t0 and spacing dt in picoseconds, the sample count and
// output stride, and whether the tape must serve it without generating.
struct Record {
    const char* what;
    SignalSettings signal;
    FrontEndSettings front_end;
    bool comp;
    Picoseconds t0;
    Picoseconds dt;
    int count;
    size_t stride;
    bool reused; // no new samples were generated for it
};

// Picoseconds per second; k20ns below is one 20 ns sample in picoseconds.
constexpr Picoseconds kSecond = 1'000'000'000'000;
constexpr Picoseconds k20ns = 20'000;
constexpr int kFull = 32256;

// 1 V at 0.5 V/div (64 counts), DC coupled, centred.
constexpr FrontEndSettings kFrontEnd{0xD0, 0xD2, 0x7F, 0x7F, 0x80};
// At 1 kHz the period is 1 ms, that is 1e9 ps or 50000 samples at 20 ns.
constexpr SignalSettings kSine{SignalShape::Sine, 1000.0, 1.0, 0.1, 0.0};

// Returns a copy of s with one byte field replaced through a pointer to member, so each row below
// changes exactly one setting of kFrontEnd.
FrontEndSettings With(FrontEndSettings s, uint8_t FrontEndSettings::*field, uint8_t value) {
    s.*field = value;
    return s;
}

TEST(ChannelTape, DeliversWhatAFreshGenerationDeliversAsSettingsChangeBetweenRecords) {
    const SignalSettings sine_1234{SignalShape::Sine, 1234.5, 1.0, 0.1, 0.0};
    const SignalSettings square{SignalShape::Square, 500.0, 0.5, -0.2, 0.0};
    const SignalSettings comp{SignalShape::Compensation, 0.0, 0.0, 0.0, 0.0};
    const SignalSettings dc{SignalShape::Dc, 0.0, 0.0, 0.3, 0.0};
    const FrontEndSettings fe = kFrontEnd;
    // Rows run in order against one tape, so each reused flag depends on the rows above: "same
    // start" is reused only because the first record generated those samples, while "1 ps off the
    // sample grid" is not, since no earlier sample lies on its times.
    const Record records[] = {
        {"first record", kSine, fe, false, kSecond, k20ns, kFull, 1, false},
        {"same start", kSine, fe, false, kSecond, k20ns, kFull, 1, true},
        {"10 us later: the tape grows by a period", kSine, fe, false, kSecond + 10'000'000, k20ns,
         kFull, 1, false},
        {"30 us later", kSine, fe, false, kSecond + 30'000'000, k20ns, kFull, 1, true},
        {"hundreds of periods later", kSine, fe, false, 778 * kSecond / 1000 + 987'640'000, k20ns,
         kFull, 1, true},
        {"back at the first start", kSine, fe, false, kSecond, k20ns, kFull, 1, true},
        {"every third position, shorter", kSine, fe, false, kSecond + 40'000, k20ns, 1000, 3, true},
        {"a full memory", kSine, fe, false, kSecond + 10'060'000, k20ns, 32768, 1, true},
        {"1 ps off the sample grid", kSine, fe, false, kSecond + 1, k20ns, kFull, 1, false},
        {"trigger level only", kSine, With(fe, &FrontEndSettings::trigger_dac, 0x30), false,
         kSecond + 1, k20ns, kFull, 1, true},
        {"amplitude",
         {SignalShape::Sine, 1000.0, 1.5, 0.1, 0.0},
         fe,
         false,
         kSecond + 1,
         k20ns,
         kFull,
         1,
         false},
        {"frequency without a whole-picosecond period", sine_1234, fe, false, kSecond, k20ns, kFull,
         1, false},
        {"same, a sample later", sine_1234, fe, false, kSecond + k20ns, k20ns, kFull, 1, false},
        {"same, further along", sine_1234, fe, false, kSecond + 7 * k20ns, k20ns, kFull, 1, true},
        {"range", sine_1234, With(fe, &FrontEndSettings::relay, 0xD1), false, kSecond, k20ns, kFull,
         1, false},
        {"gain", sine_1234, With(fe, &FrontEndSettings::gain_dac, 0x90), false, kSecond, k20ns,
         kFull, 1, false},
        {"coarse offset", sine_1234, With(fe, &FrontEndSettings::coarse, 0x82), false, kSecond,
         k20ns, kFull, 1, false},
        {"fine offset", sine_1234, With(fe, &FrontEndSettings::fine, 0x70), false, kSecond, k20ns,
         kFull, 1, false},
        {"AC coupling", sine_1234, With(fe, &FrontEndSettings::relay, 0x50), false, kSecond, k20ns,
         kFull, 1, false},
        {"filter", sine_1234, With(fe, &FrontEndSettings::relay, 0xF0), false, kSecond, k20ns,
         kFull, 1, false},
        {"ground", sine_1234, With(fe, &FrontEndSettings::relay, 0xD8), false, kSecond, k20ns,
         kFull, 1, false},
        {"shape and offset", square, fe, false, kSecond, k20ns, kFull, 1, false},
        {"sample clock", square, fe, false, kSecond, 1'000'000, kFull, 1, false},
        {"stopped sample clock", square, fe, false, kSecond, 0, 512, 1, false},
        {"compensation generator off", comp, fe, false, kSecond, 1'000'000, 4096, 1, false},
        {"compensation generator on", comp, fe, true, kSecond, 1'000'000, 4096, 1, false},
        {"DC", dc, fe, false, kSecond, 1'000'000, 4096, 1, false},
        {"DC at any start", dc, fe, false, 3 * kSecond + 17, 1'000'000, 4096, 1, true},
    };
    // One source and one tape serve every row; only their settings change between records.
    SignalSource source;
    ChannelTape tape;
    for (const Record& r : records) {
        SCOPED_TRACE(r.what);
        source.SetSettings(r.signal);
        const FrontEnd front_end(r.front_end);
        // None of these signals has noise, so Generated draws nothing from source and Fill then
        // sees the source in the same state.
        const auto expected = Generated(source, front_end, r.comp, r.t0, r.dt, r.count, r.stride);
        std::vector<uint8_t> delivered(expected.size(), kUntouched);
        // SamplesGenerated counts samples the tape has computed; an unchanged count means the
        // record came entirely from stored samples.
        const int64_t generated_before = tape.SamplesGenerated();
        tape.Fill(source, front_end, r.comp, r.t0, r.dt, r.count, delivered.data(), r.stride);
        EXPECT_EQ(delivered, expected);
        EXPECT_EQ(tape.SamplesGenerated() == generated_before, r.reused);
    }
}

TEST(ChannelTape, NoiseIsDrawnAfreshForEveryRecordOfAnUnchangedSignal) {
    // 0.1 V peak of noise at 0.5 V/div: 6.4 counts peak around the sine.
    const SignalSettings noisy{SignalShape::Sine, 1000.0, 1.0, 0.0, 0.1};
    // Seed 7 fixes the noise sequence, and the copy twin starts at the same point in it.
    SignalSource source(noisy, 7);
    SignalSource twin = source; // the same noise, drawn by the sample-by-sample generation
    const FrontEnd front_end(kFrontEnd);
    ChannelTape tape;
    std::vector<std::vector<uint8_t>> records;
    // Each Fill draws from source and each Generated from twin, kFull draws apiece, so the two
    // sequences stay in step across all three starts.
    for (const Picoseconds t0 : {kSecond, kSecond + 10'000'000, kSecond + 30'000'000}) {
        std::vector<uint8_t> delivered(kFull);
        tape.Fill(source, front_end, false, t0, k20ns, kFull, delivered.data(), 1);
        EXPECT_EQ(delivered, Generated(twin, front_end, false, t0, k20ns, kFull, 1));
        records.push_back(delivered);
    }
    // Refilling the first start must generate nothing: the noise is drawn anew but is not counted
    // as generated samples.
    const int64_t generated = tape.SamplesGenerated();
    std::vector<uint8_t> again(kFull);
    tape.Fill(source, front_end, false, kSecond, k20ns, kFull, again.data(), 1);
    EXPECT_EQ(tape.SamplesGenerated(), generated) << "the noise-free part is reused";
    // Against the same start without noise the deviations spread over the noise's peak, centred.
    SignalSource clean({SignalShape::Sine, 1000.0, 1.0, 0.0, 0.0});
    // The same sine without noise, so again minus quiet leaves only the noise in counts.
    const auto quiet = Generated(clean, front_end, false, kSecond, k20ns, kFull, 1);
    int differing = 0, lowest = 0, highest = 0;
    double sum = 0;
    for (int k = 0; k < kFull; ++k) {
        const int d = again[k] - quiet[k];
        // Compared against the first record at the same start, which had its own draws.
        differing += again[k] != records[0][k];
        lowest = std::min(lowest, d);
        highest = std::max(highest, d);
        sum += d;
    }
    EXPECT_GT(differing, kFull / 2) << "a repeated record has new noise";
    // 0.1 V at 64 counts per volt is 6.4 counts, so after rounding the deviations stay within ±7
    // and reach at least ±6 somewhere.
    EXPECT_GE(lowest, -7);
    EXPECT_LE(highest, 7);
    EXPECT_LE(lowest, -6);
    EXPECT_GE(highest, 6);
    // A mean within 0.1 count over kFull samples shows that the noise is centred on the signal.
    EXPECT_NEAR(sum / kFull, 0.0, 0.1);
}

} // namespace
} // namespace k740
