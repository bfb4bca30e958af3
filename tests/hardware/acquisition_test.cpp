// The acquisition engine seen through the registers in virtual time: real-time records of known
// signals, trigger level and slope, status bits, forced triggers, equivalent-time phase, HT
// pre-trigger records, roll streaming with overrun, the compensation generator and the front end.
#include "instrument_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <numbers>
#include <set>

namespace k740 {
namespace {

using test::InstrumentHost;
using test::Nanoseconds;

constexpr int kClock10us = 9;
constexpr int kClock20ns = 1;

InstrumentOptions SineOnA(double frequency, double amplitude, double offset = 0.0) {
    InstrumentOptions o;
    o.channels[0] = {SignalShape::Sine, frequency, amplitude, offset, 0.0};
    o.channels[1] = {SignalShape::Dc, 0.0, 0.0, 0.0, 0.0};
    return o;
}

// Instrument configured for mode 0 with both channels centred, A at `range`, trigger on A.
void Prepare(InstrumentHost& h, int range, int level, bool rising, int mode = 0) {
    ASSERT_TRUE(h.Configure(mode));
    for (int ch = 0; ch < 2; ++ch) {
        h.SetRelay(ch, ch == 0 ? range : 8);
        h.SetDac(ch, 0, 0xD2);
        h.SetDac(ch, 1, 0x7F);
        h.SetDac(ch, 2, 0x7F);
    }
    h.SetDac(0, 3, InstrumentHost::TriggerDac(level));
    h.Write(4, rising ? 0x03 : 0x02);
    h.Write(5, 0x00);
}

std::vector<int> RisingCrossings(const std::vector<uint8_t>& s, size_t count, int level) {
    std::vector<int> at;
    for (size_t i = 1; i < count; ++i)
        if (s[i - 1] < level && s[i] >= level)
            at.push_back(static_cast<int>(i));
    return at;
}

TEST(Acquisition, RealTimeSineHasThePeriodAndAmplitudeOfTimeBaseAndRange) {
    // 1 kHz sampled every 10 us: 100 samples per period. 1 V peak at 0.5 V/div: 64 counts.
    InstrumentHost h(SineOnA(1000.0, 1.0));
    Prepare(h, 5, 128, true);
    h.Arm(4, kClock10us);
    ASSERT_TRUE(h.WaitComplete(1e-3));
    const auto s = h.Retrieve(2048);
    ASSERT_FALSE(s.empty());
    const auto [lo, hi] = std::minmax_element(s.begin(), s.begin() + 2048);
    EXPECT_NEAR(*hi, 128 + 64, 2);
    EXPECT_NEAR(*lo, 128 - 64, 2);
    const auto crossings = RisingCrossings(s, 2048, 128);
    ASSERT_GE(crossings.size(), 19u);
    for (size_t i = 1; i < crossings.size(); ++i)
        EXPECT_NEAR(crossings[i] - crossings[i - 1], 100, 1);
    // Channel B carries 0 V: the centre line.
    EXPECT_EQ(s[32768 + 10], 128);
}

TEST(Acquisition, RecordStartsWhereTheComparatorCrossesTheLevelWithTheChosenSlope) {
    struct Case {
        int level;
        bool rising;
    };
    for (const Case& c :
         {Case{128, true}, Case{128, false}, Case{170, true}, Case{90, false}, Case{100, true}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " rising " << c.rising);
        InstrumentHost h(SineOnA(1000.0, 1.0));
        Prepare(h, 5, c.level, c.rising);
        // Arm at an arbitrary point of the period.
        h.clock.Advance(Nanoseconds(0.37e-3));
        h.Arm(1, kClock10us);
        ASSERT_TRUE(h.WaitComplete(1e-3));
        const auto s = h.Retrieve(512);
        EXPECT_NEAR(s[0], c.level, 3);
        if (c.rising)
            EXPECT_GT(s[3], s[0]);
        else
            EXPECT_LT(s[3], s[0]);
    }
}

// A level just below a triangle's or a sine's peak: the signal is above it for a few microseconds
// of each period, far less than the search passes over at once. Every record still triggers at
// the first peak after it is armed, wherever in the period that is.
TEST(Acquisition, ALevelJustBelowThePeakTriggersAtTheFirstPeak) {
    for (const SignalShape shape : {SignalShape::Triangle, SignalShape::Sine}) {
        SCOPED_TRACE(SignalShapeName(shape));
        InstrumentOptions options = SineOnA(1000.0, 1.0);
        options.channels[0].shape = shape;
        InstrumentHost h(options);
        // 1 V peak at 0.5 V/div: the peak is at 192.
        Prepare(h, 5, 191, true);
        for (int record = 0; record < 20; ++record) {
            h.clock.Advance(Nanoseconds(37e-6 * record));
            h.Arm(1, kClock20ns);
            const int64_t armed = h.clock.Now();
            // Polled every 50 us, as a program that rests between its looks.
            ASSERT_TRUE(h.WaitComplete(50e-6, 1000));
            // One period at most to the peak, the record's 10 us and one polling step.
            EXPECT_LE(h.clock.Now() - armed, Nanoseconds(1e-3 + 10.24e-6 + 50e-6))
                << "record " << record;
        }
    }
}

TEST(Acquisition, StatusRunsArmedTriggeredCompleteAndNormalModeWaitsForEver) {
    InstrumentHost h(SineOnA(1000.0, 1.0));
    Prepare(h, 5, 128, true);
    // A full 512-sample record at 10 us takes 5.12 ms after the trigger.
    h.Arm(1, kClock10us);
    EXPECT_EQ(h.Status(), 0x80);
    h.clock.Advance(Nanoseconds(1.5e-3));
    EXPECT_EQ(h.Status(), 0xC0);
    h.clock.Advance(Nanoseconds(5e-3));
    EXPECT_EQ(h.Status(), 0x40);

    // The level above the signal: nothing ever triggers until a forced trigger.
    h.SetDac(0, 3, InstrumentHost::TriggerDac(250));
    h.Arm(1, kClock10us);
    for (int i = 0; i < 50; ++i) {
        h.clock.Advance(Nanoseconds(0.1));
        ASSERT_EQ(h.Status(), 0x80);
    }
    h.Force();
    EXPECT_EQ(h.Status(), 0xC0);
    ASSERT_TRUE(h.WaitComplete(1e-3));
    // Without a configuration the acquisition never completes.
    h.Write(0, 0x64);
    h.Arm(1, kClock10us);
    h.clock.Advance(Nanoseconds(1.0));
    EXPECT_EQ(h.Status(), 0x80);
}

TEST(Acquisition, EquivalentTimePhaseTellsWhereTheRecordWasReallySampled) {
    // 2 MHz at 20 ns per sample: 25 samples per period; with interleave 10 the reconstruction has
    // 250 positions per period, each 2 ns apart.
    constexpr int kFactor = 10;
    constexpr double kFrequency = 2e6;
    InstrumentHost h(SineOnA(kFrequency, 1.0));
    Prepare(h, 5, 128, true);
    h.Write(5, 0x80);
    std::set<int> phases;
    for (int record = 0; record < 200; ++record) {
        h.clock.Advance(Nanoseconds(1.3e-6));
        h.Arm(1, kClock20ns);
        ASSERT_TRUE(h.WaitComplete(1e-6));
        const int raw = h.Read(11);
        ASSERT_GE(raw, kPhaseWindowLow);
        ASSERT_LT(raw, kPhaseWindowHigh);
        const int phase = (raw - kPhaseWindowLow) * kFactor / (kPhaseWindowHigh - kPhaseWindowLow);
        phases.insert(phase);
        const auto s = h.Retrieve(512, static_cast<uint16_t>(phase), kFactor);
        // Position p stands for p * 2 ns after the trigger at the rising zero crossing.
        for (int p = phase; p < 512; p += kFactor) {
            const double t = p * 20e-9 / kFactor;
            const double ideal = 128 + 64 * std::sin(2 * std::numbers::pi * kFrequency * t);
            ASSERT_NEAR(s[p], ideal, 3.0) << "record " << record << " position " << p;
        }
        // Positions of other phases were not filled.
        EXPECT_EQ(s[(phase + 1) % kFactor], 0);
    }
    EXPECT_EQ(phases.size(), static_cast<size_t>(kFactor));
}

// The inspection counts the normal and HT records fetched (what a soak run reports as records
// per second); a refused request and a roll block are no record.
TEST(Acquisition, InspectionCountsTheRecordsRead) {
    InstrumentHost h(SineOnA(1000.0, 1.0));
    Prepare(h, 5, 128, true);
    const auto read = [&h] { return GetU32(&h.host.Inspect(0)[40]); };
    EXPECT_EQ(read(), 0u);
    h.Arm(1, kClock10us);
    ASSERT_TRUE(h.WaitComplete(1e-3));
    ASSERT_FALSE(h.Retrieve(512).empty());
    ASSERT_FALSE(h.Retrieve(512, 0, 2).empty());
    EXPECT_TRUE(h.Retrieve(512, 0, 0).empty()) << "step 0 is refused";
    ASSERT_FALSE(h.Retrieve(0, 0, 1, kRequestPreTriggerData).empty());
    ASSERT_FALSE(h.Retrieve(0, 0, 1, kRequestRollData).empty());
    EXPECT_EQ(read(), 3u);
}

TEST(Acquisition, HtRecordHoldsThePreTriggerPartBeforeTheTrigger) {
    InstrumentHost h(SineOnA(1000.0, 1.0));
    Prepare(h, 5, 128, true, 1);
    h.Arm(32, kClock10us);
    ASSERT_TRUE(h.WaitComplete(10e-3, 100));
    const auto s = h.Retrieve(0, 0, 1, kRequestPreTriggerData);
    ASSERT_EQ(s.size(), 65536u);
    constexpr int kTrigger = 32 * 512;
    EXPECT_NEAR(s[kTrigger], 128, 3);
    EXPECT_NEAR(s[kTrigger - 25], 64, 3) << "a quarter period before the rising crossing";
    EXPECT_NEAR(s[kTrigger + 25], 192, 3);
    EXPECT_NEAR(s[kTrigger - 16000], s[kTrigger], 3) << "160 whole periods earlier";
    EXPECT_NEAR(s[32767], s[32767 - 100], 3);
}

TEST(Acquisition, RollStreamsAtTheRollRateAndFlagsAnOverrun) {
    InstrumentHost h(SineOnA(1.0, 1.0));
    Prepare(h, 5, 128, true, 2);
    // Code 6: 500 samples per second.
    h.Write(13, 0);
    h.Write(12, 0x20);
    h.Write(3, 6);
    h.Write(12, 0xA0);
    auto read_block = [&] {
        const auto b = h.Retrieve(0, 0, 1, kRequestRollData);
        return std::make_pair(b[0] | b[1] << 8, static_cast<int>(b[32768]));
    };
    h.clock.Advance(Nanoseconds(1.0));
    auto [n, overrun] = read_block();
    EXPECT_EQ(n, 500);
    EXPECT_EQ(overrun, 0);
    h.clock.Advance(Nanoseconds(0.1));
    std::tie(n, overrun) = read_block();
    EXPECT_EQ(n, 50);
    EXPECT_EQ(overrun, 0);
    // More than the FIFO holds (32766 samples = 65.5 s) between two reads.
    h.clock.Advance(Nanoseconds(70.0));
    std::tie(n, overrun) = read_block();
    EXPECT_EQ(n, kRollCapacity);
    EXPECT_EQ(overrun, 1);
    h.clock.Advance(Nanoseconds(0.01));
    std::tie(n, overrun) = read_block();
    EXPECT_EQ(n, 5);
    EXPECT_EQ(overrun, 0);
    // Stopping ends the stream.
    h.Write(12, 0x20);
    h.clock.Advance(Nanoseconds(1.0));
    EXPECT_EQ(read_block().first, 0);
}

TEST(Acquisition, RollSamplesFollowTheSignal) {
    InstrumentHost h(SineOnA(1.0, 1.0));
    Prepare(h, 5, 128, true, 2);
    h.Write(3, 5); // 1000 samples per second: 1000 per period of the 1 Hz sine
    h.Write(12, 0xA0);
    h.clock.Advance(Nanoseconds(1.0));
    const auto b = h.Retrieve(0, 0, 1, kRequestRollData);
    ASSERT_EQ(b[0] | b[1] << 8, 1000);
    // Sample i (from position 2) is taken at (i + 1) ms.
    EXPECT_NEAR(b[2 + 249], 192, 1);
    EXPECT_NEAR(b[2 + 749], 64, 1);
}

TEST(Acquisition, CompensationGeneratorFeedsACompInputOnlyWhileOn) {
    InstrumentOptions o;
    o.channels[0] = {SignalShape::Dc, 0.0, 0.0, 0.0, 0.0};
    o.channels[1] = {SignalShape::Compensation, 0.0, 0.0, 0.0, 0.0};
    InstrumentHost h(o);
    Prepare(h, 6, 128, true);
    h.SetRelay(1, 6); // 1 V/div: the 1 V square spans 32 counts
    auto record = [&] {
        h.Arm(1, kClock10us);
        h.Force();
        EXPECT_TRUE(h.WaitComplete(1e-3));
        const auto s = h.Retrieve(512);
        return std::vector<uint8_t>(s.begin() + 32768, s.begin() + 32768 + 512);
    };
    const auto off = record();
    EXPECT_EQ(*std::min_element(off.begin(), off.end()), 128);
    EXPECT_EQ(*std::max_element(off.begin(), off.end()), 128);
    h.Write(4, 0x80 | 0x03);
    const auto on = record();
    EXPECT_EQ(*std::min_element(on.begin(), on.end()), 128);
    EXPECT_EQ(*std::max_element(on.begin(), on.end()), 160);
    EXPECT_NEAR(static_cast<double>(RisingCrossings(on, 512, 144).size()), 5, 1)
        << "1 kHz over 5.12 ms";
}

TEST(Acquisition, FrontEndScalesOffsetsCouplesGroundsAndClips) {
    // A 0.3 V DC input; each case gives the relay and DAC settings and the expected count.
    struct Case {
        const char* what;
        int range;
        bool dc;
        bool ground;
        uint8_t gain;
        uint8_t coarse;
        uint8_t fine;
        int expected;
    };
    const Case cases[] = {
        {"0.3 V at 0.1 V/div", 3, true, false, 0xD2, 0x7F, 0x7F, 128 + 96},
        {"0.3 V at 1 V/div", 6, true, false, 0xD2, 0x7F, 0x7F, 128 + 10},
        {"AC coupling removes DC", 3, false, false, 0xD2, 0x7F, 0x7F, 128},
        {"ground", 3, true, true, 0xD2, 0x7F, 0x7F, 128},
        {"one coarse step is ten counts", 6, true, false, 0xD2, 0x80, 0x7F, 128 + 10 + 10},
        {"one fine step is one count", 6, true, false, 0xD2, 0x7F, 0x7C, 128 + 10 - 3},
        {"gain DAC scales", 3, true, false, 0x69, 0x7F, 0x7F, 128 + 48},
        {"clips at 255", 0, true, false, 0xD2, 0x7F, 0x7F, 255},
        {"clips at 0", 6, true, false, 0xD2, 0x60, 0x7F, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstrumentOptions o;
        o.channels[0] = {SignalShape::Dc, 0.0, 0.0, 0.3, 0.0};
        InstrumentHost h(o);
        Prepare(h, 5, 128, true);
        h.SetRelay(0, c.range, c.dc, false, c.ground);
        h.SetDac(0, 0, c.gain);
        h.SetDac(0, 1, c.coarse);
        h.SetDac(0, 2, c.fine);
        h.Arm(1, kClock10us);
        h.Force();
        ASSERT_TRUE(h.WaitComplete(1e-3));
        EXPECT_EQ(h.Retrieve(512)[100], c.expected);
    }
}

TEST(Acquisition, CounterTriggerWaitsForTheSecondConditionAndCountsMainEdges) {
    // A: 1 kHz sine; B: 100 Hz square. Second condition: B rising; trigger on the third rising
    // edge of A after it.
    InstrumentOptions o = SineOnA(1000.0, 1.0);
    o.channels[1] = {SignalShape::Square, 100.0, 1.0, 0.0, 0.0};
    InstrumentHost h(o);
    Prepare(h, 5, 128, true);
    h.SetDac(1, 3, InstrumentHost::TriggerDac(128));
    h.Write(5, 0x40 | 0x08 | 0x04);
    const uint16_t raw = static_cast<uint16_t>(~3 & 0x7FFF);
    h.Write(8, static_cast<uint8_t>(raw));
    h.Write(9, static_cast<uint8_t>(raw >> 8));
    // B rises at 0, 10, 20 ms; arm at 1.5 ms so the next B edge is at 10 ms.
    h.clock.Advance(Nanoseconds(1.5e-3));
    const double armed = h.port.Instrument(0)->Now();
    h.Arm(1, kClock10us);
    ASSERT_TRUE(h.WaitComplete(0.1e-3, 1000));
    // A rises at 10, 11, 12 ms: the third edge after B's is at 12 ms, and the record of 512
    // samples at 10 us is complete 5.12 ms later.
    EXPECT_NEAR(h.port.Instrument(0)->Now() - armed, 12e-3 - 1.5e-3 + 5.12e-3, 0.15e-3);
    const auto s = h.Retrieve(512);
    EXPECT_NEAR(s[0], 128, 3);
}

TEST(Acquisition, TimeTriggerNeedsAQuietSpanOfConstantZeroSamplesBeforeTheEdge) {
    // Rising edges of a 1 kHz sine come every 100 samples of 10 us.
    struct Case {
        uint16_t samples;
        bool triggers;
    };
    for (const Case& c : {Case{50, true}, Case{99, true}, Case{101, false}, Case{150, false}}) {
        SCOPED_TRACE(c.samples);
        InstrumentHost h(SineOnA(1000.0, 1.0));
        Prepare(h, 5, 128, true);
        h.Write(4, 0x40 | 0x03);
        const uint16_t raw = static_cast<uint16_t>(~c.samples & 0x7FFF);
        h.Write(6, static_cast<uint8_t>(raw));
        h.Write(7, static_cast<uint8_t>(raw >> 8));
        h.Arm(1, kClock10us);
        EXPECT_EQ(h.WaitComplete(1e-3, 50), c.triggers);
    }
}

TEST(Acquisition, RecordsWithChangesBetweenThemEqualThoseOfAFreshInstrument) {
    // One instrument keeps recording while time moves on and settings change; for every record a
    // new instrument with the same settings, forced at the same instant, must deliver the same
    // bytes on both channels.
    struct Step {
        const char* what;
        int64_t advance_ns;
        int clock_code;
        std::function<void(InstrumentHost&)> change;
    };
    const auto none = [](InstrumentHost&) {};
    const auto signal = [](int channel, SignalSettings s) {
        return [=](InstrumentHost& h) { h.port.Instrument(0)->Signal(channel).SetSettings(s); };
    };
    const Step steps[] = {
        {"first record", 1'000'000, kClock20ns, none},
        {"10 us later", 10'000, kClock20ns, none},
        {"1.23 ms later", 1'230'000, kClock20ns, none},
        {"7 ns later, off the sample grid", 7, kClock20ns, none},
        {"range of A", 2'000'000, kClock20ns, [](InstrumentHost& h) { h.SetRelay(0, 4); }},
        {"offset of B", 2'000'000, kClock20ns, [](InstrumentHost& h) { h.SetDac(1, 1, 0x85); }},
        {"gain of A", 2'000'000, kClock20ns, [](InstrumentHost& h) { h.SetDac(0, 0, 0x90); }},
        {"fine offset of A", 2'000'000, kClock20ns,
         [](InstrumentHost& h) { h.SetDac(0, 2, 0x70); }},
        {"B AC coupled and filtered", 2'000'000, kClock20ns,
         [](InstrumentHost& h) { h.SetRelay(1, 7, false, true); }},
        {"A grounded", 2'000'000, kClock20ns,
         [](InstrumentHost& h) { h.SetRelay(0, 4, true, false, true); }},
        {"A back on its input", 2'000'000, kClock20ns, [](InstrumentHost& h) { h.SetRelay(0, 4); }},
        {"signal on A", 2'000'000, kClock20ns, signal(0, {SignalShape::Sine, 1000.0, 0.4, 0.2, 0})},
        {"signal on B", 2'000'000, kClock20ns,
         signal(1, {SignalShape::Triangle, 3000.0, 0.5, 0.0, 0})},
        {"sample clock", 2'000'000, kClock10us, none},
        {"compensation generator on", 400'000'000, kClock10us,
         [](InstrumentHost& h) {
             h.port.Instrument(0)->Signal(0).SetSettings({SignalShape::Compensation, 0, 0, 0, 0});
             h.Write(4, 0x83);
         }},
    };
    const InstrumentOptions options;
    InstrumentHost kept(options);
    Prepare(kept, 5, 128, true);
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].what);
        steps[i].change(kept);
        kept.clock.Advance(steps[i].advance_ns);
        InstrumentHost fresh(options);
        Prepare(fresh, 5, 128, true);
        for (size_t j = 0; j <= i; ++j)
            steps[j].change(fresh);
        fresh.clock.Advance(kept.clock.Now());
        std::vector<uint8_t> records[2];
        for (InstrumentHost* h : {&kept, &fresh}) {
            h->Arm(63, steps[i].clock_code);
            h->Force();
            ASSERT_TRUE(h->WaitComplete(1e-3));
            records[h == &fresh] = h->Retrieve(63 * 512);
        }
        ASSERT_EQ(records[0].size(), 65536u);
        EXPECT_EQ(records[0], records[1]);
    }
}

TEST(Acquisition, PositionsARequestLeavesWithoutASampleReadZero) {
    // A record of 1024 samples: 0.3 V DC on A at 0.1 V/div reads 224, B (0 V) reads 128.
    InstrumentOptions o;
    o.channels[0] = {SignalShape::Dc, 0.0, 0.0, 0.3, 0.0};
    o.channels[1] = {SignalShape::Dc, 0.0, 0.0, 0.0, 0.0};
    InstrumentHost h(o);
    Prepare(h, 3, 128, true);
    h.Arm(2, kClock10us);
    h.Force();
    ASSERT_TRUE(h.WaitComplete(1e-3));
    struct Case {
        int length;
        int first;
        int step;
    };
    const Case cases[] = {{512, 0, 1}, {2048, 0, 1}, {512, 100, 1}, {512, 3, 4}, {100, 200, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " from " << c.first << " every " << c.step);
        std::vector<uint8_t> transfer(65536, 0xEE);
        const uint8_t request[6] = {
            static_cast<uint8_t>(c.length), static_cast<uint8_t>(c.length >> 8),
            static_cast<uint8_t>(c.first),  0,
            static_cast<uint8_t>(c.step),   0};
        std::copy(std::begin(request), std::end(request), transfer.begin());
        h.host.WriteAddress(13);
        ASSERT_TRUE(h.host.Request(kRequestScopeData, {}, transfer.data(), 65536));
        int wrong = 0;
        for (int p = 0; p < 32768; ++p) {
            const bool sampled = p >= c.first && p < c.length && (p - c.first) % c.step == 0 &&
                                 (p - c.first) / c.step < 1024;
            wrong += transfer[p] != (sampled ? 224 : 0);
            wrong += transfer[32768 + p] != (sampled ? 128 : 0);
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
} // namespace k740
