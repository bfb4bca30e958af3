// FPGA stream acceptance, the calibration memory as the instrument layer interprets it, the
// signals file and the service's command line.
#include "virtual-instrument/calibration_memory.h"
#include "virtual-instrument/fpga_stream.h"
#include "virtual-instrument/front_end.h"
#include "virtual-instrument/signals_file.h"
#include "zulepbd/service_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace k740 {
namespace {

// Each case starts from a fresh mode-2 stream with a 6000-byte body and makes one change to it.
// The checker must return the mode for an intact stream, and nothing once the framing, length or
// CRC no longer match.
TEST(FpgaStream, AcceptsExactlyACorrectStream) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"as built", [](auto&) {}, 2},
        {"trailing bytes are ignored", [](auto& s) { s.resize(s.size() + 900, 0xAB); }, 2},
        {"wrong sync byte", [](auto& s) { s[0] = 0xFE; }, std::nullopt},
        {"one byte short", [](auto& s) { s.pop_back(); }, std::nullopt},
        {"body bit flipped", [](auto& s) { s[500] ^= 0x10; }, std::nullopt},
        {"CRC byte flipped", [](auto& s) { s.back() ^= 1; }, std::nullopt},
        {"length field larger", [](auto& s) { s[3] += 1; }, std::nullopt},
        {"empty", [](auto& s) { s.clear(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        auto stream = MakeFpgaStream(2, 6000);
        c.change(stream);
        EXPECT_EQ(CheckFpgaStream(stream.data(), stream.size()), c.expected) << c.what;
    }
    for (int mode = 0; mode <= 2; ++mode) {
        const auto stream = MakeFpgaStream(mode, 17);
        EXPECT_EQ(CheckFpgaStream(stream.data(), stream.size()), mode);
    }
}

// Only modes 0 to 2 are accepted. Mode 3 is built with its own valid CRC, so the refusal can only
// come from the mode value.
TEST(FpgaStream, ModeAboveTwoIsRefusedEvenWithAMatchingCrc) {
    const auto stream = MakeFpgaStream(3, 100);
    EXPECT_EQ(CheckFpgaStream(stream.data(), stream.size()), std::nullopt);
}

// Bytes 1 to 4 carry the body length shifted left by four bits, most significant byte first:
// 0x12345 is stored as 0x00123450.
TEST(FpgaStream, LengthFieldIsThePackedTwentyFourBitForm) {
    const auto stream = MakeFpgaStream(0, 0x12345);
    EXPECT_EQ(stream[1], 0x00);
    EXPECT_EQ(stream[2], 0x12);
    EXPECT_EQ(stream[3], 0x34);
    EXPECT_EQ(stream[4], 0x50);
    EXPECT_EQ(stream.size(), 0x12345u + 20);
}

uint8_t Hi(uint16_t w) {
    return static_cast<uint8_t>(w >> 8);
}
uint8_t Lo(uint16_t w) {
    return static_cast<uint8_t>(w);
}

// Linear interpolation between the points at gain DAC 176 and 255, as the host computes it.
double Interp(double a, double b, double g) {
    // The fraction is truncated toward zero. With a = 10 and b = 20, g = 176 gives 10, g = 255
    // gives 20, and g = 215 gives trunc(10 + 39 * 10 / 79) = 14.
    return std::trunc(a + (g - 176) * (b - a) / 79);
}

TEST(Calibration, DefaultMemoryPassesAndDescribesTheModel) {
    const CalibrationWords w = DefaultCalibration();
    ASSERT_TRUE(CalibrationChecks(w));
    constexpr int kMap[9] = {8, 7, 3, 0, 1, 2, 4, 5, 6};
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_DOUBLE_EQ(w[34 + ch] / 255.0, 10.0);
        for (int r = 0; r < 9; ++r) {
            // Both channels' gain DACs for a range share one word, channel 0 in the high byte and
            // channel 1 in the low byte.
            const uint16_t gains = w[10 + kMap[r]];
            const uint8_t g = ch == 0 ? Hi(gains) : Lo(gains);
            EXPECT_EQ(g, kNominalGainDac);
            EXPECT_EQ(Hi(w[19 + kMap[r]]), kNominalGainDac);
            // j is the position of r within its group of three ranges. Zero and gain points are
            // stored once per channel and position, so ranges 0, 3 and 6 share them.
            const int j = r % 3;
            // The low bytes are interpolated, scaled by ten and truncated, then the interpolated
            // high bytes are added. Words from 28 are the points at 176 and words from 46 are the
            // points at 255.
            const double zero =
                std::trunc(Interp(Lo(w[28 + 3 * ch + j]), Lo(w[46 + 3 * ch + j]), g) * 10.0) +
                Interp(Hi(w[28 + 3 * ch + j]), Hi(w[46 + 3 * ch + j]), g);
            EXPECT_EQ(zero, kZeroPosition) << "channel " << ch << " range " << r;
            // A change of range within a group keeps the voltage of the trace position: the
            // relative gain of a step is proportional to its volts per division.
            const double gain = Interp(w[36 + 3 * ch + j], w[52 + 3 * ch + j], g) / 65535.0;
            // The reference is the last range of r's group, 3 * (r / 3) + 2. For r = 4 that is
            // range 5, so gain / VoltsPerDivision(4) must equal 1 / VoltsPerDivision(5).
            EXPECT_NEAR(gain / VoltsPerDivision(r), 1.0 / VoltsPerDivision(3 * (r / 3) + 2), 1e-4);
        }
        // Channel 0 uses words 42 and 43, channel 1 uses words 44 and 45. Their low bytes give the
        // offset, and their high bytes minus that offset give the scale.
        const double offset = Interp(Lo(w[42 + 2 * ch]), Lo(w[43 + 2 * ch]), kNominalGainDac);
        const double scale =
            Interp(Hi(w[42 + 2 * ch]), Hi(w[43 + 2 * ch]), kNominalGainDac) - offset;
        // The calibrated trigger DAC of screen level 128 switches the comparator at 128 counts.
        FrontEndSettings s;
        s.trigger_dac = static_cast<uint8_t>(scale * 128 / 255 + offset);
        // The cast to uint8_t drops the fraction of the DAC value, so the switching point may land
        // about a count from 128.
        EXPECT_NEAR(FrontEnd(s).TriggerCounts(), 128, 1.1);
    }
    EXPECT_EQ(Lo(w[58]), kPhaseWindowLow);
    EXPECT_EQ(Hi(w[58]), kPhaseWindowHigh);
    EXPECT_GE(kPhaseWindowHigh - kPhaseWindowLow, 100) << "every phase of interleave 100";
}

// A block passes only when its 16-bit sum wraps to zero and its 32-bit sum does not; all zeros
// fail the second rule.
TEST(Calibration, CheckNeedsZero16BitSumAndNonzero32BitSum) {
    EXPECT_FALSE(CalibrationChecks(CorruptCalibration()));
    CalibrationWords zeros{};
    EXPECT_FALSE(CalibrationChecks(zeros));
    CalibrationWords wrapped{};
    // 0x8000 + 0x8000 = 0x10000, which is zero in sixteen bits but not in thirty-two, so this
    // block passes.
    wrapped[0] = 0x8000;
    wrapped[1] = 0x8000;
    EXPECT_TRUE(CalibrationChecks(wrapped));
}

TEST(SignalsFile, ParsesChannelsFaultsAndSections) {
    SignalsFile f;
    std::string error;
    ASSERT_TRUE(ParseSignalsFile(R"(# demo
A square frequency=2000 amplitude=0.25 offset=-0.1   # trailing comment
B sine noise=0.05
EXT dc offset=3
seed 9
[device 5]
A comp
failed-port-tests 2
identification 0x21
[device 7]
corrupt-calibration
failing-fpga
[usb]
B triangle frequency=5
)",
                                 &f, &error))
        << error;
    EXPECT_EQ(f.defaults.channels[0].shape, SignalShape::Square);
    EXPECT_DOUBLE_EQ(f.defaults.channels[0].frequency, 2000);
    EXPECT_DOUBLE_EQ(f.defaults.channels[0].amplitude, 0.25);
    EXPECT_DOUBLE_EQ(f.defaults.channels[0].offset, -0.1);
    EXPECT_EQ(f.defaults.channels[1].shape, SignalShape::Sine);
    EXPECT_DOUBLE_EQ(f.defaults.channels[1].noise, 0.05);
    EXPECT_DOUBLE_EQ(f.defaults.channels[1].amplitude, 0.5) << "unnamed values keep B's defaults";
    EXPECT_DOUBLE_EQ(f.defaults.channels[1].frequency, 500);
    EXPECT_EQ(f.defaults.external.shape, SignalShape::Dc);
    // ForDevice starts from the top-level settings, including the seed, and applies that device's
    // section over them.
    const InstrumentOptions five = f.ForDevice(5);
    EXPECT_EQ(five.channels[0].shape, SignalShape::Compensation);
    EXPECT_EQ(five.channels[1].shape, SignalShape::Sine) << "sections start from the defaults";
    EXPECT_EQ(five.failed_port_tests, 2);
    EXPECT_EQ(five.identification, 0x21);
    EXPECT_EQ(five.seed, 9u);
    EXPECT_TRUE(f.ForDevice(7).corrupt_calibration);
    EXPECT_TRUE(f.ForDevice(7).fail_fpga);
    EXPECT_FALSE(f.ForDevice(3).fail_fpga);
    // Lines after [usb] fill usb_options rather than the defaults, and the section's presence sets
    // usb.
    EXPECT_TRUE(f.usb);
    EXPECT_EQ(f.usb_options.channels[1].shape, SignalShape::Triangle);
}

TEST(SignalsFile, RejectsBadLinesNamingTheLine) {
    const char* bad[] = {
        "A wobble",
        "A sine frequency=-5",
        "A sine frequency=abc",
        "A sine colour=3",
        "A sine amplitude",
        "C sine",
        "failed-port-tests 4",
        "identification 256",
        "[device 16]",
        "[device x]",
        "[printer]",
        "corrupt-calibration now",
        "A sine frequency=inf",
    };
    for (const char* line : bad) {
        SignalsFile f;
        std::string error;
        EXPECT_FALSE(ParseSignalsFile(std::string("# first\n") + line + "\n", &f, &error)) << line;
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << line << ": " << error;
    }
}

TEST(ServiceOptions, CommandLineOverridesTheSettingsFilePerDevice) {
    ServiceOptions o;
    std::string error;
    ASSERT_TRUE(
        ParseServiceOptions({"--devices", "0,5,9", "--corrupt-calibration", "5", "--failing-fpga",
                             "9,3", "--identification", "0=0x21", "--failed-port-tests", "5=1,9=2"},
                            &o, &error))
        << error;
    SignalsFile signals;
    ASSERT_TRUE(ParseSignalsFile("[device 5]\nfailed-port-tests 3\nidentification 0x40\n", &signals,
                                 &error));
    const auto served = ServedInstruments(o, signals);
    // Device 3 appears in --failing-fpga but not in --devices, so only the three listed devices
    // are served.
    ASSERT_EQ(served.size(), 3u);
    EXPECT_EQ(served.at(0).identification, 0x21);
    EXPECT_TRUE(served.at(5).corrupt_calibration);
    // Failed-port-tests for device 5 comes from the command line, 1 over the file's 3. Its
    // identification is set only in the file and stays 0x40.
    EXPECT_EQ(served.at(5).failed_port_tests, 1);
    EXPECT_EQ(served.at(5).identification, 0x40);
    EXPECT_TRUE(served.at(9).fail_fpga);
    EXPECT_EQ(served.at(9).failed_port_tests, 2);
    EXPECT_FALSE(served.at(0).fail_fpga);
    EXPECT_NE(served.at(0).seed, served.at(5).seed);

    ServiceOptions defaults;
    ASSERT_TRUE(ParseServiceOptions({}, &defaults, &error));
    EXPECT_EQ(defaults.devices, std::vector<unsigned>{0});
}

TEST(ServiceOptions, RejectsUnknownOptionsAndBadValues) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frobnicate"},
        {"--devices"},
        {"--devices", "16"},
        {"--devices", "1,,2"},
        {"--devices", "-1"},
        {"--identification", "1"},
        {"--identification", "1=300"},
        {"--failed-port-tests", "0=4"},
        {"stray"},
    };
    for (const auto& args : bad) {
        ServiceOptions o;
        std::string error;
        EXPECT_FALSE(ParseServiceOptions(args, &o, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace k740
