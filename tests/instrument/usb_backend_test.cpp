// The USB back end: exports looked up by name (missing ones left empty and never called), and the
// whole layer over libzulusb.so with its in-process virtual instrument.
#include "instrument_fixture.h"

#include "instrument/instrument_lifecycle.h"
#include "instrument/instrument_operations.h"
#include "instrument/port_backend.h"
#include "instrument/register_access.h"
#include "instrument/usb_backend.h"
#include "platform/clock.h"
#include "support/child_process.h"

#include <dlfcn.h>

namespace k740::test {
namespace {

// Loads a library that exports only InitDevice and WriteData among the functions checked here,
// then drives every backend call anyway; the calls whose exports are null return the fallbacks
// seen in the expectations: zero for ReadData, 0x15B3 for the EEPROM word and false for the driver
// version.
TEST(UsbBackend, MissingExportsStayEmptyAndAreNeverCalled) {
    UsbBackend usb;
    ASSERT_TRUE(usb.LoadFrom(BinDirectory() + "libpartial_zulusb.so"));
    const UsbFunctions& f = usb.Functions();
    EXPECT_NE(f.InitDevice, nullptr);
    EXPECT_NE(f.WriteData, nullptr);
    EXPECT_EQ(f.WriteAddress, nullptr);
    EXPECT_EQ(f.ReadData, nullptr);
    EXPECT_EQ(f.LoadFpga, nullptr);
    EXPECT_EQ(f.GetDriverVersion, nullptr);
    EXPECT_TRUE(usb.InitDevice());
    usb.WriteAddress(0x12);
    usb.WriteData(0x34);
    EXPECT_EQ(usb.ReadData(), 0);
    EXPECT_EQ(usb.ReadEeprom(4), 0x15B3);
    // The buffer is only handed over to show the call returns with the library in this state; its
    // contents are not checked afterwards.
    uint8_t transfer[65536];
    usb.RetrieveScopeData(transfer);
    usb.SetPortMode(2);
    uint8_t version[2] = {1, 0};
    EXPECT_FALSE(usb.DriverVersion(version));
    // The library is loaded already: this reaches the same counter.
    void* handle = dlopen((BinDirectory() + "libpartial_zulusb.so").c_str(), RTLD_NOW);
    // dlopen on a library already in the process returns a handle to that same loaded instance, so
    // the symbol below is the counter the backend's calls changed.
    ASSERT_NE(handle, nullptr);
    auto* writes = static_cast<int*>(dlsym(handle, "partial_writes"));
    ASSERT_NE(writes, nullptr);
    // Exactly one write reached the library, matching the single WriteData call above.
    EXPECT_EQ(*writes, 1);
    // dlclose drops only the reference taken by this dlopen, so the backend's own load is left as
    // it was.
    dlclose(handle);
}

// A path that does not exist leaves the backend unloaded, and InitDevice then reports failure.
TEST(UsbBackend, MissingLibraryDoesNotLoad) {
    UsbBackend usb;
    EXPECT_FALSE(usb.LoadFrom(BinDirectory() + "no-such-library.so"));
    EXPECT_FALSE(usb.Loaded());
    EXPECT_FALSE(usb.InitDevice());
}

// The order matters: the private runtime directory and K740_VIRTUAL_USB are set before
// InstrumentStartUp so startup picks up the virtual USB instrument, and TearDown shuts the
// instrument down before the variable, the library and any attached port device are removed, so
// the next test starts with none of them.
class VirtualUsbTest : public ::testing::Test {
protected:
    void SetUp() override {
        UsePrivateRuntimeDirectory();
        setenv("K740_VIRTUAL_USB", "1", 1);
        InstrumentStartUp();
    }
    void TearDown() override {
        InstrumentShutDown();
        unsetenv("K740_VIRTUAL_USB");
        UsbLibrary().Unload();
        AttachZulepbDevice(nullptr);
    }
};

// With the virtual USB instrument present, startup chooses the USB backend over the port, address
// 0 initialises with valid calibration, the link test returns 0 on two calls in a row and each
// printer-port request returns the state asked for.
TEST_F(VirtualUsbTest, StartUpPrefersTheUsbInstrument) {
    EXPECT_TRUE(ActiveBackend().IsUsb());
    EXPECT_TRUE(DriverVersion().Usb);
    ASSERT_EQ(InitHardware(0, 0), kResultOk);
    EXPECT_TRUE(InstrumentState.CalibrationValid);
    EXPECT_EQ(SetHardwareMode(1), kResultOk);
    EXPECT_EQ(IsScopeCommunicationOK(), 0);
    EXPECT_EQ(IsScopeCommunicationOK(), 0);
    EXPECT_EQ(RestoreCommunication(), kResultOk);
    EXPECT_EQ(ActivatePrinterPort(1), 1);
    EXPECT_EQ(ActivatePrinterPort(0), 0);
}

} // namespace
} // namespace k740::test
