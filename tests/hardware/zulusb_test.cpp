// libzulusb.so loaded by file name as the instrument layer loads it: the fourteen exports, no USB
// instrument unless one is configured, and then a working instrument behind the exports.
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "virtual-instrument/calibration_memory.h"
#include "virtual-instrument/fpga_stream.h"
#include "virtual-instrument/zulepb_requests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <fstream>

namespace k740 {
namespace {

// Returns dlsym's result cast to the given function type. The result is null when the name is not
// exported.
template <typename F> F Export(void* library, const char* name) {
    return reinterpret_cast<F>(dlsym(library, name));
}

std::string WriteFile(const std::string& dir, const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
}

TEST(Zulusb, FailsWithoutAConfiguredInstrumentAndServesOneWhenConfigured) {
    // RTLD_LOCAL keeps the library's symbols out of the global namespace, the same way the
    // instrument layer loads it.
    void* library = dlopen(ZULUSB_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name :
         {"USBInitDevice", "USBWriteAddress", "USBWriteData", "USBReadData", "USBSetEPB",
          "USBLoadFPGA", "USBReadFromEEPROM", "USBRetrieveScopeData", "USBRetrieveRollModeData",
          "USBRetrievePreTriggerData", "GetDriverVersion", "USBFlushBuffer", "USBWriteBuffer",
          "SetDLLBehaviour"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // The mangled name of VirtualPort::IoControl must not be found.
    EXPECT_EQ(dlsym(library, "_ZN4k74011VirtualPort9IoControlEjPKhjPhjPj"), nullptr)
        << "the model inside stays private";

    const auto init = Export<int (*)()>(library, "USBInitDevice");
    const auto write_address = Export<void (*)(uint8_t)>(library, "USBWriteAddress");
    const auto write_data = Export<void (*)(uint8_t)>(library, "USBWriteData");
    const auto read_data = Export<uint8_t (*)()>(library, "USBReadData");
    const auto load_fpga = Export<void (*)(const uint8_t*, uint32_t)>(library, "USBLoadFPGA");
    const auto read_eeprom = Export<void (*)(uint16_t, uint16_t*)>(library, "USBReadFromEEPROM");
    const auto retrieve = Export<void (*)(uint8_t*)>(library, "USBRetrieveScopeData");
    const auto version = Export<void (*)(uint8_t*)>(library, "GetDriverVersion");

    const test::TempDir temp("zulusb");
    const std::string& dir = temp.Path();
    // USBInitDevice returns 0 on success. It must fail when K740_VIRTUAL_USB is unset, when it
    // names a file with no [usb] section, or when it names a directory.
    unsetenv("K740_VIRTUAL_USB");
    EXPECT_NE(init(), 0);
    setenv("K740_VIRTUAL_USB", WriteFile(dir, "plain.txt", "A sine\n").c_str(), 1);
    EXPECT_NE(init(), 0) << "a settings file without a [usb] section";
    setenv("K740_VIRTUAL_USB", dir.c_str(), 1);
    EXPECT_NE(init(), 0) << "not a readable file";
    const std::string usb = WriteFile(dir, "usb.txt",
                                      "[usb]\nidentification 0x22\nA sine frequency=1000 "
                                      "amplitude=1\n");
    setenv("K740_VIRTUAL_USB", usb.c_str(), 1);
    // This file configures identification 0x22 and a 1 kHz sine on channel A.
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(init(), 0) << "opening again keeps the device";

    // Every access first writes the slot with USBWriteAddress and then moves one data byte.
    auto write = [&](int slot, uint8_t v) {
        write_address(static_cast<uint8_t>(slot));
        write_data(v);
    };
    auto read = [&](int slot) {
        write_address(static_cast<uint8_t>(slot));
        return read_data();
    };
    write(0, 0xF0);
    // Writing 0xF0 to slot 0 exposes the configured identification, and 0xF4 follows afterwards.
    // Slot 1 echoes the complement of what is written, so 0x50 reads back as 0xAF.
    EXPECT_EQ(read(0), 0x22);
    write(0, 0xF4);
    write(1, 0x50);
    EXPECT_EQ(read(1), 0xAF);

    CalibrationWords words{};
    for (uint16_t i = 0; i < 64; ++i)
        read_eeprom(i, &words[i]);
    // All 64 calibration words must match the default calibration.
    EXPECT_EQ(words, DefaultCalibration());

    // The clear-then-load sequence is the same as the port test's: bit 0x40 of slot 0 is clear
    // before the stream and set after it.
    write(0, 0x64);
    write(0, 0xE4);
    EXPECT_EQ(read(0) & 0x40, 0);
    const auto stream = MakeFpgaStream(0, 256);
    load_fpga(stream.data(), static_cast<uint32_t>(stream.size()));
    EXPECT_EQ(read(0) & 0x40, 0x40);

    uint8_t v[2] = {};
    version(v);
    EXPECT_EQ(v[0], kDriverVersionMajor);
    EXPECT_EQ(v[1], kDriverVersionMinor);

    // A forced record of 512 samples at 20 ns: complete within microseconds of real time.
    write(13, 0x01);
    write(12, 0x20);
    write(3, 1);
    write(13, 0x41);
    write(12, 0xA0);
    write(13, 0xC1);
    // The test waits, with a bounded wait, for bit 0x80 of slot 10 to drop before retrieving data.
    ASSERT_TRUE(test::WaitUntil([&] { return !(read(10) & 0x80); }));
    std::vector<uint8_t> transfer(65536);
    transfer[1] = 2; // 512 samples from 0, step 1
    transfer[4] = 1;
    // The retrieved data holds channel A in bytes 0–511 and the second channel from byte 32768.
    retrieve(transfer.data());
    // Relays and DACs are at their power-up values: the inputs grounded (relay word 0x9F), both
    // offset DACs at 0x80.
    const int level = 128 + 0x80 * kCoarseRatio + 0x80 - kZeroPosition;
    for (int i = 0; i < 512; ++i) {
        ASSERT_EQ(transfer[i], level) << i;
        ASSERT_EQ(transfer[32768 + i], level) << i;
    }
    // The library is closed only if every assertion passed. A failed ASSERT returns early and
    // leaves it loaded.
    dlclose(library);
}

} // namespace
} // namespace k740
