// Address-select cache, relay and DAC bit streams, port modes and the silence without hardware.
#include "instrument_fixture.h"

#include "instrument/epp_backend.h"
#include "instrument/instrument_state.h"
#include "instrument/register_access.h"

#include "platform/clock.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace k740::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Two instruments are added, at slots 0 and 5; the DAC tests read the serial writes of slot 0 and
// the calibration test reads the EEPROM of slot 5.
class RegisterAccessTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        AddInstrument(0);
        AddInstrument(5);
    }
};

// Port offset 3 takes the address byte and offset 4 the data. Under one lock the second
// TimebaseReg write reuses the cached address, so 0x53 goes out only once. The new lock clears the
// cache, so 0x54 is sent again even though it was the last address written.
TEST_F(RegisterAccessTest, AddressIsWrittenOnlyWhenItChangesAndAfterEveryLock) {
    // The nibble fills the top of every address byte, so TimebaseReg goes out as 0x53 and
    // TriggerReg as 0x54.
    DeviceNibble = 0x50;
    {
        InstrumentLockGuard lock;
        WriteRegister(TimebaseReg, 7);
        WriteRegister(TimebaseReg, 8);
        WriteRegister(TriggerReg, 9);
    }
    {
        InstrumentLockGuard lock;
        WriteRegister(TriggerReg, 10);
    }
    EXPECT_THAT(port.writes, ElementsAre(PortWrite{3, 0x53}, PortWrite{4, 7}, PortWrite{4, 8},
                                         PortWrite{3, 0x54}, PortWrite{4, 9}, PortWrite{3, 0x54},
                                         PortWrite{4, 10}));
}

// Unlike WriteRegister, selecting skips the cache check and writes every time, yet it still leaves
// 0x01 as the cached address.
TEST_F(RegisterAccessTest, SelectRegisterAlwaysWritesTheAddress) {
    InstrumentLockGuard lock;
    SelectRegister(ControlReg);
    SelectRegister(ControlReg);
    EXPECT_THAT(port.writes, ElementsAre(PortWrite{3, 0x01}, PortWrite{3, 0x01}));
    EXPECT_EQ(SelectedAddress, 0x01);
}

// Each bit takes three writes on the relay's own lines: the data level, the same level with the
// clock raised, then the level again. RelayA uses data 0x02 and clock 0x01, RelayB uses data 0x08
// and clock 0x04, and every stream ends with the byte 0x70.
TEST_F(RegisterAccessTest, RelayWordIsShiftedInMsbFirstThenLatched) {
    struct Case {
        int slot;
        uint8_t word;
        std::vector<uint8_t> stream;
    };
    auto bits = [](uint8_t word, uint8_t data, uint8_t clock) {
        std::vector<uint8_t> out;
        for (int bit = 7; bit >= 0; --bit) {
            // A 0 bit keeps the data line low but still pulses the clock; for example, bit 6 of
            // 0x9F on RelayA gives 0, 1, 0.
            const uint8_t level = (word >> bit) & 1 ? data : 0;
            out.insert(out.end(), {level, static_cast<uint8_t>(level | clock), level});
        }
        out.push_back(0x70);
        return out;
    };
    const Case cases[] = {
        {RelayA, 0x9F, bits(0x9F, 0x02, 0x01)},
        {RelayB, 0x9F, bits(0x9F, 0x08, 0x04)},
        {RelayA, 0x00, bits(0x00, 0x02, 0x01)},
    };
    // The 0x9F word spelled out: 1 0 0 1 1 1 1 1.
    const std::vector<uint8_t> literal_a = {2, 3, 2, 0, 1, 0, 0, 1, 0, 2, 3, 2,   2,
                                            3, 2, 2, 3, 2, 2, 3, 2, 2, 3, 2, 0x70};
    // Pins the stream builder against a hand-written sequence, so a mistake in the lambda cannot
    // go unnoticed.
    EXPECT_EQ(cases[0].stream, literal_a);
    for (const Case& c : cases) {
        port.ClearLogs();
        InstrumentState.RegisterShadow[c.slot] = c.word;
        InstrumentLockGuard lock;
        FlushRegister(c.slot);
        EXPECT_THAT(port.writes.front(), (PortWrite{3, 0x01}));
        EXPECT_THAT(port.DataWrites(), ElementsAreArray(c.stream)) << "slot " << c.slot;
        // 25 writes: eight bits of three writes each, plus the closing 0x70.
        EXPECT_EQ(port.DataWrites().size(), 25u);
    }
}

// DAC words go out as serial writes on instrument 0, with bit 0 carrying the data. Each bit is
// sent as 0x0A|bit then 0x08|bit, so twelve bits take 24 writes, followed by the three-write load
// pulse 0x09, 0x01, 0x09.
TEST_F(RegisterAccessTest, DacWordCarriesChannelZeroBitAndValueThenLoadPulse) {
    InstrumentState.RegisterShadow[TriggerLevelA] = 0x80;
    {
        InstrumentLockGuard lock;
        FlushRegister(TriggerLevelA);
    }
    // Channel 3 (0,1,1), a 0 bit, then 1,0,0,0,0,0,0,0; each bit clock high then low.
    const std::vector<uint8_t> expected = {0x0A, 0x08, 0x0B, 0x09, 0x0B, 0x09, 0x0A, 0x08, 0x0B,
                                           0x09, 0x0A, 0x08, 0x0A, 0x08, 0x0A, 0x08, 0x0A, 0x08,
                                           0x0A, 0x08, 0x0A, 0x08, 0x0A, 0x08, 0x09, 0x01, 0x09};
    EXPECT_EQ(port.At(0).serial_writes, expected);
    EXPECT_THAT(port.writes.front(), (PortWrite{3, 0x02}));
}

// TriggerLevelB selects channel 7 instead of 3. Rather than comparing a literal stream, the loop
// checks the clock pattern of each bit pair and collects the data bits.
TEST_F(RegisterAccessTest, DacChannelNumberFollowsTheSlot) {
    InstrumentState.RegisterShadow[TriggerLevelB] = 0x01;
    {
        InstrumentLockGuard lock;
        FlushRegister(TriggerLevelB);
    }
    // Channel 7 (1,1,1), 0, then 0000 0001.
    std::vector<uint8_t> data_bits;
    const auto& w = port.At(0).serial_writes;
    ASSERT_EQ(w.size(), 27u);
    for (size_t i = 0; i < 24; i += 2) {
        // Masking with 0x0E hides the data bit, so only the clock half is compared: 0x0A high,
        // then 0x08 low.
        EXPECT_EQ(w[i] & 0x0E, 0x0A);
        EXPECT_EQ(w[i + 1] & 0x0E, 0x08);
        // The data bit must stay the same through both halves of its clock pulse.
        EXPECT_EQ(w[i] & 1, w[i + 1] & 1);
        data_bits.push_back(w[i] & 1);
    }
    EXPECT_THAT(data_bits, ElementsAre(1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1));
}

// With NoHardware set, writes, selects, flushes and the FPGA transfer make no port requests, and
// both reads return 0.
TEST_F(RegisterAccessTest, NoHardwareMakesEveryPrimitiveSilent) {
    InstrumentState.NoHardware = true;
    {
        InstrumentLockGuard lock;
        WriteRegister(TriggerReg, 1);
        EXPECT_EQ(ReadRegister(ControlReg), 0);
        SelectRegister(ControlReg);
        FlushRegister(RelayA);
        FlushRegister(GainDacA);
        WriteAllRegisters();
        EXPECT_EQ(ReadCalibrationWord(3), 0);
        uint8_t transfer[16] = {};
        SendFpgaConfiguration(transfer, sizeof transfer);
    }
    SelectPortMode(1);
    EXPECT_TRUE(port.requests.empty());
}

// Counts direct writes of address 0x04 (TriggerReg's address) and 0x09: once each in the default
// mode, and none in HardwareMode 2. In that mode eight DAC words of 27 serial writes each still go
// out.
TEST_F(RegisterAccessTest, WriteAllRegistersSkipsTriggerSlotsInRollMode) {
    auto count_direct = [&](uint8_t address) {
        int n = 0;
        for (const PortWrite& w : port.writes)
            n += w.offset == 3 && w.value == address;
        return n;
    };
    {
        InstrumentLockGuard lock;
        WriteAllRegisters();
    }
    EXPECT_EQ(count_direct(0x04), 1);
    EXPECT_EQ(count_direct(0x09), 1);
    port.ClearLogs();
    InstrumentState.HardwareMode = 2;
    {
        InstrumentLockGuard lock;
        WriteAllRegisters();
    }
    EXPECT_EQ(count_direct(0x04), 0);
    EXPECT_EQ(count_direct(0x09), 0);
    EXPECT_EQ(port.At(0).serial_writes.size(), 8u * 27u);
}

TEST_F(RegisterAccessTest, PrinterModeIsRefusedWhileAnotherInstanceRuns) {
    SelectPortMode(2);
    EXPECT_THAT(port.port_modes, ElementsAre(2));
    port.ClearLogs();
    // The lock uses instance 9, or 8 when this process is instance 9, so it never names this
    // process's own instance.
    LockHolderProcess other("ZUL_SW_" + std::to_string(InstanceNumber == 9 ? 8 : 9));
    SelectPortMode(2);
    EXPECT_TRUE(port.port_modes.empty());
    SelectPortMode(1);
    EXPECT_THAT(port.port_modes, ElementsAre(1));
}

// The only port write is the address byte 0x52. The word itself comes from index 17 of the EEPROM
// of the instrument added at slot 5.
TEST_F(RegisterAccessTest, CalibrationWordSelectsSerialRegisterFirst) {
    DeviceNibble = 0x50;
    port.At(5).eeprom[17] = 0xBEEF;
    EXPECT_EQ(ReadCalibrationWord(17), 0xBEEF);
    EXPECT_THAT(port.writes, ElementsAre(PortWrite{3, 0x52}));
}

TEST_F(RegisterAccessTest, DriverVersionComesFromThePortDriver) {
    const DriverVersionInfo version = DriverVersion();
    EXPECT_EQ(version.Major, 3);
    EXPECT_EQ(version.Minor, 7);
    EXPECT_FALSE(version.Usb);
}

// Each guard adds one to BusyDepth until it is destroyed. Even a nested guard resets the cached
// address to 0xFF, so the next register write sends its address again.
TEST_F(RegisterAccessTest, LockNestsAndCountsBusyDepth) {
    EXPECT_EQ(BusyDepth, 0);
    {
        InstrumentLockGuard outer;
        SelectedAddress = 0x33;
        InstrumentLockGuard inner;
        EXPECT_EQ(BusyDepth, 2);
        EXPECT_EQ(SelectedAddress, 0xFF);
    }
    EXPECT_EQ(BusyDepth, 0);
}

// Held-back writes reach the port before the port lock is released for good (another program
// may take it next), not at every nested release; a write made without the lock goes at once.
TEST_F(RegisterAccessTest, HeldBackWritesReachThePortBeforeTheOutermostUnlock) {
    // HoldingPort keeps writes in held instead of passing them to the port; it is given the
    // fixture's instrument 0.
    HoldingPort holding;
    holding.instruments[0] = port.instruments[0];
    AttachZulepbDevice(&holding);
    {
        InstrumentLockGuard outer;
        {
            InstrumentLockGuard inner;
            WriteRegister(TimebaseReg, 7);
        }
        EXPECT_EQ(holding.held.size(), 2u) << "a nested release keeps them";
        EXPECT_TRUE(holding.writes.empty());
        WriteRegister(TriggerReg, 9);
    }
    EXPECT_TRUE(holding.held.empty());
    EXPECT_THAT(holding.writes, ElementsAre(PortWrite{3, 0x03}, PortWrite{4, 7}, PortWrite{3, 0x04},
                                            PortWrite{4, 9}));
    WriteRegister(ControlReg, 0x20);
    SelectRegister(SerialReg);
    EXPECT_TRUE(holding.held.empty()) << "writes without the lock are not held";
    // Seven writes: the four flushed ones, the address and data for ControlReg, and the select.
    EXPECT_EQ(holding.writes.size(), 7u);
    // Reattaches the fixture's port, because holding is a local object that is destroyed when the
    // test returns.
    AttachZulepbDevice(&port);
}

// A settling wait under the lock happens after the writes before it have reached the port.
TEST_F(RegisterAccessTest, SettlingWaitsComeAfterTheHeldWritesReachThePort) {
    HoldingPort holding;
    holding.instruments[0] = port.instruments[0];
    AttachZulepbDevice(&holding);
    // Starts at 99 so that any clock read lowers it. Each read of the source records the smallest
    // held count seen and advances the fake clock by one.
    size_t held_while_waiting = 99;
    uint32_t now = 0;
    SetCentisecondSource([&] {
        held_while_waiting = std::min(held_while_waiting, holding.held.size());
        return now++;
    });
    {
        InstrumentLockGuard lock;
        WriteRegister(ConfigReg, 0x64);
        SettleCentiseconds(2);
        // A value of 0 shows the held writes had already reached the port when the wait first read
        // the clock.
        EXPECT_EQ(held_while_waiting, 0u);
        EXPECT_THAT(holding.writes, ElementsAre(PortWrite{3, 0x00}, PortWrite{4, 0x64}));
    }
    AttachZulepbDevice(&port);
}

} // namespace
} // namespace k740::test
