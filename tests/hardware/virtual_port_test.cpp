// The virtual port as the instrument layer drives it: detection with its echo, identification and
// port-mode test, the host-attached bit, relay/DAC decoding through the EPP registers, FPGA
// configuration, the calibration memory, the printer owning the port, and bad requests.
#include "port_requests.h"
#include "virtual-instrument/fpga_stream.h"

#include <gtest/gtest.h>

namespace k740 {
namespace {

using test::PortHost;
using test::Words;

// Device detection as the host runs it; returns the sixteen device words.
std::array<uint16_t, 16> Detect(PortHost& host) {
    // Device words stay 0 for addresses that fail the echo.
    std::array<uint16_t, 16> list{};
    // Mode 3 and then mode 1 are selected before probing. Mode 3 is also re-selected after each
    // device, before its control register is restored.
    host.SelectMode(3);
    host.SelectMode(1);
    for (unsigned a = 0; a < 16; ++a) {
        // The control register reads back inverted, so v is the value last written to it. Device 5
        // in the next test reads 0x8F, which gives v = 0x70.
        const uint8_t v = static_cast<uint8_t>(~host.Read(a, 1));
        host.Write(a, 1, 0x50);
        // A present device echoes the complement: writing 0x50 reads back 0xAF.
        if (host.Read(a, 1) != 0xAF) {
            host.SelectMode(3);
            continue;
        }
        host.Write(a, 0, 0xF0);
        // This word is the one the tests compare with the identification option, for example 0x20
        // by default and 0x31 for the other device.
        uint16_t word = host.Read(a, 0);
        host.Write(a, 0, 0xF4);
        if (word != 0) {
            uint8_t pattern = v & 0xF0;
            int failures = 0;
            host.SelectMode(0);
            // The pattern alternates between v & 0xF0 inverted and its complement over five
            // rounds. After each failed round the port is reset to mode 3 and then switched to
            // mode 1, then mode 2. The third failure ends the test, so failures is capped at 3.
            for (int i = 0; i < 5; ++i) {
                pattern = static_cast<uint8_t>(~pattern & 0xF0);
                host.Write(a, 1, pattern);
                if (static_cast<uint8_t>(~host.Read(a, 1)) != pattern) {
                    const bool give_up = failures == 2;
                    ++failures;
                    if (give_up)
                        break;
                    host.SelectMode(3);
                    host.SelectMode(static_cast<uint32_t>(failures));
                }
            }
            // The failure count fills bits 8 and 9. Bit 0x1000 records that control bit 0x20 was
            // already set, meaning another host was attached. For device 5, the word 0x20 with v =
            // 0x70 becomes 0x1020.
            word |= static_cast<uint16_t>(failures << 8);
            if (v & 0x20)
                word |= 0x1000;
        }
        list[a] = word;
        host.SelectMode(3);
        // Writing v back leaves the control register as it was found, which is why a second Detect
        // call gives the same words.
        host.Write(a, 1, v);
    }
    return list;
}

// The port reads its time from the clock's source, and the host drives every operation through
// that port.
class VirtualPortTest : public ::testing::Test {
protected:
    VirtualClock clock;
    VirtualPort port{clock.Source()};
    PortHost host{port};
};

TEST_F(VirtualPortTest, DetectionFindsInstrumentsWithIdentificationFailuresAndHostBit) {
    InstrumentOptions other;
    other.identification = 0x31;
    InstrumentOptions flaky;
    flaky.failed_port_tests = 1;
    port.AddInstrument(0, {});
    port.AddInstrument(5, {});
    port.AddInstrument(9, other);
    port.AddInstrument(12, flaky);
    // Another instance has attached to device 5.
    host.Write(5, 1, 0x70);

    const auto list = Detect(host);
    // Without options, a device identifies as 0x20. Device 12, configured for one failed port
    // test, gains 0x0100.
    EXPECT_EQ(list[0], 0x0020);
    EXPECT_EQ(list[5], 0x1020);
    EXPECT_EQ(list[9], 0x0031);
    EXPECT_EQ(list[12], 0x0120);
    for (unsigned a : {1u, 2u, 3u, 4u, 6u, 7u, 8u, 10u, 11u, 13u, 14u, 15u})
        EXPECT_EQ(list[a], 0) << "address " << a;
    // Detection restores the control register, so device 5 still reads as attached.
    EXPECT_EQ(host.Read(5, 1), static_cast<uint8_t>(~0x70));
    EXPECT_EQ(Detect(host)[5], 0x1020);
    EXPECT_EQ(host.Inspect(5)[28], 0) << "detection writes are no relay traffic";
}

TEST_F(VirtualPortTest, FailedPortTestCountIsWhatTheDeviceIsConfiguredFor) {
    for (int failures = 0; failures <= 3; ++failures) {
        InstrumentOptions options;
        options.failed_port_tests = failures;
        port.AddInstrument(0, options);
        // Each iteration adds a device at address 0 with a failure count of 0 to 3, and that count
        // appears unchanged in bits 8 and 9.
        EXPECT_EQ(Detect(host)[0], 0x20 | failures << 8) << failures;
        // The device fails only the test itself: afterwards the echo works in every mode.
        for (uint32_t mode : {0u, 1u, 3u}) {
            host.SelectMode(mode);
            host.Write(0, 1, 0x70);
            // In every mode, the echo of 0x70 reads back as its complement, 0x8F.
            EXPECT_EQ(host.Read(0, 1), 0x8F);
        }
    }
}

TEST_F(VirtualPortTest, RelayAndDacWritesThroughTheDataRegisterAreDecoded) {
    port.AddInstrument(3, {});
    port.AddInstrument(4, {});
    host.FlushRelay(3, 0, 0x53);
    host.FlushRelay(3, 1, 0x8F);
    host.FlushDac(3, 3, 0x80);
    host.FlushDac(3, 6, 0x11);
    const auto s = host.Inspect(3);
    // Bytes 16 and 17 hold the two relay bytes, and bytes 18 onward hold the DAC values by index.
    EXPECT_EQ(s[16], 0x53);
    EXPECT_EQ(s[17], 0x8F);
    EXPECT_EQ(s[18 + 3], 0x80);
    EXPECT_EQ(s[18 + 6], 0x11);
    // After two relay flushes and two DAC flushes, the counter at 28 stays 0 and the counters at
    // 32 and 36 each read 2.
    EXPECT_EQ(GetU32(&s[28]), 0u);
    EXPECT_EQ(GetU32(&s[32]), 2u);
    EXPECT_EQ(GetU32(&s[36]), 2u);
    EXPECT_EQ(s[1], 0x70) << "last control register write";
    // The neighbour saw none of it.
    const auto n = host.Inspect(4);
    // 0x9F is the untouched relay value, the same grounded-input word that the USB test describes.
    EXPECT_EQ(n[16], 0x9F);
    EXPECT_EQ(GetU32(&n[32]), 0u);
}

TEST_F(VirtualPortTest, InterleavedTransactionsShowAsProtocolErrors) {
    port.AddInstrument(0, {});
    // A second writer latches the relays in the middle of a word.
    for (int bit = 7; bit >= 4; --bit) {
        host.Write(0, 1, 0x02);
        host.Write(0, 1, 0x03);
        host.Write(0, 1, 0x02);
    }
    host.Write(0, 1, 0x70);
    EXPECT_EQ(GetU32(&host.Inspect(0)[28]), 1u);
}

TEST_F(VirtualPortTest, FpgaConfigurationNeedsClearingAndACorrectStream) {
    port.AddInstrument(0, {});
    InstrumentOptions failing;
    failing.fail_fpga = true;
    port.AddInstrument(1, failing);
    // Clearing writes 0x64 and then 0xE4 to register 0, after which bit 0x40 of register 0 must
    // read 0. The address byte puts the device in its high nibble. The request itself succeeds
    // even when the load fails, so success is judged only by bit 0x40.
    auto load = [&](unsigned device, std::vector<uint8_t> stream, bool clear = true) {
        if (clear) {
            host.Write(device, 0, 0x64);
            host.Write(device, 0, 0xE4);
            EXPECT_EQ(host.Read(device, 0) & 0x40, 0) << "configuration cleared";
        }
        host.WriteAddress(static_cast<uint8_t>(device << 4));
        EXPECT_TRUE(host.Request(kRequestLoadFpga, {}, stream.data(),
                                 static_cast<uint32_t>(stream.size())));
        return (host.Read(device, 0) & 0x40) != 0;
    };
    auto good = MakeFpgaStream(1, 3000);
    EXPECT_TRUE(load(0, good));
    // After a good load made with MakeFpgaStream(1, …), byte 26 reads 1. After a failed load it
    // reads 0xFF.
    EXPECT_EQ(host.Inspect(0)[26], 1);
    auto corrupted = good;
    // Flipping a single bit at offset 100 is enough for the stream to be rejected.
    corrupted[100] ^= 1;
    EXPECT_FALSE(load(0, corrupted));
    EXPECT_EQ(host.Inspect(0)[26], 0xFF);
    EXPECT_FALSE(load(0, good, false)) << "a stream without clearing first is ignored";
    EXPECT_FALSE(load(1, good)) << "the device is set to fail";
}

TEST_F(VirtualPortTest, CalibrationWordsAreReadByIndexFromTheSelectedDevice) {
    InstrumentOptions bad;
    bad.corrupt_calibration = true;
    port.AddInstrument(0, {});
    port.AddInstrument(2, bad);
    auto read_all = [&](unsigned device) {
        CalibrationWords words{};
        // The high nibble selects the device, and the low nibble is 2 for calibration reads.
        host.WriteAddress(static_cast<uint8_t>(device << 4 | 2));
        for (uint32_t i = 0; i < 64; ++i) {
            // The output is filled with arbitrary bytes first, so a reply that left it untouched
            // cannot pass as real words.
            uint8_t out[2] = {0xB3, 0x15};
            EXPECT_TRUE(host.Request(kRequestCalibrationWord, Words({i, 0}), out, 2));
            // The two reply bytes are combined low byte first.
            words[i] = static_cast<uint16_t>(out[0] | out[1] << 8);
        }
        return words;
    };
    EXPECT_TRUE(CalibrationChecks(read_all(0)));
    EXPECT_FALSE(CalibrationChecks(read_all(2)));
    uint8_t out[2] = {};
    // Valid indices are 0 to 63, so index 64 fails.
    EXPECT_FALSE(host.Request(kRequestCalibrationWord, Words({64, 0}), out, 2));
}

TEST_F(VirtualPortTest, PrinterOwningThePortCutsTheInstrumentsOff) {
    port.AddInstrument(0, {});
    host.Write(0, 1, 0x70);
    // Owner 0 hands the port to the printer, and while that lasts every device reads 0xFF. Owner 1
    // hands it back.
    EXPECT_TRUE(host.Request(kRequestPortOwner, Words({0, 0, 0})));
    EXPECT_EQ(host.Read(0, 1), 0xFF);
    host.Write(0, 1, 0x00);
    EXPECT_TRUE(host.Request(kRequestPortOwner, Words({1, 0, 0})));
    EXPECT_EQ(host.Read(0, 1), static_cast<uint8_t>(~0x70)) << "the write while lent was lost";
}

TEST_F(VirtualPortTest, BadRequestsFailWithoutSideEffects) {
    port.AddInstrument(0, {});
    // The buffer is larger than any out_length in the cases, so a request that fails cannot fail
    // for lack of room.
    uint8_t out[70000] = {};
    struct Case {
        const char* what;
        uint32_t code;
        std::vector<uint8_t> input;
        uint32_t out_length;
    };
    const Case cases[] = {
        {"unknown code", 0x12345678, {}, 0},
        {"port write too short", kRequestPortIo, Words({kPortOpWrite, kEppDataRegister}), 0},
        {"port read of the address register", kRequestPortIo, Words({kPortOpRead, 3}), 1},
        {"port read without output", kRequestPortIo, Words({kPortOpRead, kEppDataRegister}), 0},
        {"unknown port operation", kRequestPortIo, Words({0x700, 4, 1}), 1},
        {"port mode 4", kRequestPortMode, Words({4, 0, 0}), 0},
        {"port mode without input", kRequestPortMode, {}, 0},
        {"owner 2", kRequestPortOwner, Words({2, 0, 0}), 0},
        {"scope data into a short buffer", kRequestScopeData, {}, 100},
        {"version without output", kRequestDriverVersion, {}, 0},
        {"inspection of an empty address", kRequestInspect, Words({7}), kInspectionLength},
        {"inspection of address 300", kRequestInspect, Words({300}), kInspectionLength},
    };
    for (const Case& c : cases) {
        // returned starts at 99, so each failing call must itself reset it to 0.
        uint32_t returned = 99;
        EXPECT_FALSE(port.IoControl(c.code, c.input.data(), static_cast<uint32_t>(c.input.size()),
                                    out, c.out_length, &returned))
            << c.what;
        EXPECT_EQ(returned, 0u) << c.what;
    }
    // None of the rejected requests changed the port mode from 3 or gave the port to the printer.
    EXPECT_EQ(port.PortMode(), 3);
    EXPECT_FALSE(port.PrinterOwnsPort());
    uint8_t version[2] = {};
    // A valid version request still succeeds after all the failed ones.
    EXPECT_TRUE(host.Request(kRequestDriverVersion, {0, 0}, version, 2));
    EXPECT_EQ(version[0], kDriverVersionMajor);
    EXPECT_EQ(version[1], kDriverVersionMinor);
}

} // namespace
} // namespace k740
